#pragma once
// Moving a cut line along itself by whole samples, as the fine centre does to put
// each line's apex on the zero index, and the record that lets the fine centre and
// the cut contour run again on the lines as the cut-line step sampled them.
//
// A shift moves the samples, not the grid: after shifting line i by s, its sample
// j holds what sample j - s held, and Cut_ZeroMove[i] holds the whole shift, so a
// sample still maps to the leveled point of the grid minus Cut_ZeroMove x step.
// Samples pushed off the line are lost. So a second run of the fine centre, or of
// the cut contour before it, without the cut-line step would start from lines
// already moved while Cut_ZeroMove starts again at 0: before it shifts a line, the
// fine centre keeps a copy of it as the cut contour left it, and both steps put
// that copy back first. A copy is only put back when the line still holds exactly
// what the shift left (the same arrays, the same contents); lines that someone else
// has changed or replaced since are left as they are.

#include <cstdint>

// Shifts cut line `line` by s samples, towards higher indices for s > 0: the heights
// and validity of Cut_Lines, Cut_RawZValues and Cut_Mask move together, the |s|
// vacated samples become height 0, invalid, class 0 (all of them for |s| >= the
// length), Cut_ZeroMove[line] grows by s, and each valid envelope line with its
// Cut_SegLow and Cut_SegHigh moves by s x the line's X step. The valid range of the
// line, CutRes_MinFirstValid, CutRes_MaxLastValid and Cut_SegMinMaxValid are marked
// unknown (-1, false) until they are computed again. s = 0 does nothing. -123 when
// the line's arrays are missing or of other lengths.
void ShiftCutLine(int32_t line, int32_t s);

// ShiftCutLine, after keeping a copy of the line for RestoreShiftedCutLines.
void ShiftCutLineRecorded(int32_t line, int32_t s);

// Puts every recorded line back as it was before its shift, when it still holds what
// the shift left, and forgets the record. True when a line was put back. With
// `withEnvelope` the envelope and segment lines must be those the shift moved and
// are put back too (the fine centre running again); without it only the samples are
// compared and put back (the cut contour, whose invalidation has replaced the
// envelope lines and which makes them anew).
bool RestoreShiftedCutLines(bool withEnvelope);

// Forgets the record: the cut-line step has made new lines.
void ForgetCutLineShifts();
