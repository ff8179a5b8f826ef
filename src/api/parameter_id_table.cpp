/*
 * Expands parameter_id_rows.inc twice under different macro definitions, once into the Meas table
 * and once into the parameter set table. The compiler then checks order, uniqueness and member
 * types, so a bad row stops the build. The two lookups at the end search the tables by bisection
 * and rely on the checked order.
 */
#include "api/parameter_id_table.h"

#include <algorithm>
#include <iterator>

namespace {

// The index in TSetMember of the alternative that finds a Target.
template <class Target>
constexpr int32_t KindOf() {
  // The pointer is null and never called; its type alone selects the alternative whose index is
  // read.
  return static_cast<int32_t>(TSetMember(TSetMemberOf<Target>{}).index());
}

// The member type, as its index in TSetMember, that a row of this family and
// conversion works on; -1 for a combination that no row may have.
constexpr int32_t MemberKindOf(TParamFamily family, TIdConversion conversion) {
  constexpr int32_t kBool = KindOf<TEvalParBool&>();
  constexpr int32_t kInt = KindOf<TEvalParInt&>();
  constexpr int32_t kDouble = KindOf<TEvalParDouble&>();
  constexpr int32_t kFlagPair = KindOf<TEvalParFlagPair>();
  switch (family) {
    case TParamFamily::Bool:
      return conversion == TIdConversion::Stored ? kBool : -1;
    case TParamFamily::Float:
      return conversion == TIdConversion::Limits || conversion == TIdConversion::Percent ? kDouble : -1;
    case TParamFamily::Int:
      switch (conversion) {
        case TIdConversion::Limits:
        case TIdConversion::AtLeastOne:
        case TIdConversion::NotNegative:
        case TIdConversion::EdgeType: return kInt;
        // The one Int conversion that works on a double member, so the family alone does not give
        // the member type.
        case TIdConversion::Fifths: return kDouble;
        case TIdConversion::NomShape: return kFlagPair;
        default: return -1;
      }
    default: return -1;
  }
}

constexpr bool FitsItsConversion(const TParameterSetIdRow& row) {
  // A row's index runs from 0 to 3, so a combination that maps to -1 can't match and fails the
  // check.
  return static_cast<int32_t>(row.Member.index()) == MemberKindOf(row.Family, row.Conversion);
}

constexpr bool FitsItsFamily(const TMeasGroupIdRow& row) {
  if (row.Family == TParamFamily::Int) return std::holds_alternative<int32_t TMeasGroup::*>(row.Field);
  if (row.Family == TParamFamily::String) return std::holds_alternative<std::string TMeasGroup::*>(row.Field);
  // TMeasField has no alternative for Bool or Float, so a Meas row of either family is rejected.
  return false;
}

template <class Row, std::size_t N>
constexpr bool AscendingIds(const Row (&rows)[N]) {
  // Looks for a neighbouring pair that does not rise. Equal identifiers count too: 11, 12, 12
  // stops at the second pair and gives false.
  return std::adjacent_find(std::begin(rows), std::end(rows),
                            [](const Row& a, const Row& b) { return a.Id >= b.Id; }) == std::end(rows);
}

template <class Row, std::size_t N>
const Row* FindRowById(const Row (&rows)[N], int32_t id) {
  // Finds the first row whose Id is not below the one sought. With rows 11, 12 and 14, a search
  // for 13 stops at 14, and the comparison below turns that into null. The end test must come
  // first, since an id above the last row leaves nothing to read.
  const Row* row = std::lower_bound(std::begin(rows), std::end(rows), id,
                                    [](const Row& r, int32_t value) { return r.Id < value; });
  return row != std::end(rows) && row->Id == id ? row : nullptr;
}

}  // namespace

// Defined constexpr (with the linkage of their declarations) so that the checks
// below can read them.
#define SARVEL_MEAS_ID(id, family, field) {id, TParamFamily::family, #field, &TMeasGroup::field},
// Empty here, so the set's rows vanish from this expansion and leave just the Meas rows.
#define SARVEL_SET_ID(...)
#define SARVEL_SET_PAIR_ID(...)
constexpr TMeasGroupIdRow MeasGroupIdTable[kMeasGroupIdCount] = {
#include "api/parameter_id_rows.inc"
};
#undef SARVEL_SET_PAIR_ID
#undef SARVEL_SET_ID
#undef SARVEL_MEAS_ID

#define SARVEL_MEAS_ID(...)
// The plus turns the lambda into a plain function pointer, and its auto& result carries the
// member's own type, which selects the alternative of TSetMember.
#define SARVEL_SET_ID(id, family, name, member, conversion)     \
  {id, TParamFamily::family, #name, TIdConversion::conversion, \
   +[](TSarvelsEvaluationPar& set) -> auto& { return set.member; }},
// Returns the pair by value; its pointers lead into the set passed in and are valid only as long
// as that set.
#define SARVEL_SET_PAIR_ID(id, family, name, first, second, conversion) \
  {id, TParamFamily::family, #name, TIdConversion::conversion,         \
   +[](TSarvelsEvaluationPar& set) { return TEvalParFlagPair{&set.first, &set.second}; }},
constexpr TParameterSetIdRow ParameterSetIdTable[kParameterSetIdCount] = {
#include "api/parameter_id_rows.inc"
};
#undef SARVEL_SET_PAIR_ID
#undef SARVEL_SET_ID
#undef SARVEL_MEAS_ID

static_assert(AscendingIds(MeasGroupIdTable) && AscendingIds(ParameterSetIdTable),
              "identifiers must be unique and ascending");
// With both tables ascending, comparing the last Meas row with the first set row is enough to keep
// them disjoint.
static_assert(MeasGroupIdTable[kMeasGroupIdCount - 1].Id < ParameterSetIdTable[0].Id,
              "an identifier belongs to the Meas group or to the set, never to both");
// MemberIn relies on this: std::get throws when asked for an alternative that the row does not
// hold.
static_assert(std::all_of(std::begin(ParameterSetIdTable), std::end(ParameterSetIdTable), FitsItsConversion),
              "each row's member must have the type that its family and conversion work on");
static_assert(std::all_of(std::begin(MeasGroupIdTable), std::end(MeasGroupIdTable), FitsItsFamily),
              "each Meas row's field must have the type of its family");

// Since no identifier is in both tables, a caller may try the two lookups in either order.
const TParameterSetIdRow* FindParameterSetIdRow(int32_t id) { return FindRowById(ParameterSetIdTable, id); }
const TMeasGroupIdRow* FindMeasGroupIdRow(int32_t id) { return FindRowById(MeasGroupIdTable, id); }
