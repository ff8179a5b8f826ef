#include "steps/geometry/cut_line_sampling.h"

#include <cmath>

#include "base/debug_check.h"
#include "base/rounding.h"

namespace {

constexpr double kClassTolerance = 1e-9;

// The four mask bytes that the bilinear height at `pixel` (inside the image) reads:
// the same neighbours as TImBufValid::GetZBilinear.
bool NeighboursValid(const TValidField& mask, TdPoint2D pixel) {
  const int32_t ix = static_cast<int32_t>(pixel.x), iy = static_cast<int32_t>(pixel.y);
  const int32_t ix1 = ix + 1 < mask.SizeX ? ix + 1 : ix;
  const int32_t iy1 = iy + 1 < mask.SizeY ? iy + 1 : iy;
  const uint8_t* row = mask.Data + static_cast<ptrdiff_t>(iy) * mask.SizeX;
  const uint8_t* next = mask.Data + static_cast<ptrdiff_t>(iy1) * mask.SizeX;
  return row[ix] != 0 && row[ix1] != 0 && next[ix] != 0 && next[ix1] != 0;
}

bool InsideRegion(const TRoi& r, TdPoint2D pixel) {
  return pixel.x >= r.Left && pixel.x < r.Right && pixel.y >= r.Top && pixel.y < r.Bottom;
}

}  // namespace

int32_t ContourClassCode(double classValue, bool valid) {
  if (!valid) return 0;
  const double whole = RoundToStep(classValue, 1.0);
  if (!(std::fabs(classValue - whole) <= kClassTolerance) || whole < -2 || whole > 2) return 0;
  return 3 - static_cast<int32_t>(whole);
}

void SampleCutLine(const TCutLineSource& source, TdPoint2D start, TdPoint2D step, const TCutLineSamples& out) {
  const TImBufValid& heights = *source.Heights;
  SARVELS_DCHECK(source.Mask->SizeX == heights.SizeX && source.Mask->SizeY == heights.SizeY);
  SARVELS_DCHECK(out.Valid.size() == out.Heights.size() && out.Classes.size() == out.Heights.size());
  const size_t n = out.Heights.size();
  TdPoint2D q = start;
  for (size_t j = 0; j < n; ++j, q.x += step.x, q.y += step.y) {
    TdPoint2D pixel;
    double z = 0;
    bool valid = false;
    int32_t classCode = 0;
    if (heights.CoordToPixel(q, false, &pixel, true)) {
      heights.GetZBilinear(pixel, 1, &z, nullptr);
      valid = NeighboursValid(*source.Mask, pixel);
      if (valid) {
        double classValue = 0;
        bool classValid = false;
        if (source.Classes->GetZBilinear(pixel, 1, &classValue, &classValid)) {
          classCode = ContourClassCode(classValue, classValid);
        }
      }
      // The ends of the line must lie in the region even where the mask is valid.
      if ((j == 0 || j + 1 == n) && !InsideRegion(source.Region, pixel)) valid = false;
    }
    out.Heights[j] = z;
    out.Valid[j] = valid ? 1 : 0;
    out.Classes[j] = classCode;
  }
}
