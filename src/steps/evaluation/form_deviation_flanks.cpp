#include "steps/evaluation/form_deviation_flanks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/debug_check.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/portable_math.h"
#include "base/rounding.h"
#include "steps/evaluation/form_deviation_pairs.h"


namespace {

using pmath::kPi;
// Degrees from radians as the opening angle is converted: x 180 x (1 / pi).
constexpr double kOneOverPi = 0.3183098861837907;

// The regression line over the samples first .. last of (X, z), forward (from the
// smallest x) or reversed. Fewer than 3 samples fail with -104; the callers keep
// the range inside the line.
TdLine2D FitFlank(const TFDvGrid& grid, const double* z, int64_t first, int64_t last, bool reverse) {
  const int64_t count = last - first + 1;
  if (count < 3) Fail(ErrorCode::UnusableValue);
  SARVELS_DCHECK(first >= 0 && last < grid.Samples);
  return TdLine2D(grid.X.data() + first, z + first, static_cast<int>(count), reverse);
}

// Stores the lines cut at their intersection, which becomes the top point; while
// they are not both valid, each valid one ends at x(j0) and the top point stays.
void CutAtTop(const TFDvGrid& grid, TFDvCut& cut, TdLine2D lo, TdLine2D hi) {
  double end = grid.XAt(grid.ZeroId);
  if (lo.Valid && hi.Valid) {
    cut.Top = lo.Intersect(hi);
    end = cut.Top.x;
  }
  if (lo.Valid) lo.SetEndX(end);
  if (hi.Valid) hi.SetEndX(end);
  cut.Lo = lo;
  cut.Hi = hi;
}

// The first and last sample index that the turned profile wrote.
struct TWrittenRange {
  int64_t First;
  int64_t Last;
};

// RefZ := the measured heights First .. Last - 1 turned by s, each at the sample
// nearest its turned abscissa (a later sample overwriting an earlier one; samples
// that turn off the line are dropped). Zeros left between the first and the
// next-to-last written sample take the mean of their two neighbours when both are
// set, else the left one, in ascending order. RefZ starts all 0 (`cleared` says
// whether it already is).
TWrittenRange LevelProfile(const TFDvGrid& grid, const TFDvCut& cut, double s, bool cleared) {
  const int32_t samples = grid.Samples;
  double* r = cut.RefZ;
  if (!cleared) std::fill_n(r, samples, 0.0);
  const TFDvTurn turn(s);
  const double* x = grid.X.data();
  const double* h = cut.Heights;
  TWrittenRange written{samples, 0};
  const auto put = [&](int64_t k, double z) {
    if (k < 0 || k >= samples) return;
    r[k] = z;
    written.First = std::min(written.First, k);
    written.Last = std::max(written.Last, k);
  };
  // Two samples at a time (see TurnSamplePair), put in their order.
  TFDvTurned turned;
  int32_t i = cut.First;
  for (; i + 2 <= cut.Last; i += 2) {
    TurnSamplePair(grid, turn, x + i, h + i, turned);
    put(turned.Sample[0], turned.Height[0]);
    put(turned.Sample[1], turned.Height[1]);
  }
  for (; i < cut.Last; ++i) {
    TurnSamplePlain(grid, turn, x[i], h[i], turned, 0);
    put(turned.Sample[0], turned.Height[0]);
  }
  for (int64_t i = written.First + 1; i <= written.Last - 2; ++i) {
    if (r[i] != 0) continue;
    r[i] = r[i - 1] != 0 && r[i + 1] != 0 ? (r[i - 1] + r[i + 1]) / 2 : r[i - 1];
  }
  return written;
}

// The bisector of the flank lines: from the end of the lower line along the sum of
// their directions (-104 when it is zero).
TdLine2D Bisector(const TdLine2D& lo, const TdLine2D& hi) {
  TdLine2D bisector;
  static_cast<TdPoint2D&>(bisector) = lo.GetEndPoint();
  bisector.Len = bisector.Set(lo.DirX + hi.DirX, lo.DirY + hi.DirY);
  bisector.Valid = true;
  return bisector;
}

// The apex: among the samples from 5 % to 95 % of the valid range, the one whose
// point (X[i], z[i]) lies nearest the bisector as an infinite line (the first of
// equal distance), passing over none markers. -1 when the window holds none.
int32_t FindApex(const TFDvGrid& grid, const TFDvCut& cut, const TdLine2D& bisector, const double* z) {
  const int32_t m = cut.Last - cut.First + 1;
  const int32_t begin = std::max(TruncToInt(0.05 * m + cut.First), 0);
  const int32_t end = std::min(TruncToInt(0.95 * m + cut.First), grid.Samples);
  int32_t apex = -1;
  double nearest = 0;
  for (int32_t i = begin; i < end; ++i) {
    if (z[i] == kNoneMarker) continue;
    const double d = DistanceToLine(bisector, grid.X[i], z[i]);
    if (apex < 0 || d < nearest) {
      apex = i;
      nearest = d;
    }
  }
  return apex;
}

// The areas follow the apex; then the flank lines on the leveled profile, within
// the samples it holds (written.First .. written.Last - 1).
void FitLeveledFlanks(const TFDvGrid& grid, const TFDvAreaOffsets& areas, TFDvCut& cut, TWrittenRange written) {
  PlaceFlankAreas(cut, areas, cut.ZeroId, false, grid.Samples);
  const TdLine2D lo = FitFlank(grid, cut.RefZ, std::max<int64_t>(cut.LoArea.First, written.First), cut.LoArea.Last, false);
  const TdLine2D hi =
      FitFlank(grid, cut.RefZ, cut.HiArea.First, std::min<int64_t>(int64_t{cut.HiArea.Last} + 1, written.Last) - 1, true);
  CutAtTop(grid, cut, lo, hi);
}

// The tilt that a pair of flank lines shows against the upright bisector.
double Tilt(const TdLine2D& lo, const TdLine2D& hi) { return (hi.Angle() + lo.Angle() - kPi) / 2; }

}  // namespace

