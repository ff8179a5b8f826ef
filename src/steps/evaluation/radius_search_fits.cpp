// The plain circle fits of the length searches, all cut lines of one window length
// at a time. Without bend correction and validity fits every cut line is fitted over
// the same window and all of its samples, so the abscissae, their mean and their
// sums are the same for every line: they are computed once per window, and only the
// height sums are built per line, two lines at a time in the two lanes of SSE2
// registers. Each lane runs the operations of TRadiusRun::FitCircle (centring on the
// window's mean point, then ProfileCircleFit's sums) in their order, so every radius
// has the bits of the plain form, which stays the reference.

#include <vector>

#include "imaging/circle_fits.h"
#include "steps/evaluation/radius_run.h"

#if !defined(__SSE2__)
#error "the search fits need SSE2"
#endif
#include <emmintrin.h>

namespace {

// The abscissa sums of a window: the same for every cut line.
struct TWindowAbscissae {
  const double* Centered = nullptr;  // x - mean x, one per sample of the window
  const double* Squared = nullptr;   // their squares
  int32_t Count = 0;
  double Sxx = 0;
  double Sx = 0;
  double Points = 0;
};

TWindowAbscissae CenterAbscissae(const double* x, int32_t count, double* centered, double* squared) {
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += x[i];
  const double mean = sum / count;
  TWindowAbscissae w{centered, squared, count};
  for (int32_t i = 0; i < count; ++i) {
    centered[i] = x[i] - mean;
    squared[i] = centered[i] * centered[i];
    w.Sxx += squared[i];
    w.Sx += centered[i];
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
    const double x = w.Centered[i];
    const double y = z[i] - mean;
    const double yy = y * y;
    const double rr = w.Squared[i] + yy;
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

// The radii of two cut lines, one in each lane. Hand-written: GCC keeps the loop
// above scalar (its sums are sequential), and the two lines share every abscissa.
void LinePairRadii(const TWindowAbscissae& w, const double* z0, const double* z1, double* radii) {
  __m128d sum = _mm_setzero_pd();
  for (int32_t i = 0; i < w.Count; ++i) sum = _mm_add_pd(sum, _mm_set_pd(z1[i], z0[i]));
  const __m128d mean = _mm_div_pd(sum, _mm_set1_pd(static_cast<double>(w.Count)));
  __m128d sxy = _mm_setzero_pd(), syy = sxy, sy = sxy, sxrr = sxy, syrr = sxy, srr = sxy;
  for (int32_t i = 0; i < w.Count; ++i) {
    const __m128d x = _mm_set1_pd(w.Centered[i]);
    const __m128d y = _mm_sub_pd(_mm_set_pd(z1[i], z0[i]), mean);
    const __m128d yy = _mm_mul_pd(y, y);
    const __m128d rr = _mm_add_pd(_mm_set1_pd(w.Squared[i]), yy);
    sxy = _mm_add_pd(sxy, _mm_mul_pd(x, y));
    syy = _mm_add_pd(syy, yy);
    sy = _mm_add_pd(sy, y);
    sxrr = _mm_add_pd(sxrr, _mm_mul_pd(x, rr));
    syrr = _mm_add_pd(syrr, _mm_mul_pd(y, rr));
    srr = _mm_add_pd(srr, rr);
  }
  alignas(16) double lanes[6][2];
  _mm_store_pd(lanes[0], sxy);
  _mm_store_pd(lanes[1], syy);
  _mm_store_pd(lanes[2], sy);
  _mm_store_pd(lanes[3], sxrr);
  _mm_store_pd(lanes[4], syrr);
  _mm_store_pd(lanes[5], srr);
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

}  // namespace

void TRadiusRun::SearchRadii(int32_t s, int32_t length, std::vector<double>& radii, bool paired) const {
  const int32_t lines = Settings.LineCount;
  radii.assign(static_cast<size_t>(lines), 0.0);
  if (Bend || ValidityFits) {
    for (int32_t k = 0; k < lines; ++k) {
      if (LineTakesPart(s, k)) radii[k] = FitCircle(k, SearchWindow(s, k, length)).Radius;
    }
    return;
  }
  // Every line has the window of line 0; fewer than three samples give no circle.
  const TFitWindow window = SearchWindow(s, 0, length);
  if (window.Count < 3) return;
  const TWindowAbscissae w =
      CenterAbscissae(X.data() + window.Start, window.Count, centeredX_.data(), centeredZ_.data());
  int32_t k = 0;
  for (; paired && k + 1 < lines; k += 2) {
    LinePairRadii(w, CutLines[k].Heights + window.Start, CutLines[k + 1].Heights + window.Start, &radii[k]);
  }
  for (; k < lines; ++k) radii[k] = LineRadius(w, CutLines[k].Heights + window.Start);
}
