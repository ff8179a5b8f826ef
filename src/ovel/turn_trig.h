#pragma once
// Cosine and sine of a fraction k / m of a full turn (m a power of two), from plain
// IEEE operations only, so the twiddle factors of a transform are the same bits on
// every target whatever its run-time library.

#include <cstdint>

struct TTurnCosSin {
  double cos;
  double sin;
};

// cos and sin of 2 pi k / m, for 0 <= k < m and m a power of two from 4 on; exact
// at the quarter turns.
TTurnCosSin CosSinOfTurn(uint64_t k, uint64_t m);
