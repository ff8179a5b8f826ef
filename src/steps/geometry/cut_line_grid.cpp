/*
 * Turns the leveled image's Y extent and a sampling rate into the sample grid of a cut line, and
 * limits how many such lines may be stored together.
 */
#include "steps/geometry/cut_line_grid.h"

#include <cmath>

#include "base/arrays.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "base/rounding.h"

namespace {

bool PositiveScale(double scale) { return std::isfinite(scale) && scale > 0; }

}  // namespace

TCutLineGrid CutGridFor(const TImBuf& leveled, int32_t subPixelRate) {
  const double rowStep = leveled.ScaleY;
  if (subPixelRate < 1 || !PositiveScale(rowStep) || !PositiveScale(leveled.ScaleX)) Fail(ErrorCode::UnusableValue);
  const TdRect2D world = leveled.GetWorldRect();
  TCutLineGrid grid;
  grid.Length = RoundToStep(std::fabs(world.Max.y - world.Min.y) * 0.7 * 2.0, rowStep);
  const int64_t rows = RoundToInt(grid.Length / rowStep);
  // With 140 rows and 4 samples per row this gives 4 x 141 = 564 samples, j0 = 280 and a start
  // offset of 70 rows.
  const int64_t halfRows = RoundToInt(grid.Length * 0.5 / rowStep);
  const int64_t samples = subPixelRate * (rows + 1);
  // Checked in 64 bits, before the narrowing below.
  if (rows < 0 || samples > kMaxArrayCount) Fail(ErrorCode::UnusableValue);
  grid.Samples = static_cast<int32_t>(samples);
  grid.Step = rowStep / subPixelRate;
  grid.ZeroId = static_cast<int32_t>(subPixelRate * halfRows);
  grid.StartOffset = static_cast<double>(halfRows) * rowStep;
  return grid;
}

void CheckCutLineSizes(const TCutLineGrid& grid, int64_t lines) {
  if (lines < 0 || lines * grid.Samples > kMaxArrayCount) Fail(ErrorCode::UnusableValue);
}
