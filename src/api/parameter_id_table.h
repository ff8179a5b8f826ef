#pragma once
// The parameter identifiers as data: for each, the family of setter and getter that
// serves it, where its value lives and how the host's value is converted on the way.
// Both tables are built from parameter_id_rows.inc, in ascending identifier order.

#include <cstdint>
#include <string>
#include <variant>

#include "api/evaluation_par.h"
#include "api/meas_program_groups.h"
#include "api/parameter_ids.h"

// The setter and getter pair that accepts an identifier.
enum class TParamFamily : uint8_t { Bool, Int, Float, String };

// From the host's value to the member and back; parameter_id_rows.inc tells each.
enum class TIdConversion : uint8_t {
  Stored,
  Limits,
  AtLeastOne,
  NotNegative,
  EdgeType,
  Percent,
  Fifths,
  NomShape,
};

// Two flags of the set that one identifier keeps exclusive.
struct TEvalParFlagPair {
  TEvalParBool* First;
  TEvalParBool* Second;
};

// The member of the parameter set that an identifier addresses, found in a given set.
template <class Member>
using TSetMemberOf = Member (*)(TSarvelsEvaluationPar&);
using TSetMember = std::variant<TSetMemberOf<TEvalParBool&>, TSetMemberOf<TEvalParInt&>,
                                TSetMemberOf<TEvalParDouble&>, TSetMemberOf<TEvalParFlagPair>>;

struct TParameterSetIdRow {
  int32_t Id;
  TParamFamily Family;
  const char* Name;
  TIdConversion Conversion;
  TSetMember Member;

  // The member in `set`; the tables are checked at compile time to hold the member
  // type that the family and conversion of each row work on.
  template <class Target>
  Target MemberIn(TSarvelsEvaluationPar& set) const {
    return std::get<TSetMemberOf<Target>>(Member)(set);
  }
};

// A field of the Meas group, set and read unchanged.
using TMeasField = std::variant<int32_t TMeasGroup::*, std::string TMeasGroup::*>;

struct TMeasGroupIdRow {
  int32_t Id;
  TParamFamily Family;
  const char* Name;
  TMeasField Field;
};

extern const TParameterSetIdRow ParameterSetIdTable[kParameterSetIdCount];
extern const TMeasGroupIdRow MeasGroupIdTable[kMeasGroupIdCount];

// The row of the identifier; null when the table has none.
const TParameterSetIdRow* FindParameterSetIdRow(int32_t id);
const TMeasGroupIdRow* FindMeasGroupIdRow(int32_t id);
