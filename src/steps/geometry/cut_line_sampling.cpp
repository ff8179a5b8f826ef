#include "steps/geometry/cut_line_sampling.h"

#include <cmath>
#include <vector>

#include "base/debug_check.h"
#include "base/rounding.h"

namespace {

constexpr double kClassTolerance = 1e-9;

// An image read at fractional pixels as TImBuf::CoordToPixel (without offsets,
// strict) and TImBufValid::GetZBilinear (height mode 1) read it: the same formulas
// with the same terms in the same order, so the same bits, without the checks and
// the virtual call that each of those makes per point. A cut-line run reads some
// hundred thousand points from one image.
class TImageReader {
 public:
  // The mask (with bytes) must have the image's size; without bytes every pixel is
  // valid.
  TImageReader(const TImBufValid& img, const TValidField& mask)
      : img_(img), mask_(mask.HasData() ? mask.Data : nullptr) {
    img.CheckData();
    if (mask_ != nullptr) mask.CheckSize(&img);
  }

  // The fractional pixel of a world point; false outside the image.
  bool ToPixel(TdPoint2D world, TdPoint2D* pixel) const {
    pixel->x = (world.x + img_.Origin.x) / img_.ScaleX;
    pixel->y = (world.y + img_.Origin.y) / img_.ScaleY;
    return Inside(*pixel);
  }
  // Written so that a NaN coordinate counts as outside.
  bool Inside(TdPoint2D pixel) const {
    return pixel.x >= 0 && pixel.x < img_.SizeX && pixel.y >= 0 && pixel.y < img_.SizeY;
  }

  // The bilinear height (digit x ScaleZ) at a pixel inside the image, and whether
  // the mask holds all four neighbours valid.
  double Height(TdPoint2D pixel, bool* valid) const {
    const int32_t ix = static_cast<int32_t>(pixel.x), iy = static_cast<int32_t>(pixel.y);
    const int32_t ix1 = ix + 1 < img_.SizeX ? ix + 1 : ix;
    const int32_t iy1 = iy + 1 < img_.SizeY ? iy + 1 : iy;
    const double fx = pixel.x - ix, fy = pixel.y - iy;
    const ptrdiff_t row = static_cast<ptrdiff_t>(iy) * img_.SizeX, next = static_cast<ptrdiff_t>(iy1) * img_.SizeX;
    const int16_t* d = img_.Data;
    double height = d[row + ix] * (1 - fx) * (1 - fy) + d[row + ix1] * fx * (1 - fy) + d[next + ix] * (1 - fx) * fy +
                    d[next + ix1] * fx * fy;
    *valid = mask_ == nullptr ||
             (mask_[row + ix] != 0 && mask_[row + ix1] != 0 && mask_[next + ix] != 0 && mask_[next + ix1] != 0);
    return height * img_.ScaleZ;
  }

 private:
  const TImBufValid& img_;
  const uint8_t* mask_;
};

bool InsideRegion(const TRoi& r, TdPoint2D pixel) {
  return pixel.x >= r.Left && pixel.x < r.Right && pixel.y >= r.Top && pixel.y < r.Bottom;
}

}  // namespace

int32_t ContourClassCode(double classValue, bool valid) {
  if (!valid) return 0;
  const int32_t whole = RoundToInt(classValue);  // NaN: the smallest int, far from any class
  if (!(std::fabs(classValue - whole) <= kClassTolerance) || whole < -2 || whole > 2) return 0;
  return 3 - whole;
}

void SampleCutLines(const TCutLineSource& source, std::span<const TCutLineRun> lines) {
  SARVELS_DCHECK(source.Mask->SizeX == source.Heights->SizeX && source.Mask->SizeY == source.Heights->SizeY);
  const TImageReader heights(*source.Heights, *source.Mask);
  const TImageReader classes(*source.Classes, source.Classes->Valid);
  if (lines.empty()) return;
  const size_t n = lines[0].Heights.size();
  std::vector<TdPoint2D> at(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SARVELS_DCHECK(lines[i].Heights.size() == n && lines[i].Valid.size() == n && lines[i].Classes.size() == n);
    at[i] = lines[i].Start;
  }
  for (size_t j = 0; j < n; ++j) {
    const bool end = j == 0 || j + 1 == n;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TCutLineRun& line = lines[i];
      TdPoint2D& q = at[i];
      TdPoint2D pixel;
      double z = 0;
      bool valid = false;
      int32_t classCode = 0;
      if (heights.ToPixel(q, &pixel)) {
        z = heights.Height(pixel, &valid);
        // The class of a valid sample, where the class image reaches.
        if (valid && classes.Inside(pixel)) {
          bool classValid = false;
          const double classValue = classes.Height(pixel, &classValid);
          classCode = ContourClassCode(classValue, classValid);
        }
        // The ends of the line must lie in the region even where the mask is valid.
        if (end && !InsideRegion(source.Region, pixel)) valid = false;
      }
      line.Heights[j] = z;
      line.Valid[j] = valid ? 1 : 0;
      line.Classes[j] = classCode;
      q.x += line.Step.x;
      q.y += line.Step.y;
    }
  }
}
