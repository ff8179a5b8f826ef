#include "api/meas_program_file.h"

#include <cmath>

#include "api/ini_file.h"
#include "base/error_codes.h"
#include "base/file_helpers.h"
#include "base/path_helpers.h"
#include "base/rounding.h"
#include "base/text_convert.h"

namespace {

class TKeyReader final : public TProgramKeyVisitor {
 public:
  explicit TKeyReader(CIniFile& ini) : ini_(ini) {}

  void Section(std::u16string_view name) override { section_ = name; }
  void Key(std::u16string_view key, int32_t& field, std::optional<int32_t> readDefault) override {
    field = ini_.ReadInteger(section_, key, readDefault.value_or(field));
  }
  void Key(std::u16string_view key, bool& field, std::optional<bool> readDefault) override {
    field = ini_.ReadBool(section_, key, readDefault.value_or(field));
  }
  void Key(std::u16string_view key, double& field, std::optional<double> readDefault) override {
    field = ini_.ReadFloat(section_, key, readDefault.value_or(field));
  }
  void Key(std::u16string_view key, std::string& field) override {
    field = WideToAnsi(ini_.ReadString(section_, key, AnsiToWide(field)));
  }

 private:
  CIniFile& ini_;
  std::u16string_view section_;
};

class TKeyWriter final : public TProgramKeyVisitor {
 public:
  explicit TKeyWriter(CIniFile& ini) : ini_(ini) {}

  // True while every write was taken.
  bool AllWritten() const { return allWritten_; }

  void Section(std::u16string_view name) override { section_ = name; }
  void Key(std::u16string_view key, int32_t& field, std::optional<int32_t>) override {
    Taken(ini_.WriteInteger(section_, key, field));
  }
  void Key(std::u16string_view key, bool& field, std::optional<bool>) override {
    Taken(ini_.WriteBool(section_, key, field));
  }
  void Key(std::u16string_view key, double& field, std::optional<double>) override {
    Taken(ini_.WriteFloat(section_, key, field));
  }
  void Key(std::u16string_view key, std::string& field) override {
    Taken(ini_.WriteString(section_, key, AnsiToWide(field)));
  }

 private:
  void Taken(bool written) { allWritten_ = allWritten_ && written; }

  CIniFile& ini_;
  std::u16string_view section_;
  bool allWritten_ = true;
};

void CutText(std::string& text, size_t length) {
  if (text.size() > length) text.resize(length);
}

// -|value| without the overflow of negating the most negative int.
int32_t NotPositive(int32_t value) { return value > 0 ? -value : value; }

// A positive ID selects the stripes or the pattern: at most one of the two stays
// positive, the stripes first, and neither is 0.
void SettleStripesAndPattern(TMeasGroup& meas) {
  if (meas.StripesID > 0) meas.PatternID = NotPositive(meas.PatternID);
  if (meas.PatternID > 0) meas.StripesID = NotPositive(meas.StripesID);
  if (meas.StripesID == 0) meas.StripesID = -1;
  if (meas.PatternID == 0) meas.PatternID = -1;
}

// Four decimals, halves away from zero. A value too large for its tenthousandfold
// has no decimals left to round and stays as read, rather than turning infinite.
double RoundToFourDecimals(double value) {
  if (!std::isfinite(value * 1e4)) return value;
  return RoundDigits(value, 4);
}

void SettleArea(TdRect2D& area) {
  for (double* corner : {&area.Min.x, &area.Min.y, &area.Max.x, &area.Max.y}) *corner = RoundToFourDecimals(*corner);
  area.Normalize();
}

// The rules of a read; each touches only fields of its own section.
void ApplyReadRules(const TProgramGroupRefs& groups) {
  CutText(groups.Info->User, CSarvelsMeasProgram::kUserLength);
  CutText(groups.Info->Remarks, CSarvelsMeasProgram::kRemarksLength);
  SettleStripesAndPattern(*groups.Meas);
  groups.FormType->Check();
  SettleArea(groups.LocPrep->Area);
}

}  // namespace

CSarvelsMeasProgram::CSarvelsMeasProgram() : folder_(WideToAnsi(GetApplicationPath()) + "Data\\MPr\\") {}

void CSarvelsMeasProgram::SetFolder(std::string_view folder) {
  folder_ = folder;
  if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
}

std::u16string CSarvelsMeasProgram::ProgramPath(std::string_view name) const {
  name = name.substr(0, name.find('\0'));
  const std::u16string programName = ChangeFileExt(ExtractFileName(AnsiToWide(name)), u"");
  if (programName.empty()) return std::u16string();
  return AnsiToWide(folder_) + programName + u".mpr";
}

int32_t CSarvelsMeasProgram::Load(std::string_view name) noexcept {
  try {
    if (!Groups.Complete()) return ErrorCode::NullPointer;
    const std::u16string path = ProgramPath(name);
    if (path.empty()) return ErrorCode::ProgramFileMissing;
    CIniFile ini(path);
    if (!ini.FileFound()) return ErrorCode::ProgramFileMissing;
    return Read(&ini);
  } catch (...) {  // only the allocations of names and texts can fail
    return ErrorCode::OutOfMemory;
  }
}

int32_t CSarvelsMeasProgram::Read(CIniFile* ini) {
  if (ini == nullptr || !Groups.Complete()) return ErrorCode::NullPointer;
  TKeyReader reader(*ini);
  VisitProgramKeys(Groups, reader);
  ApplyReadRules(Groups);
  return ErrorCode::None;
}

int32_t CSarvelsMeasProgram::Save(std::string_view name) noexcept {
  try {
    if (!Groups.Complete()) return ErrorCode::NullPointer;
    const std::u16string path = ProgramPath(name);
    if (path.empty()) return ErrorCode::ProgramFileMissing;
    CIniFile ini(path);
    const bool versionWritten = ini.WriteInteger(u"Info", u"SetUpVersion", kSetUpVersion);
    Groups.Info->LastChangeDateTime = 0;
    TKeyWriter writer(ini);
    VisitProgramKeys(Groups, writer);
    // Every key or none: the file is replaced only with the whole program.
    const bool saved = versionWritten && writer.AllWritten() && ini.UpdateFile();
    return saved ? ErrorCode::None : ErrorCode::ProgramFileWrite;
  } catch (...) {  // only the allocations of names and texts can fail
    return ErrorCode::OutOfMemory;
  }
}
