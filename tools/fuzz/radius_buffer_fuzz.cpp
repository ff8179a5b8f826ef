// Fuzzes TResultRadiusCorrection::CopyFromBuffer with arbitrary memory images (the
// first byte chooses keep), each meeting table B with table A saved: a refused image
// changes neither the table nor its saved image; an accepted one becomes the table
// byte for byte, and with keep table B comes back from the saved image.

#include "fuzz_support.h"

namespace {

// Table B with table A as its saved image: the state that each image meets.
void PrepareTable(TResultRadiusCorrection& table) {
  table.Reset();
  const std::vector<uint8_t> a = fuzz::ImageOf(fuzz::TableA), b = fuzz::ImageOf(fuzz::TableB);
  FUZZ_CHECK(table.CopyFromBuffer(a.data(), static_cast<int32_t>(a.size()), false));
  FUZZ_CHECK(table.CopyFromBuffer(b.data(), static_cast<int32_t>(b.size()), true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1u << 20) return 0;
  const bool keep = (data[0] & 1) != 0;
  const uint8_t* image = data + 1;
  const auto imageSize = static_cast<int32_t>(size - 1);

  TResultRadiusCorrection table;
  PrepareTable(table);
  const std::vector<uint8_t> before = fuzz::ImageOf(table);
  const int32_t savedBefore = table.SavedSize();
  const bool accepted = table.CopyFromBuffer(image, imageSize, keep);
  fuzz::CheckTable(table);
  if (!accepted) {
    FUZZ_CHECK(fuzz::ImageOf(table) == before);
    FUZZ_CHECK(table.SavedSize() == savedBefore);
    table.RestoreSaved();
    FUZZ_CHECK(fuzz::ImageOf(table) == fuzz::ImageOf(fuzz::TableA));
    return 0;
  }
  const std::vector<uint8_t> taken = fuzz::ImageOf(table);
  FUZZ_CHECK(!taken.empty() && taken.size() <= static_cast<std::size_t>(imageSize));
  FUZZ_CHECK(std::memcmp(taken.data(), image, taken.size()) == 0);
  FUZZ_CHECK(table.SavedSize() == (keep ? static_cast<int32_t>(before.size()) : 0));

  fuzz::Exercise(table, image, static_cast<std::size_t>(imageSize));
  table.RestoreSaved();
  fuzz::CheckTable(table);
  if (keep) FUZZ_CHECK(fuzz::ImageOf(table) == before);
  FUZZ_CHECK(table.SavedSize() == 0);
  return 0;
}
