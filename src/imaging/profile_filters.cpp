#include "imaging/profile_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/error.h"
#include "base/debug_check.h"
#include "base/error_codes.h"
#include "base/profile_line.h"
#include "imaging/raw_block.h"
#include "ovel/ovel.h"

#if !defined(__SSE2__)
#error "the mean smoothing needs SSE2"
#endif
#include <emmintrin.h>

namespace {

// ---- moving average ------------------------------------------------------------

// The samples of the window are kept here, because the line is overwritten behind
// the window; one slot more than the widest window, so that the entering sample never
// takes the slot of the one that leaves in the same step.
constexpr int kRingSize = 256;

// ---- median and mean -----------------------------------------------------------

constexpr int kMedianPasses = 15;
constexpr int kMeanPasses = 2;

double MedianOfThree(double a, double b, double c) {
  if (a > b) std::swap(a, b);
  return std::max(a, std::min(b, c));
}

// Both passes keep two end samples on each side: the callers pass at least five.
void MedianPass(const double* z, double* t, int n) {
  SARVELS_DCHECK(n >= 5);
  t[0] = z[0];
  t[1] = z[1];
  for (int i = 2; i <= n - 3; ++i) t[i] = MedianOfThree(z[i - 2], MedianOfThree(z[i - 1], z[i], z[i + 1]), z[i + 2]);
  t[n - 2] = z[n - 2];
  t[n - 1] = z[n - 1];
}

void MeanPass(const double* z, double* t, int n) {
  SARVELS_DCHECK(n >= 5);
  t[0] = (z[0] + z[1] + z[2]) / 3;
  t[1] = (z[0] + z[1] + z[2] + z[3]) * 0.25;
  double sum = z[0] + z[1] + z[2] + z[3] + z[4];
  for (int i = 2; i <= n - 3; ++i) {
    if (i > 2) {  // the window moves on by one: z[i + 2] enters, z[i - 3] leaves
      sum += z[i + 2];
      sum -= z[i - 3];
    }
    t[i] = sum / 5;
  }
  t[n - 2] = (z[n - 4] + z[n - 3] + z[n - 2] + z[n - 1]) * 0.25;
  t[n - 1] = (z[n - 3] + z[n - 2] + z[n - 1]) / 3;
}

// Runs `passes` passes of pass(z, t, n), which writes the filtered profile into t,
// each followed by z = t.
template <class Pass>
void RepeatPasses(double* z, int n, int passes, Pass pass) {
  if (z == nullptr) Fail(ErrorCode::NullPointer);
  if (n <= 4) return;
  const std::unique_ptr<double[]> t(NewBlock<double>(n));
  for (int k = 0; k < passes; ++k) {
    pass(z, t.get(), n);
    std::copy(t.get(), t.get() + n, z);
  }
}

// ---- frequency split -----------------------------------------------------------

constexpr int kMaxFilterSamples = 32000;
constexpr int kMaxTransformLength = 32768;

// Continues z[pad .. pad + n - 1] by `pad` samples at each end along the slope of its
// two end samples, each by adding the slope once more to the sample before.
void ExtendAlongEndSlopes(double* b, int pad, int n) {
  SARVELS_DCHECK(n >= 2 && pad >= 0);
  const int first = pad, last = pad + n - 1;
  const double down = b[first] - b[first + 1];
  double v = b[first];
  for (int k = 1; k <= pad; ++k) {
    v += down;
    b[first - k] = v;
  }
  const double up = b[last] - b[last - 1];
  v = b[last];
  for (int k = 1; k <= pad; ++k) {
    v += up;
    b[last + k] = v;
  }
}

void Transform(double* re, double* im, const TFourierTables& tables, int m, bool forward) {
  if (!Ovel_FastFourierTrafo(re, im, tables.Cosines(forward), tables.Sines(forward), m)) Fail(ErrorCode::Internal);
}

// Multiplies the spectrum by the short-wave weight w(k) = 1 - 1 / (k^2 a + 1),
// a = 3 / c^2: 0 for the mean, rising toward 1 above the cut-off c. The weight of
// index k is applied to index k and to index m - 1 - k.
void WeighShortWaves(double* re, double* im, int m, double c) {
  SARVELS_DCHECK(m >= 4 && (m & (m - 1)) == 0 && c > 0);
  const double a = 3 / (c * c);
  for (int k = 0; k < m / 2; ++k) {
    const double kk = static_cast<double>(k) * k;
    const double w = 1 - 1 / (kk * a + 1);
    const int partner = m - 1 - k;
    re[k] *= w;
    im[k] *= w;
    re[partner] *= w;
    im[partner] *= w;
  }
}

// ---- disk envelope -------------------------------------------------------------

constexpr int kMinDiskSamples = 4;
constexpr int kMaxDiskSamples = 32000;
constexpr double kMinDiskStep = 1e-20;
constexpr double kMinDiskRadius = 1e-6;

// The disk of radius r over sample i, seen with the profile multiplied by side (+1:
// resting on it from above; -1: pressed against it from below). Every sample j closer
// than r along x lifts the disk to side z[j] + sqrt(r^2 - d^2); the result is the
// disk's point nearest to the profile, back in the profile's own sign.
double DiskEnvelopeAt(const double* z, int n, int i, double step, double r, double side) {
  SARVELS_DCHECK(i >= 0 && i < n && step > 0 && r > 0);
  const double rr = r * r;
  double reach = side * z[i] + std::sqrt(rr);
  for (const int direction : {1, -1}) {
    double d = step;
    for (int j = i + direction; j >= 0 && j < n && d < r; j += direction, d += step)
      reach = std::max(reach, side * z[j] + std::sqrt(rr - d * d));
  }
  return side * (reach - r);
}

}  // namespace

