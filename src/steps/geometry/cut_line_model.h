#pragma once
// The cut-line model that the cut-line step builds and every later step reads:
// CLn_LineCount cut lines of CutRes_CutLen samples each, on the grid
// x(j) = (j - CutRes_CutXZeroID) x CutRes_CutXInc. Their heights with a validity byte
// per sample (Cut_Lines), the raw heights (Cut_RawZValues) and the contour classes
// (Cut_Mask) hold one sub-array per cut line; the valid ranges (Cut_FirstValid,
// Cut_LastValid, Cut_VRangeValid) and the tilts and rating words one element per
// cut line.
//
// A host can change CLn_LineCount and CutRes_CutLen after the cut lines were made,
// and reach the arrays by pointer: the arrays are the truth, and a step checks them
// against the two parameters before it indexes them.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/line_table.h"

struct TCutLineCounts {
  int32_t Lines = 0;    // CLn_LineCount
  int32_t Samples = 0;  // CutRes_CutLen
};

// CLn_LineCount and CutRes_CutLen after the check that every per-cut-line line of
// `sampleLines` has one sub-array per cut line holding CutRes_CutLen samples (a
// profile line also their validity bytes) and every line of `valueLines` one element
// per cut line: -123 when the arrays hold other counts, -122 for a profile line
// without validity bytes.
TCutLineCounts CheckCutLineModel(std::initializer_list<int32_t> sampleLines,
                                 std::initializer_list<int32_t> valueLines = {});

// The same for the envelope lines of the cut contour (Cut_EnvLines, Cut_SegLow,
// Cut_SegHigh: one sub-array of five elements per cut line; the seven range lines
// five elements).
void CheckEnvelopeModel(int32_t lines);

// The whole model as the fine centre leaves it for the evaluations: the sample
// lines, the per-line values and the envelope. Returns the counts.
TCutLineCounts CheckCenteredCutLineModel();

// The valid range of one cut line's validity bytes: First is the first sample of
// the first run of five valid samples (the line's length when there is none), Last
// the last sample of the last such run found from the end down to sample 1 (0 when
// there is none); the range is usable when it spans at least seven samples.
struct TValidRange {
  int32_t First = 0;
  int32_t Last = 0;
  bool Usable = false;
};
TValidRange FindValidRange(std::span<const uint8_t> valid);

// The valid range of every cut line into Cut_FirstValid, Cut_LastValid and
// Cut_VRangeValid, and over the usable ranges the smallest first and largest last
// sample into CutRes_MinFirstValid (CutRes_CutLen when none) and
// CutRes_MaxLastValid (0 when none). Checks the model first.
void CalcCutValidRange();
