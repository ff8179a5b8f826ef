/*
 * Connects the parts of the main object and keeps its folders, program list and error state. A
 * measurement program travels in two steps: the program file fills the shared groups, from which
 * the parameter set imports its values; saving runs the same way back. The module folder decides
 * where the fixed parameters and the radius table are looked for. Program names from the host are
 * reduced to a file name before they reach the program folder.
 */
#include "api/sarvels_main.h"

#include "api/meas_group_parameters.h"
#include "base/path_helpers.h"
#include "base/text_convert.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/vrk_api.h"
#include "platform/file_system.h"

namespace {

constexpr std::u16string_view kProgramExtension = u".mpr";
// A combined code can be split again only while every state stays below this step.
constexpr int32_t kGroupCodeStep = 10000;

bool EndsInSeparator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

// A program name from outside selects "<file name>.mpr" in the program folder: its
// drive and folders are dropped, any extension is replaced.
std::string ProgramFileName(std::string_view name) {
  // For example, "D:\jobs\edge.txt" becomes "edge.txt" and then "edge.mpr". A dot inside a name
  // counts as the start of an extension, so "edge.v2" also selects "edge.mpr".
  return WideToAnsi(ChangeFileExt(ExtractFileName(AnsiToWide(name)), kProgramExtension));
}

}  // namespace

TSarvelsMain::TSarvelsMain(TModuleInitializer initialise) : Evaluation(initialise) {
  // The members point at each other, which works because all of them are built before this body
  // runs and the class cannot be copied. A new member that needs the parameter set must be
  // connected here as well.
  TransferAdmin.EvaluationPar = &EvaluationPar;
  Evaluation.TransferAdmin = &TransferAdmin;
  Evaluation.EvaluationPar = &EvaluationPar;
  ParameterAdmin.EvaluationPar = &EvaluationPar;
  Results.EvaluationPar = &EvaluationPar;
  Results.Cont1.EvaluationPar = &EvaluationPar;
  EvaluationPar.MeasProgram = &MeasProgram;
  MeasProgram.Groups = Groups.Refs();
  LoadFixedParameterFile();
  // A name relative to the process's current folder until a module folder is set.
  RadiusTablePath = ModuleFolder + std::string(kRadiusTableFileName);
}

void TSarvelsMain::SetModulePath(std::string_view folder) {
  ModuleFolder = folder;
  // The separator must be in place before the next two statements use the folder: "D:\mod" becomes
  // "D:\mod\" and gives "D:\mod\Radius.sys". An empty folder stays empty, since a lone "\" would
  // mean the drive's root.
  if (!ModuleFolder.empty() && !EndsInSeparator(ModuleFolder)) ModuleFolder += '\\';
  RadiusTablePath = ModuleFolder + std::string(kRadiusTableFileName);
  LoadFixedParameterFile();
}

void TSarvelsMain::SetMeasProgramPath(std::string_view folder) { MeasProgram.SetFolder(folder); }

bool TSarvelsMain::LoadMeasProgram(std::string_view name) {
  if (MeasProgram.Load(ProgramFileName(name)) != 0) return false;
  // The import runs only after a successful load, which keeps the parameter set unchanged on
  // failure.
  EvaluationPar.ImportFromProgram();
  return true;
}

void TSarvelsMain::SaveMeasProgram(std::string_view name) {
  const std::string file = ProgramFileName(name);
  // The export must come first: the file is written from the groups, which would otherwise still
  // hold older values.
  EvaluationPar.ExportToProgram();
  MeasProgram.Save(file);
}

void TSarvelsMain::ListMeasurementPrograms() {
  ProgramNames.clear();
  for (const std::u16string& name :
       platform::ListFilesWithExtension(AnsiToWide(MeasProgram.GetFolder()), kProgramExtension)) {
    ProgramNames.push_back(WideToAnsi(name));
  }
}

std::string TSarvelsMain::GetMeasProgramName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= ProgramNames.size()) return {};
  return ProgramNames[static_cast<size_t>(index)];
}

int32_t TSarvelsMain::GetLastError() const {
  int32_t result = -1;
  for (int32_t group = 1; group <= kFunctionGroupCount; ++group) {
    CheckModuleReady();
    const int32_t state = GetFunctionState(group);
    // The first group with a positive state wins. States -1, 0 and 5 in groups 1 to 3 give (3 - 1)
    // x 10000 + 5 = 20005. A 0 does not end the loop, because a later group may still hold a
    // stopping point.
    if (state > 0) return (group - 1) * kGroupCodeStep + state;
    if (state == 0) result = 0;
  }
  return result;
}

void TSarvelsMain::ReloadRadiusCorrTable() const noexcept {
  try {
    vrk_CE_LoadRadiusCorrTable(RadiusTablePath);
  } catch (...) {
    // A missing or unreadable table leaves it empty; the calculation goes on.
  }
}

void TSarvelsMain::LoadFixedParameterFile() noexcept { FixedParameters.LoadFixedParameterFile(ModuleFolder); }

int32_t TSarvelsMain::SetParameterInt(int32_t id, int32_t value) noexcept {
  const int32_t code = SetMeasGroupInt(Groups.Meas, id, value);
  // Any answer but Done passes the value on to the admin, whose code is then the one reported.
  return code == ParameterCode::Done ? code : ParameterAdmin.SetInt(id, value);
}
