#pragma once
// The second half of the flank mask: of each surface class its longest run down
// every column, the clearing of the short runs beside it and the order the classes
// keep down a column around those runs, with every pixel outside the surviving runs
// set to the class of no surface.
//
// CleanUpClasses does it in two sweeps down the rows with SSE2, eight columns at a
// time, keeping each column's run state in arrays of the image width: one sweep
// finds every class's longest runs, the other writes classes and members. The
// per-class passes it replaces (a threshold mask, the column walks of
// column_runs.h, a fill) stay as CleanUpClassesPlain, the reference the tests
// compare it with.

#include <cstdint>
#include <span>

#include "imaging/height_image.h"
#include "imaging/valid_field.h"

// classDigits: the class digit of every surface with a peak, in slot order. On
// return members marks the pixels that stay in their class (a mask of classes' size,
// allocated here), and every other pixel holds noSurface. For each class, in order:
// its pixels E, the longest run of E down each column (the topmost of equal ones,
// b pixels), E without its runs of at most floor(floor(b / 2) / 8) pixels joins
// members; every pixel outside members gets noSurface; then, for each class with
// digit L and each column with a longest run, a member at or below the run's first
// row with a digit above L, or at or above its last row with a digit below L, gets
// noSurface and leaves members. A user break is tested between the sweeps.
void CleanUpClasses(TImBuf& classes, std::span<const int16_t> classDigits, int16_t noSurface, TValidField& members);
void CleanUpClassesPlain(TImBuf& classes, std::span<const int16_t> classDigits, int16_t noSurface,
                         TValidField& members);
