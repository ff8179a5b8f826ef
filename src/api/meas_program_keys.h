#pragma once
// The layout of a measurement program file (".mpr") over the eleven program groups:
// every section and key in file order, the group field each key stands for and the
// value a read takes when the key is missing. Reading and writing walk the same
// description, so a key is named once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/meas_program_groups.h"

// The program groups a program file is read into and written from; owned by the
// main object, which binds them. A file access needs all eleven.
struct TProgramGroupRefs {
  TLocPrepGroup* LocPrep = nullptr;
  TFormTypeGroup* FormType = nullptr;
  TInfoGroup* Info = nullptr;
  TOptionsGroup* Options = nullptr;
  TRadEvalGroup* RadEval = nullptr;
  TRatingGroup* Rating = nullptr;
  TFormEvalGroup* FormEval = nullptr;
  TPhaseEvalGroup* PhaseEval = nullptr;
  TKFactGroup* KFact = nullptr;
  TContEval1Group* ContEval1 = nullptr;
  TMeasGroup* Meas = nullptr;

  bool Complete() const;
};

// The eleven groups held by value, in the order the main object holds them.
struct TProgramGroups {
  TLocPrepGroup LocPrep;
  TInfoGroup Info;
  TOptionsGroup Options;
  TRadEvalGroup RadEval;
  TRatingGroup Rating;
  TFormEvalGroup FormEval;
  TPhaseEvalGroup PhaseEval;
  TKFactGroup KFact;
  TContEval1Group ContEval1;
  TMeasGroup Meas;
  TFormTypeGroup FormType;

  TProgramGroupRefs Refs() {
    return {&LocPrep, &FormType, &Info, &Options, &RadEval, &Rating, &FormEval, &PhaseEval, &KFact, &ContEval1, &Meas};
  }

  bool operator==(const TProgramGroups&) const = default;
};

// The read default that keeps the field's value from before the read.
inline constexpr std::nullopt_t kKeepCurrent = std::nullopt;

// Receives the keys of a program file one by one: first the section they belong
// to, then each key with its field and read default (kKeepCurrent or a value). A
// text key always keeps its current value when missing.
class TProgramKeyVisitor {
 public:
  virtual ~TProgramKeyVisitor() = default;
  virtual void Section(std::u16string_view name) = 0;
  virtual void Key(std::u16string_view key, int32_t& field, std::optional<int32_t> readDefault) = 0;
  virtual void Key(std::u16string_view key, bool& field, std::optional<bool> readDefault) = 0;
  virtual void Key(std::u16string_view key, double& field, std::optional<double> readDefault) = 0;
  virtual void Key(std::u16string_view key, std::string& field) = 0;
};

// Walks every section and key of the file in file order ("Info" to "ContEval1").
// The version key "SetUpVersion", which is written but never read, is not among
// them. The groups must be complete.
void VisitProgramKeys(const TProgramGroupRefs& groups, TProgramKeyVisitor& visitor);