void ProfileMeanFilter(TdLBuffer* line, int window) {
  if (line == nullptr) Fail(ErrorCode::NullPointer);
  if (line->Count <= 0 || line->GetData() == nullptr) Fail(ErrorCode::InvalidArgument);
  if (window < 3 || window >= kRingSize) Fail(ErrorCode::InvalidArgument);
  const int width = window | 1, half = window / 2;
  // The ring holds the whole window and the sample that enters as one leaves.
  SARVELS_DCHECK(width < kRingSize);
  const int n = line->Count;
  double* z = line->GetData();
  std::array<double, kRingSize> ring;
  double sum = 0;
  int count = 0;
  for (int i = -half; i < n; ++i) {
    const int entering = i + half;
    if (entering <= n - 1) {
      ring[entering % kRingSize] = z[entering];
      sum += z[entering];
      if (++count > width) {
        sum -= ring[(entering - width) % kRingSize];
        count = width;
      }
    }
    if (i >= 0) z[i] = sum / count;
  }
}

void ProfileMedianSmooth(double* z, int n) { RepeatPasses(z, n, kMedianPasses, MedianPass); }

// The two passes of MeanPass run in one loop, the second kLag samples behind the
// first. Each pass is a chain of dependent additions and a division per sample; the
// divider, not the additions, limits a pass run alone. Side by side, the two chains
// overlap and both quotients of a step come from one SSE2 division (the lag keeps
// the second pass from waiting for a quotient of the first). Every value comes from
// the same operations in the same order as in ProfileMeanSmoothPlain, where the
// passes run one after the other; short profiles take that path.
void ProfileMeanSmooth(double* z, int n) {
  static_assert(kMeanPasses == 2);
  constexpr int kLag = 8;
  constexpr int kShortest = 2 * kLag + 8;  // prologue, lag and both ends fit
  if (z == nullptr) Fail(ErrorCode::NullPointer);
  if (n < kShortest) {
    ProfileMeanSmoothPlain(z, n);
    return;
  }
  const std::unique_ptr<double[]> once(NewBlock<double>(n)), twice(NewBlock<double>(n));
  const double* a = z;
  double* t = once.get();
  double* u = twice.get();
  // The first pass alone up to sample kLag + 2.
  t[0] = (a[0] + a[1] + a[2]) / 3;
  t[1] = (a[0] + a[1] + a[2] + a[3]) * 0.25;
  double first = a[0] + a[1] + a[2] + a[3] + a[4];
  t[2] = first / 5;
  for (int i = 3; i <= kLag + 2; ++i) {
    first += a[i + 2];
    first -= a[i - 3];
    t[i] = first / 5;
  }
  // The second pass's start.
  u[0] = (t[0] + t[1] + t[2]) / 3;
  u[1] = (t[0] + t[1] + t[2] + t[3]) * 0.25;
  double second = t[0] + t[1] + t[2] + t[3] + t[4];
  u[2] = second / 5;
  // Both passes: sample i of the first, q = i - kLag of the second.
  const __m128d five = _mm_set1_pd(5);
  for (int i = kLag + 3; i <= n - 3; ++i) {
    const int q = i - kLag;
    first += a[i + 2];
    first -= a[i - 3];
    second += t[q + 2];
    second -= t[q - 3];
    const __m128d quotients = _mm_div_pd(_mm_set_pd(second, first), five);
    t[i] = _mm_cvtsd_f64(quotients);
    u[q] = _mm_cvtsd_f64(_mm_unpackhi_pd(quotients, quotients));
  }
  t[n - 2] = (a[n - 4] + a[n - 3] + a[n - 2] + a[n - 1]) * 0.25;
  t[n - 1] = (a[n - 3] + a[n - 2] + a[n - 1]) / 3;
  // The second pass's rest.
  for (int q = n - 2 - kLag; q <= n - 3; ++q) {
    second += t[q + 2];
    second -= t[q - 3];
    u[q] = second / 5;
  }
  u[n - 2] = (t[n - 4] + t[n - 3] + t[n - 2] + t[n - 1]) * 0.25;
  u[n - 1] = (t[n - 3] + t[n - 2] + t[n - 1]) / 3;
  std::copy(u, u + n, z);
}

