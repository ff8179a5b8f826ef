#include "api/parameter_transfer.h"

#include <algorithm>
#include <iterator>
#include <variant>

#include "api/parameter_id_table.h"
#include "base/error_codes.h"
#include "engine/form_type.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"

namespace {

using Admin = TSarvelsEvaluationParameterAdmin;
using Set = TSarvelsEvaluationPar;

// The groups of the transfer table, in the order TransferAll sends them.
enum class TTransferGroup : uint8_t {
  FormType,
  CenterLine,
  Radius,
  Leveling,
  KFactor,
  ContourElements,
  FormDeviation,
};

enum class TTransferKind : uint8_t { Bool, NotBool, Int, Double };

// The record of the set that a row of each kind sends.
template <TTransferKind Kind>
struct TKindRecord {
  using Type = TEvalParBool;
};
template <>
struct TKindRecord<TTransferKind::Int> {
  using Type = TEvalParInt;
};
template <>
struct TKindRecord<TTransferKind::Double> {
  using Type = TEvalParDouble;
};

using TTransferMember =
    std::variant<TSetMemberOf<TEvalParBool&>, TSetMemberOf<TEvalParInt&>, TSetMemberOf<TEvalParDouble&>>;

struct TTransferRow {
  TTransferGroup Group;
  int32_t EngineId;
  bool Negate;  // bool rows: the engine receives the inverse
  TTransferMember Member;
};

// A row's member as the alternative of its kind: a member of another type than the
// kind sends does not compile.
template <TTransferKind Kind>
constexpr TTransferMember MemberOfKind(TSetMemberOf<typename TKindRecord<Kind>::Type&> member) {
  return member;
}

#define SARVELS_TRANSFER_ROW(group, kind, member, name)                                   \
  {TTransferGroup::group, VRK_PID_##name, TTransferKind::kind == TTransferKind::NotBool, \
   MemberOfKind<TTransferKind::kind>(+[](Set& set) -> auto& { return set.member; })},
constexpr TTransferRow kTransferTable[] = {
#include "api/parameter_transfer_rows.inc"
};
#undef SARVELS_TRANSFER_ROW

// The code that each group reports when one of its rows was not sent.
constexpr int32_t kGroupCodes[] = {
    TransferCode::FormType, TransferCode::CenterLine,      TransferCode::Radius,        TransferCode::Leveling,
    TransferCode::KFactor,  TransferCode::ContourElements, TransferCode::FormDeviation,
};
static_assert(std::size(kGroupCodes) == static_cast<std::size_t>(TTransferGroup::FormDeviation) + 1);

constexpr bool GroupsInSendingOrder() {
  return std::is_sorted(std::begin(kTransferTable), std::end(kTransferTable),
                        [](const TTransferRow& a, const TTransferRow& b) { return a.Group < b.Group; });
}
static_assert(GroupsInSendingOrder(), "the rows of a group stand together, the groups in sending order");

template <class T>
constexpr int32_t kTypeIdOf = ParamType::Bool;
template <>
constexpr int32_t kTypeIdOf<int32_t> = ParamType::Int;
template <>
constexpr int32_t kTypeIdOf<double> = ParamType::Double;

// Assigns the value to the registry parameter through a temporary parameter of the
// value's type, so that the registry parameter's own type test decides.
template <class T>
bool Send(int32_t id, const T& value) noexcept {
  try {
    if (!vrk_PB_ValueExists(id)) return false;
    TParam<T> temporary(kTypeIdOf<T>);
    temporary.Value = value;
    CheckModuleReady();
    AssignParamValue(id, temporary);
    return true;
  } catch (...) {
    return false;
  }
}

// A bool goes with its row's negation, a double with the factor 1.0.
bool SendRecord(const TTransferRow& row, const TEvalParBool& record) {
  return Admin::SetPBBool(row.EngineId, &record.Value, row.Negate);
}
bool SendRecord(const TTransferRow& row, const TEvalParInt& record) {
  return Admin::SetPBInt(row.EngineId, &record.Value);
}
bool SendRecord(const TTransferRow& row, const TEvalParDouble& record) {
  return Admin::SetPBDouble(row.EngineId, &record.Value, 1.0);
}

bool SendRow(const TTransferRow& row, Set& set) {
  return std::visit([&](auto memberOf) { return SendRecord(row, memberOf(set)); }, row.Member);
}

// Sends every row of the group, also after one failed.
int32_t SendGroup(Set* set, TTransferGroup group) {
  if (set == nullptr) return ErrorCode::NullPointer;
  bool allSent = true;
  for (const TTransferRow& row : kTransferTable) {
    if (row.Group == group && !SendRow(row, *set)) allSent = false;
  }
  return allSent ? ErrorCode::None : kGroupCodes[static_cast<int32_t>(group)];
}

bool Selects(const Set& set, int32_t calcBit) { return (set.EvalOpt.Value & calcBit) != 0; }

}  // namespace

