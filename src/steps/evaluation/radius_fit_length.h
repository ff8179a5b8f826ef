#pragma once
// The fit length of each radius set: fixed, or found by iterating circle fits until
// the window spans about the circle's diameter, either with one length for all cut
// lines or with a length per cut line; and the final fit window that follows from it.

#include "steps/evaluation/radius_run.h"

// F of set s and its final window (RC_TRFitLenLo/Hi with bend correction,
// RadRes_FitLoID/HiID without). -77 when a search finds no circle or does not
// converge, -101 for a final window outside the line, -104 for a negative
// bend-corrected window.
void FindFitLength(TRadiusRun& run, int32_t s);
