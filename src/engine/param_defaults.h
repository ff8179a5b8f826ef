#pragma once
// Applying the parameter table's defaults, group by group.

#include <cstdint>

// Writes default value, minimum and maximum of every parameter of `group` (0 to 8),
// of all groups for a negative `group`; a group above 8 changes nothing. The walk
// stops at the first failure: -123/-101 for a table ID the registry lacks, -113
// for a parameter of another group or type.
void SetParamDefaults(int32_t group);

// The defaults of `group`, then the invalidation of what depends on it: all steps
// for -1 and 0, from step 13 for the form type (2), from step 10 for the
// pre-processing and leveling settings (3), from step 20 for the centre line and
// cut lines (4). Every other group fails with -100 after its defaults (of all
// groups below -1) were applied; above 8 nothing is applied.
void SetToDefaults(int32_t group);
