#pragma once
// In-place filters of sampled profiles: a moving average of a profile line, a
// repeated 3-point/5-point median, a two-pass 5-point mean, a frequency split into
// long-wave and short-wave parts, and a rolling-disk envelope. Profiles are arrays of
// doubles; validity bytes are ignored except by the disk filter. Errors are TErr with
// module 0 (these functions have no failure frame), and a profile is unchanged after
// a failure.

#include <memory>

class TdLBuffer;

// The twiddle tables of both directions of one transform length, as
// Ovel_CreateSinusCosinusTable builds them. The frequency split builds them when the
// length changes and otherwise uses them as they are, so a caller that splits many
// profiles of one length keeps one of these for all of them.
class TFourierTables {
 public:
  // The tables of length m / 2 for transforms of length m; -1 when the library
  // refuses m, -2 without memory.
  void Prepare(int m);
  const double* Cosines(bool forward) const { return (forward ? forward_ : inverse_).Cosines.get(); }
  const double* Sines(bool forward) const { return (forward ? forward_ : inverse_).Sines.get(); }

 private:
  struct TDirection {
    std::unique_ptr<double[]> Cosines, Sines;
  };
  int m_ = 0;
  TDirection forward_, inverse_;
};

// Moving average over window | 1 samples (3 <= window <= 255), centred on each
// sample. At the start the window is shorter (samples 0 .. i + h, h = window / 2);
// each of the last h samples takes the mean of the last full window. Validity bytes
// and scales stay. Null line -103; line without samples or window outside 3 .. 255
// -100.
void ProfileMeanFilter(TdLBuffer* line, int window);

// 15 passes of t[i] = median(z[i - 2], median(z[i - 1], z[i], z[i + 1]), z[i + 2])
// for i = 2 .. n - 3; the first two and the last two samples never change. Nothing
// changes for n <= 4. Null z -103; no memory -2.
void ProfileMedianSmooth(double* z, int n);

// Two passes of a 5-point mean; the two samples at each end take the mean of the 3
// or 4 samples nearest to the end. Nothing changes for n <= 4. Null z -103; no
// memory -2. ProfileMeanSmoothPlain runs the passes one after the other, the
// reference of the tests.
void ProfileMeanSmooth(double* z, int n);
void ProfileMeanSmoothPlain(double* z, int n);

// Splits the profile by a smooth weight of the frequency index, 1 - 1 / (1 + 3
// (k / c)^2) with c the cut-off of `cutoff` cycles over the padded profile: with
// highPass the profile becomes its short-wave part, else its long-wave part (the
// profile minus the short-wave part, so the two parts add up to the input). The
// profile is extended by 4 * cutoff samples at each end along its end slopes. Null
// z -103; n outside 4 .. 32000, cutoff below 1 or n + 8 * cutoff above 32768 -104;
// the transform failing -1; no memory -2.
// The second form takes its twiddle tables from `tables` (and prepares them there).
void ProfileFFTFilter(double* z, int n, int cutoff, bool highPass);
void ProfileFFTFilter(double* z, int n, int cutoff, bool highPass, TFourierTables& tables);

// Envelope of a disk of radius |radius| rolled along the profile (samples `step`
// apart): radius > 0 from above (the disk's lowest point, so narrow notches are
// bridged), radius < 0 from below (its highest point, so narrow spikes are cut).
// Every sample with valid[i] = 0 becomes `fill`; the valid bytes of the neighbours
// are not consulted, and `valid` is not changed. Null z or valid -103; step below
// 1e-20, n outside 4 .. 32000 or |radius| below 1e-6 -104; no memory -2.
void ProfileDiskFilter(double step, double* z, const char* valid, int n, double radius, double fill);
