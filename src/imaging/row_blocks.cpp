/*
 * Fills a row in blocks: 35 digits take two sixteens, then three singles.
 */
#include "imaging/row_blocks.h"

void FillDigits(int16_t* __restrict digits, int32_t count, int16_t value) {
  SARVELS_DCHECK(digits != nullptr || count == 0);
  ForEachInRow(count, [&](int32_t i) { digits[i] = value; });
}
