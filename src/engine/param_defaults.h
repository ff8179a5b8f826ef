#pragma once
// Applying the parameter table's defaults, group by group.

#include <cstdint>

// Writes default value, minimum and maximum of every parameter of `group` (0 to 8),
// of all groups for a negative `group`; a group above 8 changes nothing. The walk
// stops at the first failure: -123/-101 for a table ID the registry lacks, -113
// for a parameter of another group or type.
void SetParamDefaults(int32_t group);
