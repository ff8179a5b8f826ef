#pragma once
// The static tables that the registries are built from: rows with a numeric ID and
// a type, ended by a row of type 0.

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "base/error_codes.h"

// The registry size a table needs: its highest ID + 1. IDs must lie in 0 to
// maxRows - 1 and the table must hold fewer than maxRows rows, so a table without
// its terminator row cannot run away; -104 otherwise.
template <class Row>
int32_t RegistryCountOf(const Row* table, int32_t Row::*type, int32_t maxRows) {
  int32_t rows = 0;
  int32_t highest = -1;
  for (const Row* row = table; row->*type != 0; ++row) {
    if (row->Id < 0 || ++rows >= maxRows) Fail(ErrorCode::UnusableValue);
    highest = std::max(highest, row->Id);
  }
  if (highest + 1 > maxRows) Fail(ErrorCode::UnusableValue);
  return highest + 1;
}
