#pragma once
// Shared pieces of the radius table tests: the table layout written out field by
// field, the worked table A, and a fixture that hands each test an initialised module
// with an empty table and puts the process-wide state back afterwards (the Windows
// run keeps all tests in one process).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/error.h"
#include "engine/module.h"
#include "engine/radius_correction.h"
#include "engine/radius_table_ops.h"

namespace radius_test {

// Bytes of the table layout, little-endian, appended field by field.
class TImageBytes {
 public:
  TImageBytes& Header(const char* text) {  // NUL-padded to the 20-byte field
    const std::size_t start = bytes.size();
    bytes.resize(start + 20, 0);
    std::memcpy(bytes.data() + start, text, std::min<std::size_t>(std::strlen(text), 20));
    return *this;
  }
  TImageBytes& Int32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  TImageBytes& Doubles(std::initializer_list<double> values) {
    for (double value : values) {
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return *this;
  }
  TImageBytes& Counts(int32_t refs, int32_t resolutions) { return Int32(refs).Int32(resolutions); }

  std::vector<uint8_t> bytes;
};

// Table A: references 0.1 and 0.2, resolutions 0.001 and 0.002, measured radii 0.12,
// 0.13 (row of 0.1) and 0.22, 0.24 (row of 0.2).
inline std::vector<uint8_t> TableAImage() {
  return TImageBytes()
      .Header("Res rad V1.0")
      .Counts(2, 2)
      .Doubles({0.1, 0.2, 0.001, 0.002, 0.12, 0.13, 0.22, 0.24})
      .bytes;
}

// Table B: one reference 0.3 at one resolution 0.004, measured 0.35.
inline std::vector<uint8_t> TableBImage() {
  return TImageBytes().Header("Res rad V1.0").Counts(1, 1).Doubles({0.3, 0.004, 0.35}).bytes;
}

// The table's values row by row, for comparisons of whole tables.
inline std::vector<double> ValuesOf(const TResultRadiusCorrection& table) {
  std::vector<double> values;
  for (int32_t ref = 0; ref < table.RefCount(); ++ref)
    for (int32_t res = 0; res < table.ResCount(); ++res) values.push_back(*table.Value(ref, res));
  return values;
}

inline std::vector<double> ReferencesOf(const TResultRadiusCorrection& table) {
  std::vector<double> refs;
  for (int32_t i = 0; i < table.RefCount(); ++i) refs.push_back(*table.Reference(i));
  return refs;
}

inline std::vector<double> ResolutionsOf(const TResultRadiusCorrection& table) {
  std::vector<double> resolutions;
  for (int32_t i = 0; i < table.ResCount(); ++i) resolutions.push_back(*table.Resolution(i));
  return resolutions;
}

inline std::vector<uint8_t> ImageOf(const TResultRadiusCorrection& table) {
  std::vector<uint8_t> image(static_cast<std::size_t>(table.ImageSize()));
  table.CopyToBuffer(image.data(), static_cast<int32_t>(image.size()));
  return image;
}

inline int32_t CodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const TErr& err) {
    return err.Code;
  }
  return 0;
}

class RadiusTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasInitialised_ = ModuleFlags().Initialised.load();
    ModuleFlags().Initialised = true;
    InitRadiusCorrection();
  }
  void TearDown() override {
    RadiusCorrTable().RestoreSaved();  // releases a saved image
    InitRadiusCorrection();
    ModuleFlags().Initialised = wasInitialised_;
    ModuleFlags().Busy = false;
    ModuleFlags().UserBreak = false;
  }

  static TResultRadiusCorrection& Table() { return RadiusCorrTable(); }

  static void LoadImage(const std::vector<uint8_t>& image) {
    ASSERT_TRUE(Table().CopyFromBuffer(image.data(), static_cast<int32_t>(image.size()), false));
  }

 private:
  bool wasInitialised_ = false;
};

}  // namespace radius_test
