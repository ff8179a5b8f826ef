#pragma once
// The code of the TErr a body throws; 0 when it returns normally.

#include <cstdint>

#include "base/error.h"

template <class Body>
int32_t CodeOf(Body&& body) {
  try {
    body();
  } catch (const TErr& err) {
    return err.Code;
  }
  return 0;
}
