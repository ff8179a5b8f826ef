#include "imaging/resampling_walk.h"

#include <emmintrin.h>

#include <cstring>
#include <memory>

#include "imaging/raw_block.h"
#include "imaging/vector_loops.h"

namespace resampling {

namespace {

// Two pixels side by side: each __m128d holds the left pixel in its low lane.
struct TPair {
  __m128d qx, qy;  // the landing positions
  __m128d value;   // what is spread
  int landed;      // bit 0 / 1: the left / right pixel is valid and lands inside
};

// The heights of two adjacent digits in the default mode.
__m128d Heights(const int16_t* digits, const TInlineConversions& c) {
  int32_t both;
  std::memcpy(&both, digits, sizeof both);
  const __m128i words = _mm_cvtsi32_si128(both);
  const __m128d d = _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16));
  const __m128d h = _mm_mul_pd(d, _mm_set1_pd(c.scaleZ));
  return c.withOffset ? _mm_add_pd(h, _mm_set1_pd(c.offsetZ)) : h;
}

__m128d RawValues(const int16_t* digits) {
  int32_t both;
  std::memcpy(&both, digits, sizeof both);
  const __m128i words = _mm_cvtsi32_si128(both);
  return _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16));
}

// The rows of Rot applied to (column part + row part, dz), as in TLocalFrame::ToLocal.
struct TFrameRows {
  explicit TFrameRows(const TLocalFrame& f)
      : originZ(_mm_set1_pd(f.origin.z)),
        mx(_mm_set1_pd(f.m[0][2])),
        my(_mm_set1_pd(f.m[1][2])),
        mz(_mm_set1_pd(f.m[2][2])) {}
  __m128d originZ, mx, my, mz;
};

// The four single-precision shares of each pixel of a pair landing at (qx, qy),
// in the order of TBilinearSums::SpreadWeights, and the whole parts i, j.
void Shares(const TPair& p, __m128* left, __m128* right, __m128i* i, __m128i* j) {
  *i = _mm_cvttpd_epi32(p.qx);  // exact: inside the image the positions are >= 0
  *j = _mm_cvttpd_epi32(p.qy);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 fx = _mm_cvtpd_ps(_mm_sub_pd(p.qx, _mm_cvtepi32_pd(*i)));
  const __m128 fy = _mm_cvtpd_ps(_mm_sub_pd(p.qy, _mm_cvtepi32_pd(*j)));
  const __m128 xs = _mm_unpacklo_ps(_mm_sub_ps(one, fx), fx);  // 1 - fx0, fx0, 1 - fx1, fx1
  const __m128 ys = _mm_unpacklo_ps(_mm_sub_ps(one, fy), fy);  // 1 - fy0, fy0, 1 - fy1, fy1
  *left = _mm_mul_ps(_mm_movelh_ps(xs, xs), _mm_shuffle_ps(ys, ys, _MM_SHUFFLE(1, 1, 0, 0)));
  *right = _mm_mul_ps(_mm_movehl_ps(xs, xs), _mm_shuffle_ps(ys, ys, _MM_SHUFFLE(3, 3, 2, 2)));
}

void SpreadPair(const TPair& p, const TBilinearSums::TVectorSpreader& spreader) {
  __m128 left, right;
  __m128i i, j;
  Shares(p, &left, &right, &i, &j);
  if (p.landed & 1) spreader.Spread(_mm_cvtsi128_si32(i), _mm_cvtsi128_si32(j), left, _mm_unpacklo_pd(p.value, p.value));
  if (p.landed & 2) {
    spreader.Spread(_mm_cvtsi128_si32(_mm_srli_si128(i, 4)), _mm_cvtsi128_si32(_mm_srli_si128(j, 4)), right,
                    _mm_unpackhi_pd(p.value, p.value));
  }
}

}  // namespace

