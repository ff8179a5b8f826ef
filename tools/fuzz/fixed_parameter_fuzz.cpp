// Fuzzes the fixed-parameter file "Sarvels.ini" with arbitrary file contents: the
// start-up road (read and, when complete, applied to the engine), reading, writing
// and writing the defaults. Nothing may throw or crash; what is written reads back
// and writes again byte for byte; a file whose items were all read writes a file
// whose items all read; and after the defaults are written the file reads
// completely.

#include <string>

#include "api/fixed_parameters.h"
#include "fuzz_check.h"
#include "fuzz_files.h"

namespace {

std::string PathOf(const char* name) { return (fuzz::ScratchFolder() / name).string(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeFileTarget(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::WriteFile(PathOf("Sarvels.ini"), std::string_view(reinterpret_cast<const char*>(data), size));
  TSarvelsFixedParameter fixed;
  fixed.LoadFixedParameterFile(fuzz::ScratchFolder().string());
  fixed.Apply();

  const bool readInput = fixed.ReadFile(PathOf("Sarvels.ini"));
  fixed.WriteFile(PathOf("First.ini"));
  const bool readFirst = fixed.ReadFile(PathOf("First.ini"));
  if (readInput) FUZZ_CHECK(readFirst);
  fixed.WriteFile(PathOf("Second.ini"));
  if (readFirst) FUZZ_CHECK(fuzz::ReadFile(PathOf("Second.ini")) == fuzz::ReadFile(PathOf("First.ini")));

  FUZZ_CHECK(fixed.WriteDefaultFile(PathOf("Sarvels.ini")));
  FUZZ_CHECK(fixed.ReadFile(PathOf("Sarvels.ini")));
  FUZZ_CHECK(fixed.Apply());
  return 0;
}