bool Admin::SetPBBool(int32_t id, const bool* value, bool negate) noexcept {
  return value != nullptr && Send(id, negate ? !*value : *value);
}

bool Admin::SetPBInt(int32_t id, const int32_t* value) noexcept { return value != nullptr && Send(id, *value); }

bool Admin::SetPBDouble(int32_t id, const double* value, double factor) noexcept {
  return value != nullptr && Send(id, factor * *value);
}

int32_t Admin::TransferAll() {
  using Transfer = int32_t (Admin::*)();
  static constexpr Transfer kGroups[] = {
      &Admin::TransferFormType, &Admin::TransferCenterLine, &Admin::TransferRatingExclude,
      &Admin::TransferRadius,   &Admin::TransferLeveling,   &Admin::TransferKFactor,
      &Admin::TransferContourElements, &Admin::TransferFormDeviation,
  };
  int32_t first = ErrorCode::None;
  for (Transfer transfer : kGroups) {
    const int32_t code = (this->*transfer)();
    if (first == ErrorCode::None) first = code;
  }
  return first;
}

int32_t Admin::TransferFormType() {
  if (EvaluationPar == nullptr) return ErrorCode::NullPointer;
  const int32_t code = SendGroup(EvaluationPar, TTransferGroup::FormType);
  CheckModuleReady();
  // Clamps each form-type value to its limits and drops an undetectable flank that
  // the edge contradicts, exactly what the engine's corrected check does.
  CheckFormType(true);
  return code;
}

int32_t Admin::TransferCenterLine() { return SendGroup(EvaluationPar, TTransferGroup::CenterLine); }

int32_t Admin::TransferRatingExclude() {
  if (EvaluationPar == nullptr) return ErrorCode::NullPointer;
  vrk_CE_SetRatingExclude(0, EvaluationPar->ExcludeCount.Value);  // mask 0: every evaluation
  return ErrorCode::None;
}

int32_t Admin::TransferRadius() { return SendGroup(EvaluationPar, TTransferGroup::Radius); }

int32_t Admin::TransferLeveling() { return SendGroup(EvaluationPar, TTransferGroup::Leveling); }

int32_t Admin::TransferKFactor() { return SendGroup(EvaluationPar, TTransferGroup::KFactor); }

int32_t Admin::TransferContourElements() {
  if (EvaluationPar == nullptr) return ErrorCode::NullPointer;
  if (!Selects(*EvaluationPar, CalcBit::ContourElements)) return ErrorCode::None;
  // Elements 0 to 3 always have their absolute angle computed; element 4 keeps its
  // setting.
  for (int32_t element = 0; element < 4; ++element) EvaluationPar->calcAbsAng[element].Value = true;
  return SendGroup(EvaluationPar, TTransferGroup::ContourElements);
}

int32_t Admin::TransferFormDeviation() {
  if (EvaluationPar == nullptr) return ErrorCode::NullPointer;
  if (!Selects(*EvaluationPar, CalcBit::FormDeviation)) return ErrorCode::None;
  return SendGroup(EvaluationPar, TTransferGroup::FormDeviation);
}
