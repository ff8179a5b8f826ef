#pragma once
// The per-cut-line rating words: one 64-bit word per cut line in each of the lines
// Rate_Rate (the evaluations' own decision that a cut line counts for a criterion),
// Rate_UserRateIn and Rate_UserRateOut (the host's include and exclude overrides).
// Bit n-1 of a word stands for rating criterion n, 1 to 64.

#include <cstdint>

inline constexpr int32_t kRatingCriterionCount = 64;

// Bits of the mode of IsLineRated.
namespace RatedMode {
inline constexpr int32_t Own = 1;            // the evaluation's decision (Rate_Rate)
inline constexpr int32_t UserOverrides = 2;  // the host's include, less its exclude
}  // namespace RatedMode

// Sets or clears criterion n of one cut line in Rate_Rate. -101 for n outside 1 to
// 64, -123 for a cut line outside Rate_Rate.
void SetRatingCriterion(int32_t cutLine, int32_t n, bool on);
// Clears criterion n in every word of the three rating lines; -101 for n outside 1
// to 64.
void ClearRatingCriterion(int32_t n);
// Whether a cut line counts for criterion n: r = (mode has Own) and the Rate_Rate
// bit; with UserOverrides (the include bit or r) and not the exclude bit, else r.
// -101 for n outside 1 to 64, -123 for a cut line outside Rate_Rate. A user word
// that a shortened user line lacks counts as 0.
bool IsLineRated(int32_t cutLine, int32_t n, int32_t mode);
