/*
 * Lays out the sample grid of the cut lines and places index ranges on it, for the flank areas and
 * for the arc. Ranges arrive as 64-bit values and are checked before they are narrowed, so a
 * stored range lies inside the line. BuildAbscissae has to run before XAt, which fails while X is
 * empty.
 */
#include "steps/evaluation/form_deviation_cut.h"

#include <new>

#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"

double TFDvGrid::XAt(int64_t i) const {
  if (i < 0 || i >= Samples || i >= static_cast<int64_t>(X.size())) Fail(ErrorCode::IndexOutOfRange);
  return X[static_cast<size_t>(i)];
}

void BuildAbscissae(TFDvGrid& grid) {
  if (grid.Samples < 0) Fail(ErrorCode::OutOfMemory);
  try {
    grid.X.assign(static_cast<size_t>(grid.Samples), 0.0);
  } catch (const std::bad_alloc&) {
    Fail(ErrorCode::OutOfMemory);
  }
  if (grid.Samples == 0) return;
  // Repeated addition, not (i - j0) dx: the abscissae are part of the results.
  grid.X[0] = -grid.ZeroId * grid.Step;
  for (int32_t i = 1; i < grid.Samples; ++i) grid.X[i] = grid.X[i - 1] + grid.Step;
}

void SetFDvArea(TFDvArea& area, int64_t first, int64_t last, int64_t dev, int32_t samples) {
  if (!(first >= 0 && first < last && last < samples)) Fail(ErrorCode::IndexOutOfRange);
  area.First = static_cast<int32_t>(first);
  area.Last = static_cast<int32_t>(last);
  area.Dev = SaturateToInt32(dev);
}

void SetFDvArcArea(TFDvCut& cut, int64_t first, int64_t last, int32_t samples) {
  if (first == -1 && last == -1) {
    cut.ArcFirst = cut.ArcLast = -1;
    return;
  }
  // Checked in a local area first, so a pair that fails leaves the arc of the record unchanged.
  TFDvArea arc;
  SetFDvArea(arc, first, last, -1, samples);
  cut.ArcFirst = arc.First;
  cut.ArcLast = arc.Last;
}

void PlaceFlankAreas(TFDvCut& cut, const TFDvAreaOffsets& areas, int64_t zeroId, bool apexEnds, int32_t samples) {
  const int64_t loFirst = zeroId + areas.LoFirst, loLast = zeroId + areas.LoLast;
  const int64_t hiFirst = zeroId + areas.HiFirst, hiLast = zeroId + areas.HiLast;
  // With apex 500, offsets -300 .. -50 and apexEnds set, the lower area becomes 200 .. 450 with
  // Dev 450.
  SetFDvArea(cut.LoArea, loFirst, loLast, apexEnds ? loLast : -1, samples);
  SetFDvArea(cut.HiArea, hiFirst, hiLast, apexEnds ? hiFirst : -1, samples);
}
