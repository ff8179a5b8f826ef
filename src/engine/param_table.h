#pragma once
// The engine's parameter table: the fixed ID, type, name and group of every setting
// and scalar result, and the default value, minimum and maximum of each. The
// parameter registry is built from ParamTable and filled from ParamDefaultTable.
// IDs, names, types and groups are external interface; hosts address parameters
// by the VRK_PID_ constants below.

#include <cstdint>
#include <variant>

#include "base/plane_geometry.h"
#include "engine/param_types.h"


// Parameter groups: the unit in which defaults are applied.
namespace ParamGroup {
inline constexpr int32_t Fixed = 0;            // fixed tuning parameters
inline constexpr int32_t Results = 1;          // results of the steps
inline constexpr int32_t FormType = 2;
inline constexpr int32_t PreLeveling = 3;      // pre-processing and leveling settings
inline constexpr int32_t CenterCut = 4;        // centre line and cut-line settings
inline constexpr int32_t Radius = 5;
inline constexpr int32_t KFactor = 6;
inline constexpr int32_t ContourElements = 7;
inline constexpr int32_t FormDeviation = 8;
inline constexpr int32_t Count = 9;
}  // namespace ParamGroup

// One row of ParamTable. The check flags travel into the parameters and are read by
// nothing.
struct TParamTableRow {
  int32_t Id;
  int32_t TypeId;  // ParamType; 0 in the terminator row
  const char* Name;
  int32_t GroupId;
  bool CheckLow;
  bool CheckHigh;
};

// Number of parameters; ParamTable holds one row more, the terminator.
inline constexpr int32_t kParamCount = 211;

// The parameter rows in table order, ended by a row with type ID 0.
extern const TParamTableRow ParamTable[kParamCount + 1];

// A rectangle default by its corners: TdRect2D is not a literal type, and the
// defaults are constant data that is complete before any code of the library runs.
struct TRect2DCorners {
  double X1;
  double Y1;
  double X2;
  double Y2;

  TdRect2D ToRect() const { return TdRect2D(X1, Y1, X2, Y2); }
};
inline constexpr TRect2DCorners kEmptyRect{0, 0, 0, 0};

// Default value and limits of one parameter, in the value type of its type ID.
template <class T>
struct TParamRange {
  T Value;
  T Min;
  T Max;
};

// The value type in which the defaults of a type ID are kept: the parameter's own
// value type, the corners for a rectangle. Only the types the table uses are listed.
template <int32_t TypeId>
struct TParamDefaultValue;
template <> struct TParamDefaultValue<ParamType::Bool> { using Type = bool; };
template <> struct TParamDefaultValue<ParamType::Short> { using Type = int16_t; };
template <> struct TParamDefaultValue<ParamType::Int> { using Type = int32_t; };
template <> struct TParamDefaultValue<ParamType::Double> { using Type = double; };
template <> struct TParamDefaultValue<ParamType::Rect> { using Type = TRect2DCorners; };

template <int32_t TypeId>
using TParamRangeOf = TParamRange<typename TParamDefaultValue<TypeId>::Type>;

// No default: the parameter is left as it is when the defaults are applied.
using TNoDefault = std::monostate;

// Each alternative keeps its values in their own type, so no default passes through
// a wider or narrower type on its way into a parameter.
using TParamDefault =
    std::variant<TNoDefault, TParamRangeOf<ParamType::Bool>, TParamRangeOf<ParamType::Short>,
                 TParamRangeOf<ParamType::Int>, TParamRangeOf<ParamType::Double>,
                 TParamRangeOf<ParamType::Rect>>;

struct TParamDefaultRow {
  int32_t Id;
  TParamDefault Default;
};

// The defaults, row for row in the order of ParamTable (row i belongs to ParamTable[i]).
extern const TParamDefaultRow ParamDefaultTable[kParamCount];

// The row of ParamTable and of ParamDefaultTable with this parameter ID; null when the
// table defines no parameter with it.
const TParamTableRow* FindParamTableRow(int32_t id);
const TParamDefaultRow* FindParamDefaultRow(int32_t id);

// Parameter IDs: VRK_PID_ followed by the parameter's name.
#define VRK_PARAM_ROW(id, type, name, ...) inline constexpr int32_t VRK_PID_##name = id;
#define VRK_PARAM_ROW_NO_DEFAULT VRK_PARAM_ROW
#include "engine/param_table_rows.inc"
#undef VRK_PARAM_ROW_NO_DEFAULT
#undef VRK_PARAM_ROW
