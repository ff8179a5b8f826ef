#include "steps/geometry/class_cleanup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#if !defined(__SSE2__)
#error "the class clean-up needs SSE2"
#endif
#include <emmintrin.h>

#include "base/debug_check.h"
#include "base/error.h"
#include "base/error_codes.h"
#include "engine/module.h"
#include "imaging/image_args.h"
#include "imaging/raw_block.h"
#include "imaging/roi.h"
#include "imaging/row_blocks.h"
#include "imaging/set_value.h"
#include "steps/geometry/column_runs.h"
#include "steps/geometry/surface_classes.h"

namespace {

// Both builds target x86-64, where SSE2 belongs to the base instruction set. Rows
// and run lengths fit 16 bits (an image has at most 32767 rows), so eight columns
// go through one vector. Every row is copied into a buffer padded to whole vectors;
// the padding lanes compute what nobody reads.
constexpr int32_t kLanes = 8;

// The last row of a column without a run.
constexpr int32_t kNoLastRow = -1;

__m128i Load(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(int16_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
// Lanes of a where mask is set, of b elsewhere.
__m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// Rows of int16 state of the padded width, 16-byte aligned, zero at the start.
struct alignas(16) TLanes {
  int16_t Lane[kLanes];
};
class TStateRows {
 public:
  TStateRows(int32_t rows, int32_t width) : width_(width), block_(NewBlock<TLanes>(int64_t{rows} * width / kLanes)) {
    std::memset(static_cast<void*>(block_.get()), 0, static_cast<size_t>(rows) * width * sizeof(int16_t));
  }
  int16_t* Row(int32_t k) { return block_[static_cast<ptrdiff_t>(k) * width_ / kLanes].Lane; }

 private:
  int32_t width_;
  std::unique_ptr<TLanes[]> block_;
};

// The longest run of one class in every column (length 0: none), its last row and
// the short-run bound; read and written one column at a time where a run ends.
struct TClassRuns {
  explicit TClassRuns(int16_t digit, int32_t width)
      : Digit(digit), Length(NewBlock<int32_t>(width)), Last(NewBlock<int32_t>(width)) {
    std::fill_n(Length.get(), width, 0);
    std::fill_n(Last.get(), width, kNoLastRow);
  }
  bool Has(int32_t x) const { return Length[x] > 0; }
  int32_t First(int32_t x) const { return Last[x] - Length[x] + 1; }
  int32_t Bound(int32_t x) const { return Length[x] / 2 / 8; }

  int16_t Digit;
  std::unique_ptr<int32_t[]> Length, Last;
};

// The rows at which the digit band that a column allows changes: the first row of a
// class's longest run (digits above the class's are refused from there on) and the
// row after its last (digits below it are allowed again).
struct TBandChange {
  int32_t Row, Column;
  bool operator<(const TBandChange& other) const { return Row != other.Row ? Row < other.Row : Column < other.Column; }
};

// The two sweeps. Per pixel they do the same few vector operations whatever the
// number of classes (beyond one comparison per class that tells class pixels); the
// per-class work happens where a run of class pixels ends, which is rare.
class TClassSweeps {
 public:
  TClassSweeps(TImBuf& classes, std::span<const int16_t> classDigits, int16_t noSurface, TValidField& members)
      : classes_(classes),
        members_(members),
        noSurface_(noSurface),
        width_(classes.SizeX),
        padded_((classes.SizeX + kLanes - 1) / kLanes * kLanes),
        state_(kStateRows, padded_) {
    // Two classes of one digit are one class: the same pixels, runs and order.
    for (const int16_t digit : classDigits) {
      if (!FindClass(digit)) runs_.emplace_back(digit, width_);
    }
    // Callers pass the classes of the surface slots.
    if (runs_.size() > std::size(classDigits_)) Fail(ErrorCode::Internal);
    for (size_t k = 0; k < runs_.size(); ++k) classDigits_[k] = _mm_set1_epi16(runs_[k].Digit);
    run_ = state_.Row(0);
    classAbove_ = state_.Row(1);
    rows_[0] = state_.Row(2);
    rows_[1] = state_.Row(3);
    out_ = state_.Row(4);
    outBytes_ = reinterpret_cast<uint8_t*>(state_.Row(5));
    low_ = state_.Row(6);
    high_ = state_.Row(7);
  }

  // First sweep: every class's longest run down each column (the topmost of equal
  // ones), taken where a run ends; members := the class pixels (bytes 0xFF).
  void FindLongestRuns() {
    const __m128i one = _mm_set1_epi16(1);
    for (int32_t y = 0; y < classes_.SizeY; ++y) {
      const int16_t* row = LoadRow(y);
      const int16_t* above = rows_[(y + 1) & 1];  // row 0: run and class state are 0
      for (int32_t x = 0; x < padded_; x += kLanes) {
        const __m128i v = Load(row + x);
        const __m128i same = _mm_cmpeq_epi16(v, Load(above + x));
        const __m128i runAbove = Load(run_ + x);
        Store(run_ + x, _mm_add_epi16(_mm_and_si128(same, runAbove), one));
        const __m128i isClass = ClassPixels(v);
        const __m128i wasClass = Load(classAbove_ + x);
        Store(classAbove_ + x, isClass);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(outBytes_ + x), _mm_packs_epi16(isClass, isClass));
        const int ended = _mm_movemask_epi8(_mm_andnot_si128(same, wasClass));
        if (ended != 0) TakeEndedRuns(ended, runAbove, above, x, y);
      }
      std::memcpy(members_.Data + PixelIndex(width_, 0, y), outBytes_, static_cast<size_t>(width_));
    }
    const int32_t last = classes_.SizeY - 1;
    for (int32_t x = 0; x < width_; ++x) {
      if (classAbove_[x] != 0) TakeRun(*FindClass(rows_[last & 1][x]), x, run_[x], last);
    }
  }

  // Second sweep: a class pixel stays a member when its digit lies in the band its
  // column allows at its row and its run is longer than its class's bound; a run's
  // length is known where it ends, so a short run is cleared upwards from there.
  void WriteMembers() {
    std::fill_n(run_, padded_, int16_t{0});
    std::fill_n(classAbove_, padded_, int16_t{0});
    const std::vector<TBandChange> changes = BandChanges();
    auto change = changes.begin();
    for (int32_t x = 0; x < width_; ++x) SetBand(x, 0);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i noSurface = _mm_set1_epi16(noSurface_);
    for (int32_t y = 0; y < classes_.SizeY; ++y) {
      for (; change != changes.end() && change->Row == y; ++change) SetBand(change->Column, y);
      const int16_t* row = LoadRow(y);
      const int16_t* above = rows_[(y + 1) & 1];
      const uint8_t* classBytes = members_.Data + PixelIndex(width_, 0, y);
      std::memcpy(outBytes_, classBytes, static_cast<size_t>(width_));
      for (int32_t x = 0; x < padded_; x += kLanes) {
        const __m128i v = Load(row + x);
        const __m128i same = _mm_cmpeq_epi16(v, Load(above + x));
        const __m128i runAbove = Load(run_ + x);
        Store(run_ + x, _mm_add_epi16(_mm_and_si128(same, runAbove), one));
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(outBytes_ + x));
        const __m128i isClass = _mm_unpacklo_epi8(bytes, bytes);
        const __m128i wasClass = Load(classAbove_ + x);
        Store(classAbove_ + x, isClass);
        const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(Load(low_ + x), v), _mm_cmpgt_epi16(v, Load(high_ + x)));
        const __m128i member = _mm_andnot_si128(outside, isClass);
        Store(out_ + x, Select(member, v, noSurface));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(outBytes_ + x), _mm_and_si128(_mm_packs_epi16(member, member), _mm_set1_epi8(1)));
        const int ended = _mm_movemask_epi8(_mm_andnot_si128(same, wasClass));
        if (ended != 0) ClearEndedRuns(ended, runAbove, above, x, y);
      }
      std::memcpy(classes_.Data + PixelIndex(width_, 0, y), out_, static_cast<size_t>(width_) * sizeof(int16_t));
      std::memcpy(members_.Data + PixelIndex(width_, 0, y), outBytes_, static_cast<size_t>(width_));
    }
    const int32_t last = classes_.SizeY - 1;
    for (int32_t x = 0; x < width_; ++x) {
      if (classAbove_[x] != 0) ClearIfShort(*FindClass(rows_[last & 1][x]), x, run_[x], last + 1);
    }
  }

 private:
  static constexpr int32_t kStateRows = 8;

  TClassRuns* FindClass(int16_t digit) {
    for (TClassRuns& c : runs_) {
      if (c.Digit == digit) return &c;
    }
    return nullptr;
  }

  // Lanes of the class pixels among eight digits.
  __m128i ClassPixels(__m128i v) const {
    __m128i found = _mm_setzero_si128();
    for (size_t k = 0; k < runs_.size(); ++k) found = _mm_or_si128(found, _mm_cmpeq_epi16(v, classDigits_[k]));
    return found;
  }

  // Row y's digits into the padded buffer of its parity (the previous row stays in
  // the other one).
  const int16_t* LoadRow(int32_t y) {
    int16_t* buffer = rows_[y & 1];
    std::memcpy(buffer, classes_.Data + PixelIndex(width_, 0, y), static_cast<size_t>(width_) * sizeof(int16_t));
    for (int32_t x = width_; x < padded_; ++x) buffer[x] = noSurface_;
    return buffer;
  }

  // A run of `length` pixels of c ends at row last of column x.
  static void TakeRun(TClassRuns& c, int32_t x, int32_t length, int32_t last) {
    if (length > c.Length[x]) {
      c.Length[x] = length;
      c.Last[x] = last;
    }
  }

  // ended: the movemask of the lanes (columns x ...) where a run of class pixels
  // ended in row y - 1, runAbove their lengths.
  void TakeEndedRuns(int ended, __m128i runAbove, const int16_t* above, int32_t x, int32_t y) {
    alignas(16) int16_t lengths[kLanes];
    Store(lengths, runAbove);
    for (int32_t i = 0; i < kLanes && x + i < width_; ++i) {
      if ((ended >> (2 * i)) & 1) TakeRun(*FindClass(above[x + i]), x + i, lengths[i], y - 1);
    }
  }

  void ClearIfShort(const TClassRuns& c, int32_t x, int32_t length, int32_t end) {
    if (length > c.Bound(x)) return;
    for (int32_t y = end - length; y < end; ++y) {
      const ptrdiff_t k = PixelIndex(width_, x, y);
      classes_.Data[k] = noSurface_;
      members_.Data[k] = 0;
    }
  }

  void ClearEndedRuns(int ended, __m128i runAbove, const int16_t* above, int32_t x, int32_t y) {
    alignas(16) int16_t lengths[kLanes];
    Store(lengths, runAbove);
    for (int32_t i = 0; i < kLanes && x + i < width_; ++i) {
      if ((ended >> (2 * i)) & 1) ClearIfShort(*FindClass(above[x + i]), x + i, lengths[i], y);
    }
  }

  std::vector<TBandChange> BandChanges() const {
    std::vector<TBandChange> changes;
    for (const TClassRuns& c : runs_) {
      for (int32_t x = 0; x < width_; ++x) {
        if (!c.Has(x)) continue;
        if (c.First(x) > 0) changes.push_back({c.First(x), x});
        if (c.Last[x] + 1 < classes_.SizeY) changes.push_back({c.Last[x] + 1, x});
      }
    }
    std::sort(changes.begin(), changes.end());
    return changes;
  }

  // The band of digits column x allows at row y: none above the digit of a class
  // whose longest run starts at or above y, none below the digit of a class whose
  // longest run ends at or below y.
  void SetBand(int32_t x, int32_t y) {
    int16_t low = INT16_MIN, high = INT16_MAX;
    for (const TClassRuns& c : runs_) {
      if (!c.Has(x)) continue;
      if (y >= c.First(x)) high = std::min(high, c.Digit);
      if (y <= c.Last[x]) low = std::max(low, c.Digit);
    }
    low_[x] = low;
    high_[x] = high;
  }

  TImBuf& classes_;
  TValidField& members_;
  int16_t noSurface_;
  int32_t width_, padded_;
  TStateRows state_;
  std::vector<TClassRuns> runs_;
  __m128i classDigits_[SurfaceSlot::Count];  // the digits of runs_, one per lane
  int16_t* run_ = nullptr;        // the run of equal digits that ends in the row
  int16_t* classAbove_ = nullptr; // the class-pixel lanes of the row above
  int16_t* rows_[2] = {nullptr, nullptr};
  int16_t* out_ = nullptr;        // the row's digits and member bytes as written
  uint8_t* outBytes_ = nullptr;
  int16_t* low_ = nullptr;        // the band of digits each column allows
  int16_t* high_ = nullptr;
};

}  // namespace

void CleanUpClasses(TImBuf& classes, std::span<const int16_t> classDigits, int16_t noSurface, TValidField& members) {
  classes.CheckData();
  members.AllocLike(&classes, -1);  // every byte is written by the first sweep
  TClassSweeps sweeps(classes, classDigits, noSurface, members);
  sweeps.FindLongestRuns();
  CheckUserBreak();
  sweeps.WriteMembers();
  MarkDigitsWritten(classes);
}

void CleanUpClassesPlain(TImBuf& classes, std::span<const int16_t> classDigits, int16_t noSurface,
                         TValidField& members) {
  std::vector<TColumnRuns> runs;
  runs.reserve(classDigits.size());
  members.AllocLike(&classes, 0);
  TValidField own;
  for (const int16_t digit : classDigits) {
    MarkDigitRange(classes, digit, digit, own);
    runs.emplace_back(own);
    ClearShortRuns(own, runs.back());
    OrMask(members, own);
  }
  TRoi whole = TRoi::Full();
  ImBufSetValue(&classes, nullptr, &whole, &members, noSurface, true);
  for (size_t k = 0; k < classDigits.size(); ++k) {
    ForceClassOrder(classes, members, runs[k], classDigits[k], noSurface);
  }
}
