#pragma once
// The library's one exception class. A failure is told by its negative code alone;
// the other fields travel unchanged through every rethrow. Hosts of the vrk_
// interface catch this class by reference, so its fields and its one virtual
// operation (the destructor) are binary interface.

#include <cstddef>
#include <cstdint>

#include "base/layout_pins.h"

class TErr {
 public:
  explicit TErr(int32_t code = 0) : Code(code) {}
  TErr(const TErr&) = default;
  TErr& operator=(const TErr&) = default;
  virtual ~TErr() = default;

  bool IsError() const { return Code < 0; }

  int32_t Code = 0;
  int32_t Module = 0;    // module that passed the error on; 0 when raised
  int32_t Location = 0;  // never filled by this library
  int32_t Info = 0;      // never filled by this library
  bool Flag1 = false;
  bool Flag2 = false;
};

SARVELS_LAYOUT_PINS_BEGIN
static_assert(offsetof(TErr, Code) == 8);
static_assert(offsetof(TErr, Module) == 12);
static_assert(offsetof(TErr, Location) == 16);
static_assert(offsetof(TErr, Info) == 20);
static_assert(offsetof(TErr, Flag1) == 24);
static_assert(offsetof(TErr, Flag2) == 25);
static_assert(sizeof(TErr) == 32);
SARVELS_LAYOUT_PINS_END

// Raises a TErr with the code alone (module, location, info 0, flags false).
[[noreturn]] inline void Fail(int32_t code) { throw TErr(code); }