double OpeningAngle(const TdLine2D& lo, const TdLine2D& hi) { return (hi.Angle() - lo.Angle()) * 180 * kOneOverPi; }

bool FitMeasuredFlanks(const TFDvGrid& grid, TFDvCut& cut) {
  const TdLine2D lo = FitFlank(grid, cut.Heights, std::max(cut.LoArea.First, cut.First), cut.LoArea.Last, false);
  const TdLine2D hi =
      FitFlank(grid, cut.Heights, cut.HiArea.First, int64_t{std::min(cut.HiArea.Last + 1, cut.Last)} - 1, true);
  CutAtTop(grid, cut, lo, hi);
  if (!(cut.Lo.Valid && cut.Hi.Valid)) return false;
  cut.Angle = OpeningAngle(cut.Lo, cut.Hi);
  return true;
}

void LevelOnBisector(const TFDvGrid& grid, const TFDvAreaOffsets& areas, TFDvCut& cut) {
  // Taken from the lines whether they are valid or not (a default line has angle 0).
  const double s = Tilt(cut.Lo, cut.Hi);
  cut.Slope = s;
  if (s == 0) {
    std::copy_n(cut.Heights, grid.Samples, cut.RefZ);
    return;
  }
  // The setup left RefZ all 0.
  const TWrittenRange written = LevelProfile(grid, cut, s, true);
  const int32_t apex = FindApex(grid, cut, Bisector(cut.Lo, cut.Hi), cut.Heights);
  // Without a sample in the window the apex stays where phase 1 left it.
  if (apex >= 0) {
    const TdPoint2D turned = TFDvTurn(s).Turn(grid.X[apex], cut.Heights[apex]);
    cut.ZeroId = TruncToInt(turned.x / grid.Step + grid.ZeroId);
  }
  FitLeveledFlanks(grid, areas, cut, written);
}

bool Relevel(const TFDvGrid& grid, const TFDvAreaOffsets& areas, TFDvCut& cut) {
  // A missing line would add the default direction's angle into the turn: such a
  // cut line keeps the leveling of phase 2.
  if (cut.Slope == 0 || !(cut.Lo.Valid && cut.Hi.Valid)) return false;
  const double s = cut.Slope + Tilt(cut.Lo, cut.Hi);
  cut.Slope = s;
  const TWrittenRange written = LevelProfile(grid, cut, s, false);
  const int32_t apex = FindApex(grid, cut, Bisector(cut.Lo, cut.Hi), cut.RefZ);
  if (apex >= 0) cut.ZeroId = apex;
  FitLeveledFlanks(grid, areas, cut, written);
  if (!(cut.Lo.Valid && cut.Hi.Valid)) return false;
  cut.Angle = OpeningAngle(cut.Lo, cut.Hi);
  return true;
}
