#pragma once
// Where the form deviation (step 35) meets the engine: its settings from the
// parameter registry, and its per-cut-line lines, sized with their initial values
// at the start of a run and written from the cut-line records after every phase.

#include <cstdint>
#include <vector>

#include "base/arrays.h"
#include "steps/evaluation/form_deviation_cut.h"

// Reads the settings (X is built later). A nominal radius, or a semi-axis of the
// ellipse in use, that is not a finite positive number fails with -100: the shape
// would divide by it.
TFDvSettings ReadFDvSettings();

// The step's lines with one element (or one sub-array) per cut line, bound once a
// run has sized them.
struct TFDvLines {
  TDoubleAr *Slope, *Angle, *Radius, *EllipseA, *EllipseB, *DeltaLo, *DeltaHi;
  TIntAr *ZeroId, *ArcFirst, *ArcLast;
  TIntAr *LoAreaFirst, *LoAreaLast, *LoAreaDev, *HiAreaFirst, *HiAreaLast, *HiAreaDev;
  TdLine2DAr *Lo, *Hi, *LoTangent, *HiTangent;
  TdPoint2DAr *Top, *Center;
  TCuStatsAr *DevLo, *DevArc, *DevHi, *DevAll;
};

// The setup of a run: every line of the step sized for n cut lines (L samples for
// the profile lines) with its initial values (0; -1 for the apex and the index
// lines), then bound.
TFDvLines ResetFormDeviationLines(int32_t lines, int32_t samples);

// The records of the cut lines in their initial state, bound to the heights of
// Cut_Lines and to the samples of FD_RefZ and FD_DeltaZ. -123 for a cut line of
// another length than L, or a valid range outside it (Cut_FirstValid outside 0 .. L,
// Cut_LastValid outside 0 .. L - 1).
std::vector<TFDvCut> LoadFDvCuts(const TFDvSettings& settings);

// Writes one record into the lines.
void StoreFDvCut(const TFDvLines& lines, int32_t c, const TFDvCut& cut);
