#include "imaging/resampling_walk.h"

#include <emmintrin.h>

#include <algorithm>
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

// The weights of one corner of a pair (the low two lanes) and their shares of the values.
void StoreCorner(__m128 weights, __m128d values, int32_t p, int corner, TLandings& to) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to.weight[corner] + p), _mm_castps_si128(weights));
  _mm_store_pd(to.share[corner] + p, _mm_mul_pd(_mm_cvtps_pd(weights), values));
}

// The landings of a pair at p and p + 1: the whole parts, the single-precision
// fractions and weights as TBilinearSums::Spread forms them, the shares; j = -1 for
// a pixel that did not land.
void StorePair(const TPair& pair, int32_t p, TLandings& to) {
  const __m128i i = _mm_cvttpd_epi32(pair.qx);  // exact: inside the image the positions are >= 0
  const __m128i j = _mm_cvttpd_epi32(pair.qy);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to.i + p), i);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to.j + p), j);
  if (!(pair.landed & 1)) to.j[p] = -1;
  if (!(pair.landed & 2)) to.j[p + 1] = -1;
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 fx = _mm_cvtpd_ps(_mm_sub_pd(pair.qx, _mm_cvtepi32_pd(i)));
  const __m128 fy = _mm_cvtpd_ps(_mm_sub_pd(pair.qy, _mm_cvtepi32_pd(j)));
  const __m128 restX = _mm_sub_ps(one, fx), restY = _mm_sub_ps(one, fy);
  StoreCorner(_mm_mul_ps(restX, restY), pair.value, p, TLandings::kUpperLeft, to);
  StoreCorner(_mm_mul_ps(fx, restY), pair.value, p, TLandings::kUpperRight, to);
  StoreCorner(_mm_mul_ps(restX, fy), pair.value, p, TLandings::kLowerLeft, to);
  StoreCorner(_mm_mul_ps(fx, fy), pair.value, p, TLandings::kLowerRight, to);
}

// StoreCorner for the four pixels from p, the values of the pairs from p and p + 2.
void StoreQuadCorner(__m128 weights, __m128d left, __m128d right, int32_t p, int corner, TLandings& to) {
  _mm_store_ps(to.weight[corner] + p, weights);
  _mm_store_pd(to.share[corner] + p, _mm_mul_pd(_mm_cvtps_pd(weights), left));
  _mm_store_pd(to.share[corner] + p + 2, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(weights, weights)), right));
}

// StorePair of two pairs at p and p + 2, the single-precision work four lanes wide.
void StoreQuad(const TPair& left, const TPair& right, int32_t p, TLandings& to) {
  const __m128i iLeft = _mm_cvttpd_epi32(left.qx), iRight = _mm_cvttpd_epi32(right.qx);
  const __m128i jLeft = _mm_cvttpd_epi32(left.qy), jRight = _mm_cvttpd_epi32(right.qy);
  const __m128i bit = _mm_set_epi32(8, 4, 2, 1);
  const __m128i landed = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(left.landed | right.landed << 2), bit), bit);
  // All bits set (-1) where a pixel did not land.
  const __m128i j = _mm_or_si128(_mm_unpacklo_epi64(jLeft, jRight), _mm_xor_si128(landed, _mm_set1_epi32(-1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to.i + p), _mm_unpacklo_epi64(iLeft, iRight));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to.j + p), j);
  const auto fraction = [](__m128d q, __m128i whole) { return _mm_cvtpd_ps(_mm_sub_pd(q, _mm_cvtepi32_pd(whole))); };
  const __m128 fx = _mm_movelh_ps(fraction(left.qx, iLeft), fraction(right.qx, iRight));
  const __m128 fy = _mm_movelh_ps(fraction(left.qy, jLeft), fraction(right.qy, jRight));
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 restX = _mm_sub_ps(one, fx), restY = _mm_sub_ps(one, fy);
  StoreQuadCorner(_mm_mul_ps(restX, restY), left.value, right.value, p, TLandings::kUpperLeft, to);
  StoreQuadCorner(_mm_mul_ps(fx, restY), left.value, right.value, p, TLandings::kUpperRight, to);
  StoreQuadCorner(_mm_mul_ps(restX, fy), left.value, right.value, p, TLandings::kLowerLeft, to);
  StoreQuadCorner(_mm_mul_ps(fx, fy), left.value, right.value, p, TLandings::kLowerRight, to);
}

