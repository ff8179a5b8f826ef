#pragma once
// Conversion between the program groups (what a measurement program file holds) and
// the evaluation parameter set (what the engine receives). Each member of the set
// mirrors one group field; group fields without a member take part in neither
// direction. TSarvelsEvaluationPar::ImportFromProgram and ExportToProgram run these
// on the groups of the set's program object.

#include "api/evaluation_par.h"
#include "api/meas_program_keys.h"

// Copies the mirrored group fields into the set. Most numbers get their member's
// limits; the K-factor and contour-element settings are taken as they stand, and
// every AbsAngMode member takes element 0 of the group's AbsAngMode. The groups must
// be complete.
void ImportGroups(const TProgramGroupRefs& groups, TSarvelsEvaluationPar& set);

// Copies every member back into its group field unchanged; of AbsAngMode only
// element 0 goes back (the group's elements 1 to 4 stay). The groups must be complete.
void ExportGroups(const TSarvelsEvaluationPar& set, const TProgramGroupRefs& groups);
