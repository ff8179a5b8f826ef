#pragma once
// Phases 1 to 3 of the form deviation (step 35): the flank lines of each cut line,
// their intersection (the top point) and opening angle; the profile turned so that
// the bisector of the flank lines stands upright, with the apex and the flank lines
// found again on it; and once more with the tilt those lines still show.
//
// A flank line is a regression line over its flank area (Part of the record): the
// lower one forward (from its smallest x to its largest), the upper one reversed,
// so that the two meet at the top and the opening angle is angle(Hi) - angle(Lo).
// A fit over fewer than 3 samples fails with -104; the top point of parallel lines
// and the end of a line too steep to cut at the top (direction x at most 1e-14)
// likewise.

#include "steps/evaluation/form_deviation_cut.h"

// Phase 1, on the measured heights: Lo over max(LoArea.First, First) .. LoArea.Last,
// Hi over HiArea.First .. min(HiArea.Last + 1, Last) - 1, both cut at the top point
// (at x(j0) when they are not both valid). Returns true when both are valid: the
// opening angle is then set and counts for its criterion.
bool FitMeasuredFlanks(const TFDvGrid& grid, TFDvCut& cut);

// Phase 2: s = (angle(Hi) + angle(Lo) - pi) / 2 becomes the slope. For s = 0 the
// leveled profile is the measured one. Otherwise the profile is turned by s into
// RefZ, the apex is the measured sample nearest the bisector of the phase 1 lines,
// the areas follow it and the lines are fitted again on the turned profile. RefZ
// must hold L zeros, as the setup of a run leaves it.
void LevelOnBisector(const TFDvGrid& grid, const TFDvAreaOffsets& areas, TFDvCut& cut);

// Phase 3, for a cut line that phase 2 turned and whose two new lines are both
// valid: their remaining tilt is added to the slope and the measured profile turned
// again by the total, with apex, areas and lines found anew on it. Returns true when
// it rated the opening angle.
bool Relevel(const TFDvGrid& grid, const TFDvAreaOffsets& areas, TFDvCut& cut);

// The opening angle of two flank lines in degrees.
double OpeningAngle(const TdLine2D& lo, const TdLine2D& hi);
