#include "api/parameter_admin.h"

#include <algorithm>

#include "api/parameter_id_table.h"
#include "base/rounding.h"

namespace {

using Row = TParameterSetIdRow;
using Set = TSarvelsEvaluationPar;

// The host's scale -5 to 5 for a member of -1 to 1.
constexpr int32_t kFifths = 5;

double FromFifths(int32_t fifths) {
  const double value = std::clamp(fifths, -kFifths, kFifths) / static_cast<double>(kFifths);
  return std::clamp(value, -1.0, 1.0);
}
int32_t ToFifths(double value) { return TruncToInt(value * kFifths); }

// The factor between the host's value and a double member.
double ScaleOf(const Row& row) { return row.Conversion == TIdConversion::Percent ? 100 : 1; }

int32_t StoreBool(const Row& row, Set& set, bool value) {
  row.MemberIn<TEvalParBool&>(set).Value = value;
  return ParameterCode::Done;
}

int32_t StoreInt(const Row& row, Set& set, int32_t value) {
  switch (row.Conversion) {
    case TIdConversion::AtLeastOne: value = std::max(value, 1); break;
    case TIdConversion::NotNegative: value = std::max(value, 0); break;
    case TIdConversion::EdgeType:
      if (value != 0 && value != 2) return ParameterCode::Refused;
      break;
    case TIdConversion::Fifths:
      row.MemberIn<TEvalParDouble&>(set).Store(FromFifths(value));  // always finite
      return ParameterCode::Done;
    case TIdConversion::NomShape: {
      const TEvalParFlagPair flags = row.MemberIn<TEvalParFlagPair>(set);
      flags.First->Value = value == 0;
      flags.Second->Value = value != 0;
      return ParameterCode::Done;
    }
    default: break;
  }
  row.MemberIn<TEvalParInt&>(set).Store(value);
  return ParameterCode::Done;
}

int32_t StoreFloat(const Row& row, Set& set, double value) {
  const bool stored = row.MemberIn<TEvalParDouble&>(set).Store(value / ScaleOf(row));
  return stored ? ParameterCode::Done : ParameterCode::Refused;
}

// 0 for the first flag, 1 for the second, clearing the other one. With neither flag
// set the answer is 0 and nothing changes: 1 would claim the second flag.
int32_t ReadNomShape(const TEvalParFlagPair& flags) {
  if (flags.First->Value) {
    flags.Second->Value = false;
    return 0;
  }
  return flags.Second->Value ? 1 : 0;
}

bool ReadBool(const Row& row, Set& set) { return row.MemberIn<TEvalParBool&>(set).Value; }

int32_t ReadInt(const Row& row, Set& set) {
  switch (row.Conversion) {
    case TIdConversion::Fifths: return ToFifths(row.MemberIn<TEvalParDouble&>(set).Value);
    case TIdConversion::NomShape: return ReadNomShape(row.MemberIn<TEvalParFlagPair>(set));
    default: return row.MemberIn<TEvalParInt&>(set).Value;
  }
}

double ReadFloat(const Row& row, Set& set) { return row.MemberIn<TEvalParDouble&>(set).Value * ScaleOf(row); }

// A getter writes its value only when there is somewhere to write it.
template <class T, T (*Read)(const Row&, Set&)>
int32_t ReadInto(const Row& row, Set& set, T* out) {
  if (out == nullptr) return ParameterCode::Refused;
  *out = Read(row, set);
  return ParameterCode::Done;
}

// Runs the operation on the row of `id` when this family serves it; the codes of a
// missing set, an unknown identifier or another family's identifier otherwise.
template <class Operation, class Argument>
int32_t WithRow(Set* set, int32_t id, TParamFamily family, Operation operation, Argument argument) {
  if (set == nullptr) return ParameterCode::NoParameterSet;
  const Row* row = FindParameterSetIdRow(id);
  if (row == nullptr || row->Family != family) return ParameterCode::Refused;
  return operation(*row, *set, argument);
}

}  // namespace

int32_t TSarvelsParameterAdmin::SetBool(int32_t id, bool value) noexcept {
  return WithRow(EvaluationPar, id, TParamFamily::Bool, StoreBool, value);
}

int32_t TSarvelsParameterAdmin::SetInt(int32_t id, int32_t value) noexcept {
  return WithRow(EvaluationPar, id, TParamFamily::Int, StoreInt, value);
}

int32_t TSarvelsParameterAdmin::SetFloat(int32_t id, double value) noexcept {
  return WithRow(EvaluationPar, id, TParamFamily::Float, StoreFloat, value);
}

int32_t TSarvelsParameterAdmin::GetBool(int32_t id, bool* out) const noexcept {
  return WithRow(EvaluationPar, id, TParamFamily::Bool, ReadInto<bool, ReadBool>, out);
}

int32_t TSarvelsParameterAdmin::GetInt(int32_t id, int32_t* out) noexcept {
  return WithRow(EvaluationPar, id, TParamFamily::Int, ReadInto<int32_t, ReadInt>, out);
}

int32_t TSarvelsParameterAdmin::GetFloat(int32_t id, double* out) const noexcept {
  return WithRow(EvaluationPar, id, TParamFamily::Float, ReadInto<double, ReadFloat>, out);
}
