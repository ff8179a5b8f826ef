#pragma once
// The parameter identifiers through which a host sets and reads settings with
// Sarvel_SetParameterBool/Int/Float/String and their getters: SARVEL_PID_ followed
// by the name of the identifier's row in parameter_id_rows.inc. Identifiers 11 to 17
// name fields of the Meas group, all others members of the evaluation parameter set.

#include <cstdint>

#define SARVEL_MEAS_ID(id, family, field) inline constexpr int32_t SARVEL_PID_##field = id;
#define SARVEL_SET_ID(id, family, name, ...) inline constexpr int32_t SARVEL_PID_##name = id;
#define SARVEL_SET_PAIR_ID SARVEL_SET_ID
#include "api/parameter_id_rows.inc"
#undef SARVEL_SET_PAIR_ID
#undef SARVEL_SET_ID
#undef SARVEL_MEAS_ID

// Numbers of identifiers of the Meas group and of the parameter set: one per row.
#define SARVEL_MEAS_ID(...) +1
#define SARVEL_SET_ID(...)
#define SARVEL_SET_PAIR_ID(...)
inline constexpr int32_t kMeasGroupIdCount = 0
#include "api/parameter_id_rows.inc"
    ;
#undef SARVEL_SET_PAIR_ID
#undef SARVEL_SET_ID
#undef SARVEL_MEAS_ID

#define SARVEL_MEAS_ID(...)
#define SARVEL_SET_ID(...) +1
#define SARVEL_SET_PAIR_ID(...) +1
inline constexpr int32_t kParameterSetIdCount = 0
#include "api/parameter_id_rows.inc"
    ;
#undef SARVEL_SET_PAIR_ID
#undef SARVEL_SET_ID
#undef SARVEL_MEAS_ID

// Results of the parameter setters and getters; they are returned, never thrown.
namespace ParameterCode {
inline constexpr int32_t Done = 0;
inline constexpr int32_t Refused = -1;         // unknown identifier, another family, refused value
inline constexpr int32_t NoParameterSet = -2;  // the admin holds no parameter set
}  // namespace ParameterCode
