#pragma once
// The envelope lines of the cut lines, as the cut-contour step leaves them in the
// line registry for the steps after it: per cut line one straight line per contour
// element in the profile's (x, z) plane, joined at the corners (Cut_EnvLines), and
// the x range of each element's segment as fitted (Cut_SegLow, Cut_SegHigh); over
// all cut lines the statistics of these ranges (Cut_SegLoMinX to Cut_SegMinMaxValid).
// Readers take them from the lines through the helpers below.

#include <array>
#include <cstdint>

#include "base/plane_geometry.h"

// Contour elements of a cut line: the index of its envelope line; Cut_Mask holds the
// index + 1 for the samples of the element.
namespace EnvelopeElement {
inline constexpr int32_t OuterFlank0 = 0;  // outer part of split flank 0
inline constexpr int32_t InnerFlank0 = 1;
inline constexpr int32_t Top = 2;  // chamfer or top
inline constexpr int32_t InnerFlank1 = 3;
inline constexpr int32_t OuterFlank1 = 4;  // outer part of split flank 1
inline constexpr int32_t Count = 5;
}  // namespace EnvelopeElement

// The elements the form type provides: an outer part where its flank is split and
// of outer type 0, an inner flank of type 0, the chamfer on edge type 2.
std::array<bool, EnvelopeElement::Count> ElementsOfFormType();

// The envelope line of an element of one cut line; not Valid when it has none.
TdLine2D EnvelopeLine(int32_t cutLine, int32_t element);

// Start and end x of an element's segment as fitted, before the corners; 0 and 0
// when the element has no line.
struct TFittedSegment {
  double Low = 0;
  double High = 0;
};
TFittedSegment FittedSegment(int32_t cutLine, int32_t element);

// Minimum, maximum and mean of the fitted segment limits of one element over the
// cut lines where the element has a line; all 0 and Valid false when none has.
struct TSegmentRange {
  double LowMin = 0, LowMax = 0, LowMean = 0;
  double HighMin = 0, HighMax = 0, HighMean = 0;
  bool Valid = false;
};
TSegmentRange SegmentRange(int32_t element);

// Sizes the seven range lines to one element per contour element, all 0 / false.
void ResetSegmentRanges();
// Fills the seven range lines from Cut_EnvLines, Cut_SegLow and Cut_SegHigh of all
// CLn_LineCount cut lines. Run again by whoever moves the envelope lines.
void CalcSegmentRanges();
