// The plain circle fits of the length searches, all cut lines of one window length
// at a time. Without bend correction and validity fits every cut line is fitted over
// the same window and all of its samples, so the abscissae, their mean and their
// sums are the same for every line: they are computed once per window, and only the
// height sums are built per line, two lines at a time in the two lanes of SSE2
// registers. Each lane runs the operations of TRadiusRun::FitCircle (centring on the
// window's mean point, then ProfileCircleFit's sums) in their order, so every radius
// has the bits of the plain form, which stays the reference. With bend correction or
// validity fits each line has a window of its own, fitted alone without the mean
// deviation.

#include <vector>

#include "imaging/circle_fits.h"
#include "steps/evaluation/radius_run.h"

#if !defined(__SSE2__)
#error "the search fits need SSE2"
#endif
#include <emmintrin.h>

namespace {

// The abscissae of a window, the same for every cut line: for sample i, x - mean x
// twice at Spread[4 i] and its square twice at Spread[4 i + 2] (each twice for the
// two lanes of an SSE2 register), and their sums.
struct TWindowAbscissae {
  const double* Spread = nullptr;
  int32_t Count = 0;
  double Sxx = 0;
  double Sx = 0;
  double Points = 0;
};

TWindowAbscissae CenterAbscissae(const double* x, int32_t count, double* spread) {
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += x[i];
  const double mean = sum / count;
  TWindowAbscissae w{spread, count};
  for (int32_t i = 0; i < count; ++i) {
    const double centered = x[i] - mean;
    const double squared = centered * centered;
    spread[4 * i] = spread[4 * i + 1] = centered;
    spread[4 * i + 2] = spread[4 * i + 3] = squared;
    w.Sxx += squared;
    w.Sx += centered;
    w.Points += 1;
  }
  return w;
}

TCircleSums WithAbscissae(const TWindowAbscissae& w) {
  TCircleSums s;
  s.Sxx = w.Sxx;
  s.Sx = w.Sx;
  s.Count = w.Points;
  return s;
}

// One cut line's radius: the plain form of the lanes below.
double LineRadius(const TWindowAbscissae& w, const double* z) {
  double sum = 0;
  for (int32_t i = 0; i < w.Count; ++i) sum += z[i];
  const double mean = sum / w.Count;
  TCircleSums s = WithAbscissae(w);
  for (int32_t i = 0; i < w.Count; ++i) {
    const double x = w.Spread[4 * i];
    const double y = z[i] - mean;
    const double yy = y * y;
    const double rr = w.Spread[4 * i + 2] + yy;
    s.Sxy += x * y;
    s.Syy += yy;
    s.Sy += y;
    s.SxRR += x * rr;
    s.SyRR += y * rr;
    s.SRR += rr;
  }
  double cx = 0, cy = 0;
  return CircleFromSums(s, &cx, &cy);
}

// The heights of sample i of cut lines a (low lane) and b (high lane).
inline __m128d PairHeights(const double* a, const double* b, int32_t i) { return _mm_set_pd(b[i], a[i]); }

// The mean heights of one pair of cut lines (z[0] low, z[1] high) or of four pairs
// (z[0] .. z[7]), each summed in sample order. Hand-written, four pairs side by side:
// each sum waits on the one before, so one pair alone leaves the adder idle most of
// the time.
__m128d PairMean(const double* const* z, int32_t count) {
  __m128d sum = _mm_setzero_pd();
  for (int32_t i = 0; i < count; ++i) sum = _mm_add_pd(sum, PairHeights(z[0], z[1], i));
  return _mm_div_pd(sum, _mm_set1_pd(static_cast<double>(count)));
}

void FourPairMeans(const double* const* z, int32_t count, __m128d* means) {
  __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
  for (int32_t i = 0; i < count; ++i) {
    s0 = _mm_add_pd(s0, PairHeights(z[0], z[1], i));
    s1 = _mm_add_pd(s1, PairHeights(z[2], z[3], i));
    s2 = _mm_add_pd(s2, PairHeights(z[4], z[5], i));
    s3 = _mm_add_pd(s3, PairHeights(z[6], z[7], i));
  }
  const __m128d points = _mm_set1_pd(static_cast<double>(count));
  means[0] = _mm_div_pd(s0, points);
  means[1] = _mm_div_pd(s1, points);
  means[2] = _mm_div_pd(s2, points);
  means[3] = _mm_div_pd(s3, points);
}

// The height sums of two cut lines, one in each lane. (Two pairs side by side would
// need more than the sixteen SSE registers and spill a sum.)
struct TPairSums {
  __m128d Sxy = _mm_setzero_pd();
  __m128d Syy = _mm_setzero_pd();
  __m128d Sy = _mm_setzero_pd();
  __m128d SxRR = _mm_setzero_pd();
  __m128d SyRR = _mm_setzero_pd();
  __m128d SRR = _mm_setzero_pd();
};

// Adds sample i of the window: x and xx the centred abscissa and its square (in both
// lanes), y the centred heights.
inline void AddSample(TPairSums& s, __m128d x, __m128d xx, __m128d y) {
  const __m128d yy = _mm_mul_pd(y, y);
  const __m128d rr = _mm_add_pd(xx, yy);
  s.Sxy = _mm_add_pd(s.Sxy, _mm_mul_pd(x, y));
  s.Syy = _mm_add_pd(s.Syy, yy);
  s.Sy = _mm_add_pd(s.Sy, y);
  s.SxRR = _mm_add_pd(s.SxRR, _mm_mul_pd(x, rr));
  s.SyRR = _mm_add_pd(s.SyRR, _mm_mul_pd(y, rr));
  s.SRR = _mm_add_pd(s.SRR, rr);
}

// The radii of the two lines of a pair's sums.
void PairRadii(const TWindowAbscissae& w, const TPairSums& pair, double* radii) {
  alignas(16) double lanes[6][2];
  _mm_store_pd(lanes[0], pair.Sxy);
  _mm_store_pd(lanes[1], pair.Syy);
  _mm_store_pd(lanes[2], pair.Sy);
  _mm_store_pd(lanes[3], pair.SxRR);
  _mm_store_pd(lanes[4], pair.SyRR);
  _mm_store_pd(lanes[5], pair.SRR);
  for (int lane = 0; lane < 2; ++lane) {
    TCircleSums s = WithAbscissae(w);
    s.Sxy = lanes[0][lane];
    s.Syy = lanes[1][lane];
    s.Sy = lanes[2][lane];
    s.SxRR = lanes[3][lane];
    s.SyRR = lanes[4][lane];
    s.SRR = lanes[5][lane];
    double cx = 0, cy = 0;
    radii[lane] = CircleFromSums(s, &cx, &cy);
  }
}

// The radii of one pair of cut lines (z[0] low lane, z[1] high lane) from their mean
// heights. Hand-written: GCC keeps the loop of LineRadius scalar (its sums are
// sequential), and the two lines share every abscissa.
void OnePairRadii(const TWindowAbscissae& w, const double* const* z, const __m128d* means, double* radii) {
  TPairSums pair;
  for (int32_t i = 0; i < w.Count; ++i) {
    const __m128d x = _mm_loadu_pd(w.Spread + 4 * i);
    const __m128d xx = _mm_loadu_pd(w.Spread + 4 * i + 2);
    AddSample(pair, x, xx, _mm_sub_pd(PairHeights(z[0], z[1], i), means[0]));
  }
  PairRadii(w, pair, radii);
}

}  // namespace

