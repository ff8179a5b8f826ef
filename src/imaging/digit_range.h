#pragma once
// The smallest and largest digit of a block and the smallest digit above a floor:
// the passes behind the min/max cache of a height image. A height image of the
// benchmark size is copied a dozen times per calculation and each copy brings its
// source's cache up to date, so these run eight digits at a time (SSE2); the plain
// forms beside them are the reference the tests compare them with.

#include <cstdint>

// lo and hi := the smallest and largest of digits[0 .. count - 1]; count >= 1.
void DigitRange(const int16_t* digits, int32_t count, int16_t* lo, int16_t* hi);
void DigitRangePlain(const int16_t* digits, int32_t count, int16_t* lo, int16_t* hi);

// to[0 .. count - 1] := from[...] and lo, hi their range, in one pass over the digits
// (count >= 1; the blocks do not overlap): a copy that also brings a stale min/max
// cache up to date reads its source once.
void CopyDigitsWithRange(int16_t* to, const int16_t* from, int32_t count, int16_t* lo, int16_t* hi);

// The smallest of digits[0 .. count - 1] that is greater than floor; 32767 when none
// is (also for count 0).
int16_t SmallestDigitAbove(const int16_t* digits, int32_t count, int16_t floor);
int16_t SmallestDigitAbovePlain(const int16_t* digits, int32_t count, int16_t floor);
