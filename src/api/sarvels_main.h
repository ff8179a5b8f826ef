#pragma once
// The main object of the high-level interface: all state of the Sarvel_ functions,
// created when the library is attached to a process and deleted when it is
// detached. Every Sarvel_ function reaches it through MainObject() and answers with
// its fixed "no main object" result while that pointer is empty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/evaluation.h"
#include "api/evaluation_par.h"
#include "api/fixed_parameters.h"
#include "api/meas_program_file.h"
#include "api/meas_program_keys.h"
#include "api/parameter_admin.h"
#include "api/parameter_transfer.h"
#include "api/results.h"
#include "api/valid_array.h"
#include "imaging/valid_image.h"

// The radius correction table is the engine's; this holder only stands for it.
struct TSarvelsRadiusCorrTable {
  virtual ~TSarvelsRadiusCorrTable() = default;
};

inline constexpr std::string_view kRadiusTableFileName = "Radius.sys";

class TSarvelsMain {
 public:
  // Builds every member in declaration order, initialises the engine module through
  // `initialise` (the evaluation's constructor) and loads "Sarvels.ini" of the host
  // executable's folder. A failure of the initialisation leaves with its TErr.
  explicit TSarvelsMain(TModuleInitializer initialise);
  TSarvelsMain(const TSarvelsMain&) = delete;
  TSarvelsMain& operator=(const TSarvelsMain&) = delete;
  virtual ~TSarvelsMain() = default;

  // The module folder ("\" appended when missing), the radius-table path in it, and
  // "Sarvels.ini" read again from it. The folder need not exist.
  void SetModulePath(std::string_view folder);
  void SetMeasProgramPath(std::string_view folder);
  // The program's file is its name's file name with ".mpr" in the program folder.
  // False, with the parameter set unchanged, when it cannot be read.
  bool LoadMeasProgram(std::string_view name);
  void SaveMeasProgram(std::string_view name);
  void ListMeasurementPrograms();
  // "" for an index outside the list.
  std::string GetMeasProgramName(int32_t index) const;
  // (g - 1) x 10000 + state of the first function group g whose state holds a
  // stopping point; 0 when none does and one group completed; -1 when nothing was
  // computed. The engine guard's TErr (-21, -9) leaves it.
  int32_t GetLastError() const;
  // The table emptied and read again from the radius-table path; failures ignored.
  void ReloadRadiusCorrTable() const noexcept;
  void LoadFixedParameterFile() noexcept;

  // Identifiers 11 to 16 write the Meas group, every other the parameter set.
  int32_t SetParameterInt(int32_t id, int32_t value) noexcept;

  // The body of Sarvel_Calculate: an internal code (MapErrorCode gives the host's).
  int32_t Calculate(const int16_t* height, const int16_t* second, int32_t sizeX, int32_t sizeY, double scaleX,
                    double scaleY, double scaleZ);

  // The radius-table operations; they forward to the engine and let its TErr pass,
  // except load and save, which report by their result.
  bool LoadRadiusCorrTable(const std::string& path) noexcept;
  bool SaveRadiusCorrTable(const std::string& path) noexcept;
  void DropRadiusCorrTable();
  int32_t RadiusCorrTableInsertReference(double radius);
  int32_t RadiusCorrTableInsertResolution(double resolution);
  void RadiusCorrTableDeleteReference(int32_t index);
  void RadiusCorrTableDeleteResolution(int32_t index);
  void SetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex, double value);
  std::string GetRadiusCorrTableFilename();
  int32_t GetRadiusCorrTableReferenceIndex(double radius);
  int32_t GetRadiusCorrTableResolutionIndex(double resolution);
  double GetRadiusCorrTableReferenceValue(int32_t index);
  double GetRadiusCorrTableResolutionValue(int32_t index);
  double GetRadiusCorrTableValue(int32_t referenceIndex, int32_t resolutionIndex);
  double GetCorrectedRadius(double radius, double resolution);
  bool RadiusCorrTableCopyToBuffer(uint8_t* buffer, int32_t size);
  bool RadiusCorrTableCopyFromBuffer(const uint8_t* buffer, int32_t size);
  void ResetRadiusCorrTable();

  // 1. The measurement program groups: the plain values of one program, as read
  // from and written to its file.
  TProgramGroups Groups;
  // 2 to 6. The image buffers and the result-valid map.
  TImBufValid HeightInput;
  TImBufValid SecondInput;
  TImBufValid ResultProfile;
  TImBufValid ResultCamera;
  TValidArray ResultValidMap;
  // 7 to 13.
  TSarvelsEvaluationPar EvaluationPar;
  TSarvelsFixedParameter FixedParameters;
  CSarvelsMeasProgram MeasProgram;
  TSarvelsEvaluationParameterAdmin TransferAdmin;
  TSarvelsEvaluation Evaluation;
  TSarvelsParameterAdmin ParameterAdmin;
  TSarvelsResults Results;
  // 14 to 18.
  TSarvelsRadiusCorrTable RadiusCorrTable;
  std::string RadiusTablePath;
  std::string ModuleFolder;  // "" or ending in "\"
  std::vector<std::string> ProgramNames;
  bool UseSnapshots = false;
};

// The process-wide main object; null when it could not be created.
TSarvelsMain*& MainObject();

// The texts that Sarvel_GetParameterString, Sarvel_GetRadiusCorrTableFilename and
// Sarvel_GetMeasProgramName return pointers into; each call overwrites its own.
std::string& ParameterStringResult();
std::string& RadiusCorrTableFilenameResult();
std::string& MeasProgramNameResult();
