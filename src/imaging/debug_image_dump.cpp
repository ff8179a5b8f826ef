#include "imaging/debug_image_dump.h"

#include <cstddef>
#include <string>
#include <vector>

#include "base/debug_dump.h"
#include "ovel/ovel.h"

namespace {

constexpr double kMinScale = 1e-10;

bool IsDumpable(const int16_t* digits, int16_t width, int16_t height, float scaleX, float scaleY, float scaleZ) {
  // Written so that a scale that is not a number fails too.
  const auto usable = [](float scale) { return static_cast<double>(scale) >= kMinScale; };
  return digits != nullptr && width >= 2 && height >= 2 && usable(scaleX) && usable(scaleY) && usable(scaleZ);
}

void WriteImage(std::string_view name, const int16_t* digits, int16_t width, int16_t height, float scaleX,
                float scaleY, float scaleZ) {
  const std::string file = GetDebugFileName(name);
  if (file.empty()) return;
  // The result is not looked at: a dump that fails is simply missing.
  Ovel_WriteDataFileFD3Valid(file.c_str(), digits, nullptr, static_cast<uint16_t>(width),
                             static_cast<uint16_t>(height), scaleX, scaleY, scaleZ, 1);
}

}  // namespace

void WriteDebugImage(std::string_view name, const int16_t* digits, int16_t width, int16_t height, float scaleX,
                     float scaleY, float scaleZ) noexcept {
  if (!DebugDumpEnabled() || !IsDumpable(digits, width, height, scaleX, scaleY, scaleZ)) return;
  try {
    WriteImage(name, digits, width, height, scaleX, scaleY, scaleZ);
  } catch (...) {
    // A dump that cannot be made is left out; the caller goes on.
  }
}

void WriteDebugImageValid(std::string_view name, const uint8_t* valid, const int16_t* digits, int16_t width,
                          int16_t height, float scaleX, float scaleY, float scaleZ) noexcept {
  if (!DebugDumpEnabled() || valid == nullptr || !IsDumpable(digits, width, height, scaleX, scaleY, scaleZ)) return;
  try {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<int16_t> masked(digits, digits + count);
    for (size_t i = 0; i < count; ++i) {
      if (valid[i] == 0) masked[i] = 0;
    }
    WriteImage(name, masked.data(), width, height, scaleX, scaleY, scaleZ);
  } catch (...) {
    // Also when the copy cannot be allocated: nothing is written.
  }
}
