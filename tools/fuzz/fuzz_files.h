#pragma once
// For the fuzz targets of the library's files: a scratch folder in memory (/dev/shm)
// where there is one, so that a run costs no disk writes, else below the temporary
// folder, one per process and removed when the process ends; and the engine as
// loading the library leaves it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/module.h"
#include "engine/module_init.h"

namespace fuzz {

inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path made = base / ("sarvels_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(made);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchFolder(), ignored);
    });
    return made;
  }();
  return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The body of LLVMFuzzerInitialize: the engine initialised, the scratch folder made.
inline int InitializeFileTarget() {
  if (!ModuleFlags().Initialised) InitializeModule();
  ScratchFolder();
  return 0;
}

}  // namespace fuzz
