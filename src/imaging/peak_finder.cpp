#include "imaging/peak_finder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "imaging/failure_frames.h"

namespace {

constexpr int32_t kMinSamples = 5;

using Indices = std::vector<int32_t>;

// The walk over the profile: which slope it is on, and what each comparison of a
// sample with the next one does.
enum class Slope { Rising, TopPlateau, Falling, BottomPlateau };
enum class Mark { None, PlateauStart, MaximumHere, MaximumAtMidpoint, ValleyHere, ValleyAtMidpoint };
struct TTransition {
  Mark mark;
  Slope next;
};
// Rows by Slope; columns: q[l] > q[l + 1], q[l] = q[l + 1], otherwise (q[l] < q[l + 1]).
constexpr TTransition kTransitions[4][3] = {
    {{Mark::MaximumHere, Slope::Falling}, {Mark::PlateauStart, Slope::TopPlateau}, {Mark::None, Slope::Rising}},
    {{Mark::MaximumAtMidpoint, Slope::Falling}, {Mark::None, Slope::TopPlateau}, {Mark::None, Slope::Rising}},
    {{Mark::None, Slope::Falling}, {Mark::PlateauStart, Slope::BottomPlateau}, {Mark::ValleyHere, Slope::Rising}},
    {{Mark::None, Slope::Falling}, {Mark::None, Slope::BottomPlateau}, {Mark::ValleyAtMidpoint, Slope::Rising}},
};

int Comparison(double a, double b) { return a > b ? 0 : (a == b ? 1 : 2); }

struct TExtrema {
  Indices maxima;
  Indices valleys;
};

TExtrema ReserveExtrema(int32_t n) {
  TExtrema e;
  try {
    // Maxima and valleys alternate at increasing indices.
    e.maxima.reserve(static_cast<size_t>(n / 2 + 1));
    e.valleys.reserve(static_cast<size_t>(n / 2 + 2));
  } catch (const std::bad_alloc&) {
    Fail(ErrorCode::OutOfMemory);
  }
  return e;
}

// The maxima and the valleys V0, M0, V1, ..., M(k - 1), Vk of q[0 ... n - 1]; no
// maxima when the profile has no peak.
TExtrema FindExtrema(const double* q, int32_t n) {
  TExtrema e = ReserveExtrema(n);
  // The descent from the first sample; the valley before the first maximum is the
  // first index of its lowest value.
  int32_t l = 1, lowest = 0;
  for (; l < n - 1 && q[l] <= q[l - 1]; ++l) {
    if (q[l] < q[lowest]) lowest = l;
  }
  if (l >= n - 2) return e;
  e.valleys.push_back(lowest);

  Slope slope = Slope::Rising;
  int32_t plateauStart = 0;
  for (; l <= n - 2; ++l) {
    const TTransition t = kTransitions[static_cast<int>(slope)][Comparison(q[l], q[l + 1])];
    switch (t.mark) {
      case Mark::None: break;
      case Mark::PlateauStart: plateauStart = l; break;
      case Mark::MaximumHere: e.maxima.push_back(l); break;
      case Mark::MaximumAtMidpoint: e.maxima.push_back((plateauStart + l) / 2); break;
      case Mark::ValleyHere: e.valleys.push_back(l); break;
      case Mark::ValleyAtMidpoint: e.valleys.push_back((plateauStart + l) / 2); break;
    }
    slope = t.next;
  }
  if (e.maxima.empty()) return e;
  // A profile that ends falling closes with a valley at its last sample.
  if (e.valleys.size() <= e.maxima.size()) e.valleys.push_back(n - 1);
  return e;
}

// Maximum k stands less than threshold above a neighbouring valley and is not higher
// than the maximum beyond that valley. A maximum beyond that no longer exists does
// not count, so a last remaining maximum is kept.
bool IsPruned(const double* q, const TExtrema& e, size_t k, double threshold) {
  const double top = q[e.maxima[k]];
  const bool lowOnLeft = std::fabs(top - q[e.valleys[k]]) < threshold;
  const bool lowOnRight = std::fabs(top - q[e.valleys[k + 1]]) < threshold;
  const bool notAboveLeft = k > 0 && top <= q[e.maxima[k - 1]];
  const bool notAboveRight = k + 1 < e.maxima.size() && top <= q[e.maxima[k + 1]];
  return (lowOnLeft && notAboveLeft) || (lowOnRight && notAboveRight);
}

// Passes over the maxima until one removes nothing. A pruned maximum takes the
// higher of its two valleys with it, so maxima and valleys keep alternating, and the
// maximum that moves into its place is examined next.
void Prune(const double* q, TExtrema& e, double threshold) {
  for (bool removed = true; removed;) {
    removed = false;
    for (size_t k = 0; k < e.maxima.size();) {
      if (!IsPruned(q, e, k, threshold)) {
        ++k;
        continue;
      }
      const size_t higherValley = q[e.valleys[k]] <= q[e.valleys[k + 1]] ? k + 1 : k;
      e.maxima.erase(e.maxima.begin() + static_cast<ptrdiff_t>(k));
      e.valleys.erase(e.valleys.begin() + static_cast<ptrdiff_t>(higherValley));
      removed = true;
    }
  }
}

// A lone maximum is dropped when it stands less than threshold above either valley.
bool IsLoneMaximumLow(const double* q, const TExtrema& e, double threshold) {
  const double top = q[e.maxima[0]];
  return std::fabs(top - q[e.valleys[0]]) < threshold || std::fabs(top - q[e.valleys[1]]) < threshold;
}

void Store(const Indices& indices, TIntAr* array) {
  array->SetSize(static_cast<int>(indices.size()));
  if (!indices.empty()) std::memcpy(array->GetData(), indices.data(), indices.size() * sizeof(int32_t));
}

}  // namespace

void ProfileFindPeaks(TdLBuffer* line, TIntAr* maxima, TIntAr* minima, double threshold) {
  RunRegressionFunction([&] {
    if (line == nullptr) Fail(ErrorCode::InvalidArgument);
    line->CheckMinCount(kMinSamples, false);
    if (maxima == nullptr) Fail(ErrorCode::InvalidArgument);
    maxima->Clear();
    if (minima != nullptr) minima->Clear();

    const double* q = element_block::Checked(line->GetData(), line->Count);
    TExtrema e = FindExtrema(q, line->Count);
    if (e.maxima.empty()) return;
    // Without a threshold, or with one maximum, only the maxima are reported.
    if (threshold <= 0 || e.maxima.size() == 1) {
      if (threshold > 0 && IsLoneMaximumLow(q, e, threshold)) e.maxima.clear();
      Store(e.maxima, maxima);
      return;
    }
    Prune(q, e, threshold);
    Store(e.maxima, maxima);
    if (minima != nullptr) Store(e.valleys, minima);
  });
}
