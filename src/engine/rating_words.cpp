/*
 * Edits and reads single criterion bits in the 64-bit words that the rating lines hold per cut
 * line. CriterionBit turns a criterion number into a mask and rejects bad numbers before any line
 * is touched. Setting writes the evaluations' own line, clearing covers the user lines as well,
 * and the query combines all three.
 */
#include "engine/rating_words.h"

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"

namespace {

constexpr int32_t kRatingLines[] = {VRK_LID_Rate_Rate, VRK_LID_Rate_UserRateIn, VRK_LID_Rate_UserRateOut};

uint64_t CriterionBit(int32_t n) {
  if (n < 1 || n > kRatingCriterionCount) Fail(ErrorCode::IndexOutOfRange);
  // Unsigned, because criterion 64 uses the top bit; the range test above keeps the shift within 0
  // to 63.
  return uint64_t{1} << (n - 1);
}

TInt64Ar& RatingWords(int32_t line) { return GetLineAs<TInt64Ar>(line, 0); }

bool HasBit(int64_t word, uint64_t bit) { return (static_cast<uint64_t>(word) & bit) != 0; }

// The engine sizes the three lines together, but a host can resize a user line
// through its pointer; a word the line lacks holds no override.
int64_t UserWord(int32_t line, int32_t cutLine) {
  const TInt64Ar& words = RatingWords(line);
  return words.IsIndexOk(cutLine) ? words.GetData()[cutLine] : 0;
}

}  // namespace

void SetRatingCriterion(int32_t cutLine, int32_t n, bool on) {
  const uint64_t bit = CriterionBit(n);
  TInt64Ar& rate = RatingWords(VRK_LID_Rate_Rate);
  const uint64_t word = static_cast<uint64_t>(rate.Get(cutLine));
  rate.Set(cutLine, static_cast<int64_t>(on ? word | bit : word & ~bit));
}

void ClearRatingCriterion(int32_t n) {
  const int64_t keep = static_cast<int64_t>(~CriterionBit(n));
  for (int32_t line : kRatingLines) {
    TInt64Ar& words = RatingWords(line);
    // Each line is walked to its own Count, since their lengths can differ.
    for (int32_t i = 0; i < words.Count; ++i) words.GetData()[i] &= keep;
  }
}

bool IsLineRated(int32_t cutLine, int32_t n, int32_t mode) {
  const uint64_t bit = CriterionBit(n);
  // Read in every mode, so a cut line outside Rate_Rate fails even when the mode lacks Own.
  const bool own = HasBit(RatingWords(VRK_LID_Rate_Rate).Get(cutLine), bit);
  const bool rated = (mode & RatedMode::Own) != 0 && own;
  if ((mode & RatedMode::UserOverrides) == 0) return rated;
  const bool include = HasBit(UserWord(VRK_LID_Rate_UserRateIn, cutLine), bit);
  const bool exclude = HasBit(UserWord(VRK_LID_Rate_UserRateOut, cutLine), bit);
  // Exclude beats both other bits: with mode 3, own and exclude set give false.
  return (include || rated) && !exclude;
}
