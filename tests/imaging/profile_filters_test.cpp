#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "base/portable_math.h"
#include "base/profile_line.h"
#include "image_fixtures.h"
#include "imaging/profile_filters.h"

namespace {

using Profile = std::vector<double>;

using pmath::kPi;

Profile Line(int n, double first, double slope) {
  Profile z(n);
  for (int i = 0; i < n; ++i) z[i] = first + slope * i;
  return z;
}

// ---- moving average ------------------------------------------------------------

void MakeLine(TdLBuffer& line, const Profile& samples) {
  line.SetSize(static_cast<int>(samples.size()));
  for (size_t i = 0; i < samples.size(); ++i) line.Set(static_cast<int>(i), samples[i]);
}

Profile SamplesOf(const TdLBuffer& line) { return Profile(line.GetData(), line.GetData() + line.Count); }

Profile MeanFiltered(const Profile& samples, int window) {
  TdLBuffer line;
  MakeLine(line, samples);
  ProfileMeanFilter(&line, window);
  return SamplesOf(line);
}

TEST(ProfileMeanFilterTest, HandComputedWindowsAndEnds) {
  struct Case {
    Profile input;
    int window;
    Profile expected;
  };
  const Case cases[] = {
      // Window 4 is made odd (5, h = 2): a shorter window at the start, the last full
      // window (3 .. 7) for each of the last two samples.
      {{1, 2, 3, 4, 5, 6, 7}, 4, {2, 2.5, 3, 4, 5, 5, 5}},
      {{1, 2, 3, 4, 5, 6, 7}, 5, {2, 2.5, 3, 4, 5, 5, 5}},
      {{4, 0, 8, 0, 4}, 3, {2, 4, 8.0 / 3, 4, 4}},
      // A line shorter than the window: every sample takes the mean of all.
      {{1, 4}, 9, {2.5, 2.5}},
      {{6}, 3, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.window << ", n " << c.input.size());
    const Profile out = MeanFiltered(c.input, c.window);
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << "sample " << i;
  }
}

// The samples that leave the widest window were overwritten long before; a parabola
// shows whether they come back as they entered: the centred mean of i^2 over 2h + 1
// samples is i^2 + h (h + 1) / 3, and every partial sum is an exact integer.
TEST(ProfileMeanFilterTest, WidestWindowAveragesTheOriginalSamples) {
  const int n = 1000, h = 127, width = 255;
  Profile z(n);
  for (int i = 0; i < n; ++i) z[i] = static_cast<double>(i) * i;
  const Profile out = MeanFiltered(z, width);
  const double spread = 2.0 * (h * (h + 1) * (2 * h + 1) / 6);  // sum of j^2 for j = -h .. h
  auto centeredMean = [&](int i) { return (width * z[i] + spread) / width; };
  for (int i = h; i <= n - 1 - h; ++i) ASSERT_EQ(out[i], centeredMean(i)) << "sample " << i;
  for (int i = n - h; i < n; ++i) ASSERT_EQ(out[i], centeredMean(n - 1 - h)) << "sample " << i;
  EXPECT_EQ(out[0], (0.0 + h * (h + 1) * (2 * h + 1) / 6) / (h + 1));  // samples 0 .. h
}

TEST(ProfileMeanFilterTest, StraightLineStaysOnTheLineInsideAndKeepsScales) {
  const Profile z = Line(40, -3, 0.5);
  TdLBuffer line;
  MakeLine(line, z);
  line.CreateValid(1);
  line.Valid[7] = 0;
  line.SetScaleX(0.25);
  ProfileMeanFilter(&line, 7);  // h = 3
  const Profile out = SamplesOf(line);
  for (int i = 3; i <= 36; ++i) EXPECT_DOUBLE_EQ(out[i], z[i]) << "sample " << i;
  EXPECT_DOUBLE_EQ(out[0], z[0] + 1.5 * 0.5);  // mean of samples 0 .. 3
  for (int i = 37; i < 40; ++i) EXPECT_DOUBLE_EQ(out[i], z[36]) << "sample " << i;
  EXPECT_EQ(line.Valid[7], 0);
  EXPECT_EQ(line.ScaleX, 0.25);
}

TEST(ProfileMeanFilterTest, Failures) {
  TdLBuffer empty;
  TdLBuffer line;
  MakeLine(line, {1, 2, 3, 4});
  EXPECT_EQ(CodeOf([] { ProfileMeanFilter(nullptr, 5); }), -103);
  EXPECT_EQ(CodeOf([&] { ProfileMeanFilter(&empty, 5); }), -100);
  for (const int window : {2, 256, -1}) {
    EXPECT_EQ(CodeOf([&] { ProfileMeanFilter(&line, window); }), -100) << "window " << window;
  }
  EXPECT_EQ(SamplesOf(line), (Profile{1, 2, 3, 4}));
  EXPECT_EQ(CodeOf([&] { ProfileMeanFilter(&line, 255); }), 0);
  EXPECT_EQ(ErrorOf([&] { ProfileMeanFilter(&line, 2); }).Module, 0);  // no failure frame stamps it
}

// ---- median --------------------------------------------------------------------

TEST(ProfileMedianSmoothTest, HandComputed) {
  struct Case {
    const char* what;
    Profile input;
    Profile expected;
  };
  const Case cases[] = {
      {"single spike", {0, 0, 0, 9, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {"two-sample spike", {0, 0, 0, 9, 9, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      // One pass leaves 0 0 0 9 0 9 0 0 0; the second removes the rest.
      {"three-sample plateau", {0, 0, 0, 9, 9, 9, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"five-sample plateau", {0, 0, 0, 9, 9, 9, 9, 9, 0, 0, 0}, {0, 0, 0, 9, 9, 9, 9, 9, 0, 0, 0}},
      {"step edge", {1, 1, 1, 1, 5, 5, 5, 5}, {1, 1, 1, 1, 5, 5, 5, 5}},
      // The end samples stay, and through the outer median they pull the interior.
      {"end samples kept", {9, 8, 0, 0, 0, 8, 9}, {9, 8, 8, 8, 8, 8, 9}},
      {"n = 4 untouched", {1, 9, 1, 9}, {1, 9, 1, 9}},
      {"monotone", {-2, -1, 0.5, 3, 7, 7.25, 20}, {-2, -1, 0.5, 3, 7, 7.25, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profile z = c.input;
    ProfileMedianSmooth(z.data(), static_cast<int>(z.size()));
    EXPECT_EQ(z, c.expected);
  }
}

// ---- mean ----------------------------------------------------------------------

TEST(ProfileMeanSmoothTest, HandComputedTwoPasses) {
  // Pass 1 on 0 .. 5: 1, 1.5, 2, 3, 3.5, 4; pass 2 on that.
  Profile z = {0, 1, 2, 3, 4, 5};
  ProfileMeanSmooth(z.data(), 6);
  const Profile expected = {1.5, 1.875, 2.2, 2.8, 3.125, 3.5};
  for (size_t i = 0; i < z.size(); ++i) EXPECT_DOUBLE_EQ(z[i], expected[i]) << "sample " << i;
}

TEST(ProfileMeanSmoothTest, StraightLineStaysWhereBothPassesSeeOnlyTheLine) {
  const int n = 20;
  const Profile line = Line(n, 1, 2);
  Profile z = line;
  ProfileMeanSmooth(z.data(), n);
  // The first pass moves samples 0, 1, n - 2, n - 1 toward the interior; the second
  // pass carries that into samples 2, 3, n - 4, n - 3.
  for (int i = 4; i <= n - 5; ++i) EXPECT_EQ(z[i], line[i]) << "sample " << i;
  EXPECT_GT(z[0], line[0]);
  EXPECT_GT(z[1], line[1]);
  EXPECT_LT(z[n - 2], line[n - 2]);
  EXPECT_LT(z[n - 1], line[n - 1]);
}

// The passes in one loop against the passes one after the other, bit for bit, on
// random profiles of every short length and a long one.
TEST(ProfileMeanSmoothTest, OneLoopEqualsThePassesInTurn) {
  std::mt19937 random(40);
  std::uniform_real_distribution<double> height(-3, 3);
  for (const int n : {5, 6, 7, 8, 9, 10, 11, 23, 24, 25, 26, 64, 6301}) {
    Profile z(static_cast<size_t>(n));
    for (double& v : z) v = height(random);
    Profile plain = z;
    ProfileMeanSmooth(z.data(), n);
    ProfileMeanSmoothPlain(plain.data(), n);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(std::bit_cast<uint64_t>(z[i]), std::bit_cast<uint64_t>(plain[i])) << "n " << n << ", sample " << i;
    }
  }
}

TEST(ProfileSmoothingTest, ConstantPassesUnchanged) {
  for (const int n : {5, 6, 30}) {
    SCOPED_TRACE(n);
    Profile median(n, 2.5), mean(n, 2.5);
    ProfileMedianSmooth(median.data(), n);
    ProfileMeanSmooth(mean.data(), n);
    EXPECT_EQ(median, Profile(n, 2.5));
    EXPECT_EQ(mean, Profile(n, 2.5));
    EXPECT_EQ(MeanFiltered(Profile(n, 2.5), 5), Profile(n, 2.5));
  }
}

TEST(ProfileSmoothingTest, NullAndShortProfiles) {
  EXPECT_EQ(CodeOf([] { ProfileMedianSmooth(nullptr, 10); }), -103);
  EXPECT_EQ(CodeOf([] { ProfileMeanSmooth(nullptr, 10); }), -103);
  EXPECT_EQ(CodeOf([] { ProfileMeanSmooth(nullptr, 0); }), -103);
  for (const int n : {4, 1, 0, -3}) {
    Profile z = {1, 9, 1, 9};
    ProfileMeanSmooth(z.data(), n);
    ProfileMedianSmooth(z.data(), n);
    EXPECT_EQ(z, (Profile{1, 9, 1, 9})) << "n " << n;
  }
}

// ---- frequency split -----------------------------------------------------------

struct SplitProfile {
  Profile longWave;
  Profile shortWave;
};

SplitProfile Split(const Profile& z, int cutoff) {
  SplitProfile parts = {z, z};
  ProfileFFTFilter(parts.longWave.data(), static_cast<int>(z.size()), cutoff, false);
  ProfileFFTFilter(parts.shortWave.data(), static_cast<int>(z.size()), cutoff, true);
  return parts;
}

TEST(ProfileFFTFilterTest, ConstantHasNoShortWavePart) {
  const SplitProfile parts = Split(Profile(100, 3.25), 10);  // L = 180, m = 256
  for (int i = 0; i < 100; ++i) {
    EXPECT_NEAR(parts.shortWave[i], 0, 1e-12) << "sample " << i;
    EXPECT_NEAR(parts.longWave[i], 3.25, 1e-12) << "sample " << i;
  }
}

// A slow sine (a quarter period over the profile) and a fast cosine of period 8
// samples, far on either side of the cut-off wavelength (10 cycles over the padded
// length 482: 48 samples). The fast wave has a crest between the two samples at each
// end, so the end slopes carry no fast part into the extension. Within about three
// decay lengths of the smoothing (13 samples here) the ends pull the parts toward
// the end values; farther in each part is its own wave.
TEST(ProfileFFTFilterTest, SplitsSlowAndFastWavesAndAddsUpToTheInput) {
  const int n = 402;
  Profile slow(n), fast(n), sum(n);
  for (int i = 0; i < n; ++i) {
    slow[i] = 3 * std::sin(2 * kPi * (i - n / 2) / (4.0 * n));
    fast[i] = 0.5 * std::cos(2 * kPi * (i - 0.5) / 8);
    sum[i] = slow[i] + fast[i];
  }
  const SplitProfile parts = Split(sum, 10);
  for (int i = 0; i < n; ++i) {
    ASSERT_NEAR(parts.longWave[i] + parts.shortWave[i], sum[i], 1e-12) << "sample " << i;
    if (i < 50 || i >= n - 50) continue;
    ASSERT_NEAR(parts.longWave[i], slow[i], 0.02) << "sample " << i;
    ASSERT_NEAR(parts.shortWave[i], fast[i], 0.02) << "sample " << i;
  }
}

// Direct evaluation of the filter: the profile padded by 4 * cutoff samples along its
// end slopes, continued to the transform length m by its mirror image, transformed
// by a plain O(m^2) DFT, weighted with w(k) = 1 - 1 / (1 + 3 k^2 / c^2) at index k
// and at index m - 1 - k (the pairing of the spectrum layout that the callers' results
// rest on), transformed back; the short-wave part is the real part over the profile.
Profile ShortWaveByDirectDft(const Profile& z, int cutoff) {
  using Complex = std::complex<double>;
  const int n = static_cast<int>(z.size()), pad = 4 * cutoff, length = n + 8 * cutoff;
  int m = 4;
  while (m < length) m *= 2;
  std::vector<double> b(m);
  for (int i = 0; i < n; ++i) b[pad + i] = z[i];
  for (int k = 1; k <= pad; ++k) {
    b[pad - k] = b[pad] + k * (b[pad] - b[pad + 1]);
    b[pad + n - 1 + k] = b[pad + n - 1] + k * (b[pad + n - 1] - b[pad + n - 2]);
  }
  for (int k = 0; k < m - length; ++k) b[length + k] = b[length - 1 - k];
  auto dft = [m](const std::vector<Complex>& x, double sign) {
    std::vector<Complex> y(m);
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < m; ++j) y[k] += x[j] * std::polar(1.0, sign * 2 * kPi * ((int64_t{j} * k) % m) / m);
    return y;
  };
  std::vector<Complex> spectrum = dft(std::vector<Complex>(b.begin(), b.end()), -1);
  const double c = static_cast<double>(cutoff) * m / length;
  for (int k = 0; k < m / 2; ++k) {
    const double w = 1 - 1 / (1 + 3.0 * k * k / (c * c));
    spectrum[k] *= w;
    spectrum[m - 1 - k] *= w;
  }
  const std::vector<Complex> back = dft(spectrum, 1);
  Profile out(n);
  for (int i = 0; i < n; ++i) out[i] = back[pad + i].real() / m;
  return out;
}

TEST(ProfileFFTFilterTest, MatchesTheDirectEvaluation) {
  Profile z(20);
  for (int i = 0; i < 20; ++i) z[i] = (i * 7 % 5) - 0.3 * i + 0.01 * i * i;
  for (const int cutoff : {1, 3}) {
    SCOPED_TRACE(cutoff);
    const Profile expected = ShortWaveByDirectDft(z, cutoff);
    const SplitProfile parts = Split(z, cutoff);
    for (int i = 0; i < 20; ++i) {
      EXPECT_NEAR(parts.shortWave[i], expected[i], 1e-10) << "sample " << i;
      EXPECT_NEAR(parts.longWave[i], z[i] - expected[i], 1e-10) << "sample " << i;
    }
  }
}

// Tables kept from call to call, also across a change of the transform length,
// give the bits of tables built for each call.
TEST(ProfileFFTFilterTest, KeptTablesGiveTheSameBits) {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> height(-1, 1);
  TFourierTables tables;
  for (const int n : {300, 301, 100, 300, 2000}) {
    Profile z(static_cast<size_t>(n));
    for (double& v : z) v = height(random);
    Profile kept = z;
    ProfileFFTFilter(z.data(), n, 7, n % 2 == 0);
    ProfileFFTFilter(kept.data(), n, 7, n % 2 == 0, tables);
    for (int i = 0; i < n; ++i) ASSERT_EQ(std::bit_cast<uint64_t>(kept[i]), std::bit_cast<uint64_t>(z[i])) << n << " " << i;
  }
}

TEST(ProfileFFTFilterTest, Failures) {
  Profile z(32001, 1.0);
  const Profile before = z;
  EXPECT_EQ(CodeOf([] { ProfileFFTFilter(nullptr, 100, 10, true); }), -103);
  struct Case {
    int n;
    int cutoff;
  };
  const Case rejected[] = {{3, 10}, {32001, 1}, {-5, 1}, {100, 0}, {100, -4}, {32000, 97}, {100, 1 << 29}};
  for (const Case& c : rejected) {
    EXPECT_EQ(CodeOf([&] { ProfileFFTFilter(z.data(), c.n, c.cutoff, true); }), -104)
        << "n " << c.n << ", cutoff " << c.cutoff;
  }
  EXPECT_EQ(z, before);
  // The longest profile whose padding just fills the longest transform.
  EXPECT_EQ(CodeOf([&] { ProfileFFTFilter(z.data(), 32000, 96, true); }), 0);
  EXPECT_NEAR(z[16000], 0, 1e-9);
}

// ---- disk envelope -------------------------------------------------------------

// Steps of 1/8 keep the distances exact, so the envelope is known to the last bit.
constexpr double kStep = 0.125;

Profile DiskFiltered(Profile z, double radius, std::vector<char> valid = {}) {
  if (valid.empty()) valid.assign(z.size(), 1);
  ProfileDiskFilter(kStep, z.data(), valid.data(), static_cast<int>(z.size()), radius, -7);
  return z;
}

TEST(ProfileDiskFilterTest, FlatProfileStays) {
  EXPECT_EQ(DiskFiltered(Profile(12, 2.5), 1), Profile(12, 2.5));
  EXPECT_EQ(DiskFiltered(Profile(12, 2.5), -1), Profile(12, 2.5));
}

TEST(ProfileDiskFilterTest, DiskFromAboveBridgesNarrowNotchesAndFollowsWideOnes) {
  // A notch of three samples (0.375 wide) under a disk of diameter 2: over its centre
  // the disk rests on the rims two samples away.
  Profile narrow(24, 0.0);
  for (int i = 10; i <= 12; ++i) narrow[i] = -1;
  const Profile bridged = DiskFiltered(narrow, 1);
  EXPECT_EQ(bridged[11], std::sqrt(1 - 0.25 * 0.25) - 1);
  EXPECT_EQ(bridged[10], std::sqrt(1 - 0.125 * 0.125) - 1);
  EXPECT_EQ(bridged[0], 0);
  // A notch of 5 (40 samples) holds the disk: its floor is followed where the disk
  // does not reach either rim.
  Profile wide(80, 0.0);
  for (int i = 20; i < 60; ++i) wide[i] = -1;
  const Profile followed = DiskFiltered(wide, 1);
  for (int i = 28; i <= 51; ++i) EXPECT_EQ(followed[i], -1) << "sample " << i;
  EXPECT_GT(followed[25], -1);
}

TEST(ProfileDiskFilterTest, DiskFromBelowCutsNarrowSpikes) {
  Profile spike(16, 0.0);
  spike[8] = 1;
  const Profile cut = DiskFiltered(spike, -1);
  EXPECT_EQ(cut[8], 1 - std::sqrt(1 - 0.125 * 0.125));
  EXPECT_EQ(cut[0], 0);
  // From above the same spike widens into the disk's arc.
  const Profile above = DiskFiltered(spike, 1);
  EXPECT_EQ(above[8], 1);
  EXPECT_EQ(above[10], 1 + std::sqrt(1 - 0.25 * 0.25) - 1);
}

TEST(ProfileDiskFilterTest, InvalidSamplesTakeTheFillValue) {
  Profile z(20, 0.0);
  z[4] = 0.5;  // invalid, yet it still lifts the disk over its valid neighbours
  std::vector<char> valid(20, 1);
  valid[4] = 0;
  valid[19] = 0;
  const std::vector<char> before = valid;
  const Profile out = DiskFiltered(z, 1, valid);
  EXPECT_EQ(out[4], -7);
  EXPECT_EQ(out[19], -7);
  EXPECT_EQ(out[3], 0.5 + std::sqrt(1 - kStep * kStep) - 1);
  EXPECT_EQ(out[12], 0);  // eight steps away: out of the disk's reach
  EXPECT_EQ(valid, before);
}

TEST(ProfileDiskFilterTest, Failures) {
  Profile z(8, 1.0);
  const std::vector<char> valid(8, 1);
  auto run = [&](double step, double* data, const char* bytes, int n, double radius) {
    return CodeOf([&] { ProfileDiskFilter(step, data, bytes, n, radius, 0); });
  };
  EXPECT_EQ(run(kStep, nullptr, valid.data(), 8, 1), -103);
  EXPECT_EQ(run(kStep, z.data(), nullptr, 8, 1), -103);
  EXPECT_EQ(run(0, z.data(), valid.data(), 8, 1), -104);
  EXPECT_EQ(run(1e-21, z.data(), valid.data(), 8, 1), -104);
  EXPECT_EQ(run(kStep, z.data(), valid.data(), 3, 1), -104);
  EXPECT_EQ(run(kStep, z.data(), valid.data(), 32001, 1), -104);
  EXPECT_EQ(run(kStep, z.data(), valid.data(), 8, 1e-7), -104);
  EXPECT_EQ(run(kStep, z.data(), valid.data(), 8, -1e-7), -104);
  EXPECT_EQ(z, Profile(8, 1.0));
}

}  // namespace
