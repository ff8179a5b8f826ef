#pragma once
// The working state of one run of the radius evaluation (step 30), shared by its
// parts: the settings read at the start, the cut lines, the abscissae, the radius
// sets with their working values, and the circle fits in a window of samples.

#include <array>
#include <cstdint>
#include <vector>

#include "base/arrays.h"
#include "base/plane_geometry.h"

// The settings of a run, read once at its start.
struct TRadiusSettings {
  int32_t LineCount = 0;   // n
  int32_t SampleCount = 0;  // N, samples per cut line
  int32_t ZeroId = 0;      // j0, the sample at the apex
  double Step = 0;         // sample spacing along the cut
  int32_t MinFirstValid = 0;
  int32_t MaxLastValid = 0;
  double Resolution = 0;  // X scale of the leveled height image, for the correction table

  bool OuterSearch = false;
  double RefinementRatio = 0;  // start of the refinement pass as a share of the first result
  bool BendCorrectionSingle = false;
  double DropRate = 0;
  double StartAutoFit = 0;
  double MinAutoFit = 0;
  double MaxAutoFit = 0;
  double Stretch2R = 0;
  bool FixedLength = false;
  double FitLength = 0;
  double SearchThreshold = 0;
  double FormFactor = 0;
  bool FullIteration = false;

  int32_t EdgeType = 0;
  int32_t InnerFlankType0 = 0;
  int32_t InnerFlankType1 = 0;
};

TRadiusSettings ReadRadiusSettings();

// A window of samples of a cut line.
struct TFitWindow {
  int32_t Start = 0;
  int32_t Count = 0;
};

// The window start .. start + count - 1 cut to the samples 0 .. N - 1: a start below
// 0 is raised to 0 and the window shortened by as much; an end past N - 1 ends there.
TFitWindow ClipWindow(int64_t start, int64_t count, int32_t sampleCount);

// One cut line's heights and validity bytes, N of each.
struct TCutLineSamples {
  const double* Heights = nullptr;
  const char* Valid = nullptr;
};

// A radius set: the corner between two contour elements at which one radius is
// measured, with its working values and its per-cut-line top-region lines.
struct TRadiusSet {
  int32_t LoFlank = -1;  // the contour elements on either side of the corner
  int32_t HiFlank = -1;
  int32_t StartLength = 0;  // Lmax, samples
  double FitLength = 0;     // F, length units
  double FlankSum = 0;      // b: length of the sum of the mean flank directions
  bool XScaleValid = false;
  double XScaleLo = 1.0;
  double XScaleHi = 1.0;
  bool FitLenValid = false;
  int32_t FitLenLo = 0;  // samples of the final window below and above the centre
  int32_t FitLenHi = 0;
  // The sub-arrays of this set in the per-set lines, n elements each.
  TIntAr* CenterId = nullptr;
  TBoolAr* CenterValid = nullptr;
  TdPoint2DAr* CenterPoint = nullptr;
  TdLine2DAr* HalfAngle = nullptr;
  TDoubleAr* Radius = nullptr;
  TdPoint2DAr* Center = nullptr;
};

inline constexpr int32_t kMaxRadiusSets = 2;

// A fitted circle in the coordinates of the cut line.
struct TFittedCircle {
  double Radius = 0;  // 0 when the fit failed
  TdPoint2D Center;
};

struct TRadiusRun {
  TRadiusSettings Settings;
  bool Bend = false;           // B: the fits are placed on top-region centres
  bool ValidityFits = false;   // V: the fits use the validity bytes
  int32_t UsedSets = 0;        // RadRes_TRUsedSets
  int32_t SetCount = 1;        // S = max(UsedSets, 1)
  std::array<TRadiusSet, kMaxRadiusSets> Sets;
  std::vector<double> X;  // x[i] = (i - j0) x step
  std::vector<TCutLineSamples> CutLines;

  // Takes the N heights and validity bytes of every cut line: -123 for a cut line
  // missing or of another length, -122 for one without validity bytes.
  void LoadCutLines();
  // The abscissae and the scratch of the fits; -2 for a negative sample count.
  void AllocateAbscissae();

  // Whether cut line k takes part in the fits of set s: with bend correction only a
  // line whose top-region centre was found.
  bool LineTakesPart(int32_t s, int32_t k) const;
  // The window of a search for length L (samples) on cut line k in set s.
  TFitWindow SearchWindow(int32_t s, int32_t k, int32_t length) const;
  // The new length (samples) from a mean radius.
  int32_t LengthFromRadius(int32_t s, double radius) const;

  // The plain least-squares circle in a window (over the valid samples with V).
  TFittedCircle FitCircle(int32_t k, TFitWindow window) const;
  // The radii of the plain circles in the windows of a search length on every cut
  // line, as FitCircle gives them: 0 for a failed fit and for a line that takes no
  // part. Without bend correction and validity fits the lines share one window and
  // are fitted together, two at a time unless paired is false (the tests compare
  // both with FitCircle).
  void SearchRadii(int32_t s, int32_t length, std::vector<double>& radii, bool paired = true) const;
  // The robust circle that trims outlying samples (validity bytes with V).
  TFittedCircle FitCircleRobust(int32_t k, TFitWindow window, double fraction, double lowFactor,
                                double highFactor) const;

 private:
  template <class Fit>
  TFittedCircle FitCentered(int32_t k, TFitWindow window, bool withValidity, Fit fit) const;
  // The radius of FitCircle without the mean deviation, which the searches do not use.
  double SearchRadius(int32_t k, TFitWindow window) const;

  // Scratch for the centred coordinates of one fit, N each.
  mutable std::vector<double> centeredX_;
  mutable std::vector<double> centeredZ_;
  // Scratch for the abscissae of a window shared by all cut lines, 4 N.
  mutable std::vector<double> spreadX_;
};

// Fraction and outlier factors of the final robust fits from the form factor. At 0.4
// both sides are trimmed alike; below it samples outside the circle (above a
// rounding) count as outliers sooner than those inside it, and a smaller share must
// stay; above it the other way round.
struct TFinalFitShape {
  double Fraction = 0;
  double LowFactor = 1.5;
  double HighFactor = 1.5;
};
TFinalFitShape FinalFitShape(double formFactor, double dropRate);

// RoundToInt with a result of 0 raised to 1.
int32_t RoundToIntAtLeastOne(double value);
