// Saving and loading a measurement program, against one memcpy of the benchmark
// image's 2000 x 1500 digits measured in the same run. A typical program is the
// eleven groups at their start values (every key of the file, about 5 kB); the
// large one carries 1 MB of keys of its own in a section the library does not
// know, which every save must keep.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/meas_program_file.h"
#include "base/text_convert.h"
#include "edge_image.h"
#include "tests/support/program_groups.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own below the temporary folder, removed at the end.
class TProgramFolder {
 public:
  TProgramFolder() : folder_(fs::temp_directory_path() / ("sarvels-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
    program_.SetFolder(folder_.string());
    program_.Groups = groups_.Refs();
  }
  ~TProgramFolder() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  CSarvelsMeasProgram& Program() { return program_; }
  ProgramGroups& Groups() { return groups_; }
  fs::path File(const std::string& name) const { return folder_ / (name + ".mpr"); }

 private:
  fs::path folder_;
  ProgramGroups groups_;
  CSarvelsMeasProgram program_;
};

// A section of foreign keys, about `bytes` long.
std::string ForeignSection(size_t bytes) {
  std::string text = "[Foreign]\r\n";
  for (int i = 0; text.size() < bytes; ++i) text += "Key" + std::to_string(i) + "=some value of the host " + std::to_string(i) + "\r\n";
  return text;
}

void BM_MemcpyDigits(benchmark::State& state) {
  const std::vector<int16_t> digits(static_cast<size_t>(edge_image::kSizeX) * edge_image::kSizeY, 1234);
  std::vector<int16_t> copy(digits.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), digits.data(), digits.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyDigits)->Unit(benchmark::kMicrosecond);

// A save into a file that does not exist yet.
void BM_SaveNewProgram(benchmark::State& state) {
  TProgramFolder folder;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(folder.File("New"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(folder.Program().Save("New"));
  }
}
BENCHMARK(BM_SaveNewProgram)->Unit(benchmark::kMillisecond);

// A save over an existing program that changes one value, optionally with the
// foreign section of `foreignBytes` in the file.
void SaveOverExisting(benchmark::State& state, size_t foreignBytes) {
  TProgramFolder folder;
  folder.Program().Save("Old");
  if (foreignBytes > 0) std::ofstream(folder.File("Old"), std::ios::binary | std::ios::app) << ForeignSection(foreignBytes);
  for (auto _ : state) {
    ++folder.Groups().Info.Tag;
    benchmark::DoNotOptimize(folder.Program().Save("Old"));
  }
}

void BM_SaveExistingProgram(benchmark::State& state) { SaveOverExisting(state, 0); }
BENCHMARK(BM_SaveExistingProgram)->Unit(benchmark::kMillisecond);

void BM_SaveProgramWith1MBForeignKeys(benchmark::State& state) { SaveOverExisting(state, 1 << 20); }
BENCHMARK(BM_SaveProgramWith1MBForeignKeys)->Unit(benchmark::kMillisecond);

void LoadProgram(benchmark::State& state, size_t foreignBytes) {
  TProgramFolder folder;
  folder.Program().Save("Typical");
  if (foreignBytes > 0) {
    std::ofstream(folder.File("Typical"), std::ios::binary | std::ios::app) << ForeignSection(foreignBytes);
  }
  for (auto _ : state) benchmark::DoNotOptimize(folder.Program().Load("Typical"));
}

void BM_LoadProgram(benchmark::State& state) { LoadProgram(state, 0); }
BENCHMARK(BM_LoadProgram)->Unit(benchmark::kMillisecond);

void BM_LoadProgramWith1MBForeignKeys(benchmark::State& state) { LoadProgram(state, 1 << 20); }
BENCHMARK(BM_LoadProgramWith1MBForeignKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
