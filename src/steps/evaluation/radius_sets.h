#pragma once
// The radius sets of the radius evaluation: which corners are measured, the
// top-region centre of each cut line at each corner (where the bisector of the two
// envelope lines meets the profile), and the start length of the length searches.

#include "steps/evaluation/radius_run.h"

// Decides the sets and the bend correction from the form type: two sets at the
// corners of a chamfer whose inner flanks are both real, else one bend-corrected set
// between the inner flanks when asked for, else one set without bend correction.
void ChooseRadiusSets(TRadiusRun& run);

// The top-region centres of every used set and the mean flank directions. -104 for
// parallel envelope lines, a zero bisector direction or a zero sum of the mean
// directions; -100 for a flank index below 0.
void FindTopRegionCenters(TRadiusRun& run);

// The start length of every set, twice the middle of the farther flank in samples
// unless given. -100 for a flank index below 0, and with bend correction for a set
// without mean flank directions.
void SetStartLengths(TRadiusRun& run);
