#include "steps/geometry/cut_line_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if !defined(__SSE2__)
#error "the cut-line sampling needs SSE2"
#endif
#include <emmintrin.h>

#include "base/debug_check.h"

namespace {

constexpr double kClassTolerance = 1e-9;
// Values at or beyond it round to a whole class outside -2 ... 2.
constexpr double kClassLimit = 2.5;
// Samples of one line whose pixels are computed together.
constexpr size_t kBlock = 256;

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
      : img_(img), mask_(mask.HasData() ? mask.Data : nullptr), sizeX_(img.SizeX), sizeY_(img.SizeY) {
    img.CheckData();
    if (mask_ != nullptr) mask.CheckSize(&img);
  }

  // The fractional pixels px, py of the points from `world` on in steps of `step`,
  // count of them; world moves on by count steps. The points come from repeated
  // addition, as a walk along the line makes them; then two pixels at a time from
  // one SSE2 division per axis, lane by lane the same operations as one at a time.
  void ToPixels(TdPoint2D& world, TdPoint2D step, size_t count, double* px, double* py) const {
    for (size_t k = 0; k < count; ++k) {
      px[k] = world.x;
      py[k] = world.y;
      world.x += step.x;
      world.y += step.y;
    }
    const __m128d originX = _mm_set1_pd(img_.Origin.x), originY = _mm_set1_pd(img_.Origin.y);
    const __m128d scaleX = _mm_set1_pd(img_.ScaleX), scaleY = _mm_set1_pd(img_.ScaleY);
    size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      _mm_store_pd(px + k, _mm_div_pd(_mm_add_pd(_mm_load_pd(px + k), originX), scaleX));
      _mm_store_pd(py + k, _mm_div_pd(_mm_add_pd(_mm_load_pd(py + k), originY), scaleY));
    }
    for (; k < count; ++k) {
      px[k] = (px[k] + img_.Origin.x) / img_.ScaleX;
      py[k] = (py[k] + img_.Origin.y) / img_.ScaleY;
    }
  }
  // Written so that a NaN coordinate counts as outside.
  bool Inside(TdPoint2D pixel) const {
    return pixel.x >= 0 && pixel.x < sizeX_ && pixel.y >= 0 && pixel.y < sizeY_;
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
  double sizeX_, sizeY_;  // the sides, converted once
};

bool InsideRegion(const TRoi& r, TdPoint2D pixel) {
  return pixel.x >= r.Left && pixel.x < r.Right && pixel.y >= r.Top && pixel.y < r.Bottom;
}

}  // namespace

int32_t ContourClassCode(double classValue, bool valid) {
  // Written so that NaN falls out here. Inside the limits the conversion cannot
  // overflow and rounds half away from zero as RoundToInt does, without its call
  // (some hundred thousand samples per run).
  if (!valid || !(std::fabs(classValue) < kClassLimit)) return 0;
  const auto whole = static_cast<int32_t>(classValue + (classValue >= 0 ? 0.5 : -0.5));
  if (!(std::fabs(classValue - whole) <= kClassTolerance)) return 0;
  return 3 - whole;
}

void SampleCutLines(const TCutLineSource& source, std::span<const TCutLineRun> lines) {
  SARVELS_DCHECK(source.Mask->SizeX == source.Heights->SizeX && source.Mask->SizeY == source.Heights->SizeY);
  const TImageReader heights(*source.Heights, *source.Mask);
  const TImageReader classes(*source.Classes, source.Classes->Valid);
  if (lines.empty()) return;
  const size_t n = lines[0].Heights.size();
  // A line is sampled a block at a time: first the pixels of the whole block, so that
  // the interpolations that follow do not each wait for their divisions.
  alignas(16) double px[kBlock], py[kBlock];
  for (const TCutLineRun& line : lines) {
    SARVELS_DCHECK(line.Heights.size() == n && line.Valid.size() == n && line.Classes.size() == n);
    TdPoint2D q = line.Start;
    for (size_t first = 0; first < n; first += kBlock) {
      const size_t count = std::min(kBlock, n - first);
      heights.ToPixels(q, line.Step, count, px, py);
      for (size_t k = 0; k < count; ++k) {
        const size_t j = first + k;
        const TdPoint2D pixel(px[k], py[k]);
        double z = 0;
        bool valid = false;
        int32_t classCode = 0;
        if (heights.Inside(pixel)) {
          z = heights.Height(pixel, &valid);
          // The class of a valid sample, where the class image reaches.
          if (valid && classes.Inside(pixel)) {
            bool classValid = false;
            const double classValue = classes.Height(pixel, &classValid);
            classCode = ContourClassCode(classValue, classValid);
          }
          // The ends of the line must lie in the region even where the mask is valid.
          if ((j == 0 || j + 1 == n) && !InsideRegion(source.Region, pixel)) valid = false;
        }
        line.Heights[j] = z;
        line.Valid[j] = valid ? 1 : 0;
        line.Classes[j] = classCode;
      }
    }
  }
}
