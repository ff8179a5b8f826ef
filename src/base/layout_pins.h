#pragma once
// Layout pins: static_assert on the offsets and sizes of the classes that cross the
// vrk_ interface, so that a change of layout fails the build instead of a host.
//
// Most of these classes have virtual operations and so are not standard-layout;
// offsetof on them is conditionally supported. GCC and Clang support it on the
// x86-64 ABIs of both builds but warn (-Winvalid-offsetof) in every translation unit
// that reads the pins, a host's included. The pins therefore stand between these two
// macros, which silence that one warning for the pins only: an offsetof anywhere
// else still warns.
//
//   SARVELS_LAYOUT_PINS_BEGIN
//   static_assert(offsetof(TErr, Code) == 8);
//   SARVELS_LAYOUT_PINS_END

#include <cstddef>

#define SARVELS_LAYOUT_PINS_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define SARVELS_LAYOUT_PINS_END _Pragma("GCC diagnostic pop")