void TRadiusRun::SearchRadii(int32_t s, int32_t length, std::vector<double>& radii, bool paired) const {
  const int32_t lines = Settings.LineCount;
  radii.assign(static_cast<size_t>(lines), 0.0);
  if (Bend || ValidityFits) {
    for (int32_t k = 0; k < lines; ++k) {
      if (LineTakesPart(s, k)) radii[k] = SearchRadius(k, SearchWindow(s, k, length));
    }
    return;
  }
  // Every line has the window of line 0; fewer than three samples give no circle.
  const TFitWindow window = SearchWindow(s, 0, length);
  if (window.Count < 3) return;
  const TWindowAbscissae w = CenterAbscissae(X.data() + window.Start, window.Count, spreadX_.data());
  // The lines in groups of four pairs, then by pairs, then one by one.
  constexpr int kGroupPairs = 4;
  const double* z[2 * kGroupPairs];
  __m128d means[kGroupPairs];
  int32_t k = 0;
  while (paired && k + 1 < lines) {
    const int pairs = k + 2 * kGroupPairs <= lines ? kGroupPairs : 1;
    for (int j = 0; j < 2 * pairs; ++j) z[j] = CutLines[k + j].Heights + window.Start;
    if (pairs == kGroupPairs) {
      FourPairMeans(z, window.Count, means);
    } else {
      means[0] = PairMean(z, window.Count);
    }
    for (int p = 0; p < pairs; ++p) OnePairRadii(w, z + 2 * p, means + p, &radii[k + 2 * p]);
    k += 2 * pairs;
  }
  for (; k < lines; ++k) radii[k] = LineRadius(w, CutLines[k].Heights + window.Start);
}
