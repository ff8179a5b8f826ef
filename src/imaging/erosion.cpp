#include "imaging/erosion.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/error.h"
#include "base/error_codes.h"

namespace {

void ErodeRows(TValidField& mask) {
  for (int32_t y = 0; y < mask.SizeY; ++y) {
    uint8_t* row = mask.Data + static_cast<size_t>(y) * mask.SizeX;
    bool before = row[0] != 0;  // the left neighbour's validity before the step
    for (int32_t j = 1; j < mask.SizeX; ++j) {
      const bool current = row[j] != 0;
      if (current != before) row[j - 1] = row[j] = 0;
      before = current;
    }
  }
}

// Walks the rows from top to bottom, so that memory is read in order; the row above
// is compared as it stood before the step, kept in `above`.
void ErodeColumns(TValidField& mask, std::vector<uint8_t>& above, std::vector<uint8_t>& current) {
  const size_t width = static_cast<size_t>(mask.SizeX);
  std::memcpy(above.data(), mask.Data, width);
  for (int32_t y = 1; y < mask.SizeY; ++y) {
    uint8_t* upper = mask.Data + (y - 1) * width;
    uint8_t* lower = mask.Data + y * width;
    std::memcpy(current.data(), lower, width);
    for (size_t x = 0; x < width; ++x) {
      if ((above[x] != 0) != (current[x] != 0)) upper[x] = lower[x] = 0;
    }
    above.swap(current);
  }
}

}  // namespace

void ValidErode(TValidField* mask, bool rows, bool columns) {
  if (!mask) Fail(ErrorCode::NullPointer);
  mask->CheckData();
  const bool erodeRows = rows && mask->SizeX > 1;
  const bool erodeColumns = columns && mask->SizeY > 1;
  // Two rows of scratch for the column step, taken before anything is changed.
  std::vector<uint8_t> above, current;
  if (erodeColumns) {
    try {
      above.resize(static_cast<size_t>(mask->SizeX));
      current.resize(static_cast<size_t>(mask->SizeX));
    } catch (const std::bad_alloc&) {
      Fail(ErrorCode::OutOfMemory);
    }
  }
  if (erodeRows) ErodeRows(*mask);
  if (erodeColumns) ErodeColumns(*mask, above, current);
}

void ValidErodeN(TValidField* mask, int nX, int nY) {
  const int rounds = std::max(nX, nY);
  for (int i = 0; i < rounds; ++i) ValidErode(mask, i < nX, i < nY);
}