void WalkValidated(const TWalk& walk, const TdCS3D& cs, const TInlineConversions& conversions, TBilinearSums& sums) {
  if (!VectorLoopsEnabled()) return WalkPixels(walk, cs, conversions, sums);
  const TRoi& r = walk.region;
  SARVELS_DCHECK(walk.valid && walk.heights && r.Left >= 0 && r.Left < r.Right && r.Right <= walk.sizeX);
  SARVELS_DCHECK(r.Top >= 0 && r.Top < r.Bottom && conversions.sizeX == walk.sizeX);
  const int32_t width = r.Right - r.Left;
  const TLocalFrame frame(cs);
  // The column parts of Rot * (x - Origin.x), the same in every row: X advances by
  // repeated addition from the same start in each of them.
  const std::unique_ptr<double[]> columnParts(NewBlock<double>(3 * static_cast<int64_t>(width)));
  double* partX = columnParts.get();
  double* partY = partX + width;
  double* partZ = partY + width;
  double x = walk.start.x;
  for (int32_t c = 0; c < width; ++c, x += walk.stepX) {
    const TLocalFrame::TParts parts = frame.ColumnParts(x);
    partX[c] = parts.x;
    partY[c] = parts.y;
    partZ[c] = parts.z;
  }

  const TBilinearSums::TVectorSpreader spreader(sums);
  const TFrameRows rows(frame);
  const __m128d zero = _mm_setzero_pd();
  const __m128d originX = _mm_set1_pd(conversions.originX), originY = _mm_set1_pd(conversions.originY);
  const __m128d scaleX = _mm_set1_pd(conversions.scaleX), scaleY = _mm_set1_pd(conversions.scaleY);
  const __m128d sizeX = _mm_set1_pd(conversions.sizeX), sizeY = _mm_set1_pd(conversions.sizeY);
  double y = walk.start.y;
  for (int32_t row = r.Top; row < r.Bottom; ++row, y += walk.stepY) {
    const TLocalFrame::TParts rowParts = frame.RowParts(y);
    const __m128d rowX = _mm_set1_pd(rowParts.x), rowY = _mm_set1_pd(rowParts.y), rowZ = _mm_set1_pd(rowParts.z);
    const ptrdiff_t first = static_cast<ptrdiff_t>(row) * walk.sizeX + r.Left;
    const uint8_t* valid = walk.valid + first;
    const int16_t* heights = walk.heights + first;
    int32_t c = 0;
    // Hand-written: two pixels share every double-precision operation, which the
    // compiler does not see through the per-pixel branches of the spreading.
    for (; c + 2 <= width; c += 2) {
      const int validBits = (valid[c] != 0) | (valid[c + 1] != 0) << 1;
      if (validBits == 0) continue;
      const __m128d dz = _mm_sub_pd(Heights(heights + c, conversions), rows.originZ);
      const __m128d localX = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(partX + c), rowX), _mm_mul_pd(rows.mx, dz));
      const __m128d localY = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(partY + c), rowY), _mm_mul_pd(rows.my, dz));
      TPair p;
      p.qx = _mm_div_pd(_mm_add_pd(localX, originX), scaleX);
      p.qy = _mm_div_pd(_mm_add_pd(localY, originY), scaleY);
      const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(p.qx, zero), _mm_cmplt_pd(p.qx, sizeX)),
                                        _mm_and_pd(_mm_cmpge_pd(p.qy, zero), _mm_cmplt_pd(p.qy, sizeY)));
      p.landed = validBits & _mm_movemask_pd(inside);
      if (p.landed == 0) continue;
      if (walk.values) {
        p.value = RawValues(walk.values + first + c);
      } else {
        p.value = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(partZ + c), rowZ), _mm_mul_pd(rows.mz, dz));
      }
      SpreadPair(p, spreader);
    }
    // The last pixel of an odd width, in the plain form.
    for (; c < width; ++c) {
      if (!valid[c]) continue;
      const TLocalFrame::TParts column{partX[c], partY[c], partZ[c]};
      const TdPoint3D local = frame.ToLocal(column, rowParts, conversions.Height(heights[c]));
      double qx, qy;
      if (!conversions.Land(local.x, local.y, &qx, &qy)) continue;
      sums.Spread(qx, qy, walk.values ? static_cast<double>(walk.values[first + c]) : local.z);
    }
  }
}

}  // namespace resampling
