// Fuzzes TResultRadiusCorrection::Load with arbitrary file contents: every file either
// loads into a table whose image is the file's beginning, or is refused and leaves an
// empty, initialised table. A loaded table saves and loads again unchanged.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"

namespace {

std::string TemporaryName(const char* what) {
  return (std::filesystem::temp_directory_path() /
          ("sarvels_fuzz_" + std::to_string(getpid()) + "_" + what + ".sys"))
      .string();
}

const std::string& InputPath() {
  static const std::string path = TemporaryName("input");
  return path;
}

const std::string& SavedPath() {
  static const std::string path = TemporaryName("saved");
  return path;
}

void RemoveFiles() {
  std::error_code error;
  std::filesystem::remove(InputPath(), error);
  std::filesystem::remove(SavedPath(), error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The names are built first, so they are destroyed only after RemoveFiles ran.
  InputPath();
  SavedPath();
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TResultRadiusCorrection table;
  const int result = table.Load(InputPath());
  fuzz::CheckTable(table);
  if (result != RadiusLoad::Ok) {
    FUZZ_CHECK(table.RefCount() == 0 && table.ResCount() == 0 && table.ValueCount() == 0);
    return 0;
  }
  FUZZ_CHECK(static_cast<std::size_t>(table.ImageSize()) <= size);
  const std::vector<uint8_t> image = fuzz::ImageOf(table);
  if (!image.empty()) FUZZ_CHECK(std::memcmp(image.data(), data, image.size()) == 0);

  FUZZ_CHECK(table.Save(SavedPath()) == RadiusSave::Ok);
  const std::vector<uint8_t> sorted = fuzz::ImageOf(table);
  TResultRadiusCorrection reloaded;
  FUZZ_CHECK(reloaded.Load(SavedPath()) == RadiusLoad::Ok);
  FUZZ_CHECK(fuzz::ImageOf(reloaded) == sorted);

  fuzz::Exercise(table, data, size);
  return 0;
}