// The landing of one pixel at p, in the plain form.
void StoreOne(double qx, double qy, double value, int32_t p, TLandings& to) {
  const auto i = static_cast<int32_t>(qx);
  const auto j = static_cast<int32_t>(qy);
  to.i[p] = i;
  to.j[p] = j;
  const float fx = static_cast<float>(qx - i);
  const float fy = static_cast<float>(qy - j);
  const float weights[TLandings::kCorners] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  for (int corner = 0; corner < TLandings::kCorners; ++corner) {
    to.weight[corner][p] = weights[corner];
    to.share[corner][p] = weights[corner] * value;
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

  const TFrameRows rows(frame);
  const __m128d zero = _mm_setzero_pd();
  const __m128d originX = _mm_set1_pd(conversions.originX), originY = _mm_set1_pd(conversions.originY);
  const __m128d scaleX = _mm_set1_pd(conversions.scaleX), scaleY = _mm_set1_pd(conversions.scaleY);
  const __m128d sizeX = _mm_set1_pd(conversions.sizeX), sizeY = _mm_set1_pd(conversions.sizeY);
  const std::unique_ptr<TLandings[]> block(NewBlock<TLandings>(1));  // no memory: -2
  TLandings& landings = block[0];
  double y = walk.start.y;
  for (int32_t row = r.Top; row < r.Bottom; ++row, y += walk.stepY) {
    const TLocalFrame::TParts rowParts = frame.RowParts(y);
    const __m128d rowX = _mm_set1_pd(rowParts.x), rowY = _mm_set1_pd(rowParts.y), rowZ = _mm_set1_pd(rowParts.z);
    const ptrdiff_t rowFirst = static_cast<ptrdiff_t>(row) * walk.sizeX + r.Left;
    // The row in blocks: first where each pixel lands, then the spreading, which
    // takes runs of pixels landing side by side several at a time.
    for (int32_t blockFirst = 0; blockFirst < width; blockFirst += TLandings::kCapacity) {
      const int32_t n = std::min(TLandings::kCapacity, width - blockFirst);
      const ptrdiff_t first = rowFirst + blockFirst;
      const uint8_t* valid = walk.valid + first;
      const int16_t* heights = walk.heights + first;
      const double* columnX = partX + blockFirst;
      const double* columnY = partY + blockFirst;
      const double* columnZ = partZ + blockFirst;
      // Where the pair at p lands; landed 0 when neither pixel spreads anything.
      // Inlined: as a call it would reach every constant through the closure.
      const auto landPair = [&](int32_t p) __attribute__((always_inline)) {
        TPair pair;
        pair.landed = (valid[p] != 0) | (valid[p + 1] != 0) << 1;
        if (pair.landed == 0) return pair;
        const __m128d dz = _mm_sub_pd(Heights(heights + p, conversions), rows.originZ);
        const __m128d localX = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(columnX + p), rowX), _mm_mul_pd(rows.mx, dz));
        const __m128d localY = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(columnY + p), rowY), _mm_mul_pd(rows.my, dz));
        pair.qx = _mm_div_pd(_mm_add_pd(localX, originX), scaleX);
        pair.qy = _mm_div_pd(_mm_add_pd(localY, originY), scaleY);
        const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(pair.qx, zero), _mm_cmplt_pd(pair.qx, sizeX)),
                                          _mm_and_pd(_mm_cmpge_pd(pair.qy, zero), _mm_cmplt_pd(pair.qy, sizeY)));
        pair.landed &= _mm_movemask_pd(inside);
        if (walk.values) {
          pair.value = RawValues(walk.values + first + p);
        } else {
          pair.value = _mm_add_pd(_mm_add_pd(_mm_loadu_pd(columnZ + p), rowZ), _mm_mul_pd(rows.mz, dz));
        }
        return pair;
      };
      int32_t p = 0;
      // Hand-written: two pixels share every double-precision operation and four
      // every single-precision one, which the compiler does not see through the
      // per-pixel branches.
      for (; p + 4 <= n; p += 4) {
        uint32_t four;
        std::memcpy(&four, valid + p, sizeof four);
        TPair left, right;
        if (four != 0) {
          left = landPair(p);
          right = landPair(p + 2);
        }
        if (four == 0 || (left.landed | right.landed) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(landings.j + p), _mm_set1_epi32(-1));
          continue;
        }
        StoreQuad(left, right, p, landings);
      }
      for (; p + 2 <= n; p += 2) {
        const TPair pair = landPair(p);
        if (pair.landed == 0) {
          landings.j[p] = landings.j[p + 1] = -1;
          continue;
        }
        StorePair(pair, p, landings);
      }
      // The last pixel of an odd width, in the plain form.
      for (; p < n; ++p) {
        landings.j[p] = -1;
        if (!valid[p]) continue;
        const TLocalFrame::TParts column{columnX[p], columnY[p], columnZ[p]};
        const TdPoint3D local = frame.ToLocal(column, rowParts, conversions.Height(heights[p]));
        double qx, qy;
        if (!conversions.Land(local.x, local.y, &qx, &qy)) continue;
        StoreOne(qx, qy, walk.values ? static_cast<double>(walk.values[first + p]) : local.z, p, landings);
      }
      sums.SpreadLandings(landings, n);
    }
  }
}

}  // namespace resampling