void ProfileMeanSmoothPlain(double* z, int n) { RepeatPasses(z, n, kMeanPasses, MeanPass); }

void TFourierTables::Prepare(int m) {
  if (m == m_) return;
  m_ = 0;
  for (const bool forward : {true, false}) {
    TDirection& tables = forward ? forward_ : inverse_;
    tables.Cosines.reset(NewBlock<double>(m / 2));
    tables.Sines.reset(NewBlock<double>(m / 2));
    if (!Ovel_CreateSinusCosinusTable(tables.Cosines.get(), tables.Sines.get(), m, forward)) Fail(ErrorCode::Internal);
  }
  m_ = m;
}

void ProfileFFTFilter(double* z, int n, int cutoff, bool highPass) {
  TFourierTables tables;
  ProfileFFTFilter(z, n, cutoff, highPass, tables);
}

void ProfileFFTFilter(double* z, int n, int cutoff, bool highPass, TFourierTables& tables) {
  if (z == nullptr) Fail(ErrorCode::NullPointer);
  if (n < 4 || n > kMaxFilterSamples) Fail(ErrorCode::UnusableValue);
  // The padded profile must fit into the longest transform.
  if (cutoff < 1 || n + 8 * int64_t{cutoff} > kMaxTransformLength) Fail(ErrorCode::UnusableValue);
  const int pad = 4 * cutoff, length = n + 8 * cutoff;
  int m = 4;
  while (m < length && m < kMaxTransformLength) m *= 2;
  SARVELS_DCHECK(m >= length);  // the padded profile and its mirror fit the transform

  const std::unique_ptr<double[]> re(NewBlock<double>(m)), im(NewBlock<double>(m));
  tables.Prepare(m);
  // The padded profile, continued up to m by its mirror image.
  std::copy(z, z + n, re.get() + pad);
  ExtendAlongEndSlopes(re.get(), pad, n);
  for (int k = 0; k < m - length; ++k) re[length + k] = re[length - 1 - k];
  std::fill(im.get(), im.get() + m, 0.0);

  Transform(re.get(), im.get(), tables, m, true);
  WeighShortWaves(re.get(), im.get(), m, static_cast<double>(cutoff) * m / length);
  Transform(re.get(), im.get(), tables, m, false);

  const double scale = 1.0 / m;
  for (int i = 0; i < n; ++i) {
    const double shortWave = re[pad + i] * scale;
    z[i] = highPass ? shortWave : z[i] - shortWave;
  }
}

void ProfileDiskFilter(double step, double* z, const char* valid, int n, double radius, double fill) {
  if (z == nullptr || valid == nullptr) Fail(ErrorCode::NullPointer);
  if (step < kMinDiskStep) Fail(ErrorCode::UnusableValue);
  if (n < kMinDiskSamples || n > kMaxDiskSamples) Fail(ErrorCode::UnusableValue);
  if (radius > -kMinDiskRadius && radius < kMinDiskRadius) Fail(ErrorCode::UnusableValue);
  const std::unique_ptr<double[]> out(NewBlock<double>(n));
  const double r = std::fabs(radius);
  const double side = radius > 0 ? 1.0 : -1.0;
  for (int i = 0; i < n; ++i) out[i] = valid[i] == 0 ? fill : DiskEnvelopeAt(z, n, i, step, r, side);
  std::copy(out.get(), out.get() + n, z);
}
