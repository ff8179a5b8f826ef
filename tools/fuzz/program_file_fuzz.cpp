// Fuzzes the measurement program file with arbitrary file contents, the way a host
// uses a program: load it, import the groups into the parameter set, transfer the
// set to the engine, export it back and save over the file; then the same again
// from the saved file. Every file loads, every transfer and save succeeds, and the
// second round changes nothing: its export leaves the groups as loaded, and its
// save leaves the file byte for byte as the first save wrote it.

#include <string>

#include "api/evaluation_par.h"
#include "api/meas_program_file.h"
#include "api/parameter_transfer.h"
#include "base/text_convert.h"
#include "fuzz_check.h"
#include "fuzz_files.h"
#include "support/program_groups.h"

namespace {

// One round: the groups as loaded and as exported and saved, and the file saved.
struct TRound {
  ProgramGroups loaded;
  ProgramGroups exported;
  std::string saved;
};

TRound RunRound(CSarvelsMeasProgram& program) {
  TRound round;
  program.Groups = round.exported.Refs();
  FUZZ_CHECK(program.Load("Input") == 0);
  round.loaded = round.exported;

  TSarvelsEvaluationPar set;
  set.MeasProgram = &program;
  FUZZ_CHECK(set.ImportFromProgram());
  TSarvelsEvaluationParameterAdmin admin(&set);
  FUZZ_CHECK(admin.TransferAll() == 0);
  FUZZ_CHECK(set.ExportToProgram());
  FUZZ_CHECK(program.Save("Input") == 0);
  round.saved = fuzz::ReadFile(fuzz::ScratchFolder() / "Input.mpr");
  return round;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz::InitializeFileTarget(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::WriteFile(fuzz::ScratchFolder() / "Input.mpr", std::string_view(reinterpret_cast<const char*>(data), size));
  CSarvelsMeasProgram program;
  program.SetFolder(fuzz::ScratchFolder().string());
  const TRound first = RunRound(program);
  const TRound second = RunRound(program);
  FUZZ_CHECK(second.exported == second.loaded);
  FUZZ_CHECK(second.saved == first.saved);
  return 0;
}
