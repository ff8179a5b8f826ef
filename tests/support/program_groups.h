#pragma once
// The eleven measurement program groups, as the main object holds them, for tests
// of the program file and of its conversion to the parameter set.

#include "api/meas_program_groups.h"
#include "api/meas_program_keys.h"

using ProgramGroups = TProgramGroups;

// Every field away from its start value, doubles with at most six significant
// digits (so "%g" keeps them), and values that a read leaves as they are: texts
// short enough, the pattern ID the one positive of the two, a form type that
// passes its check, an area of four decimals with its minimum corner first. The
// numbers lie within the limits of the parameter set, and the numbers of a group
// differ where their range allows, so that two fields mixed up show.
ProgramGroups FullProgramGroups();
