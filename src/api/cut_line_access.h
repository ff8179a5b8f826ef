#pragma once
// The array results of the high-level interface: the trimmed points of the cut
// lines in 2-D and 3-D, the centre line, the chipping characteristics and the
// result-valid map. The host passes arrays without their sizes and sizes them with
// the matching count function; each body writes exactly that count, computed in
// the same call from the same engine state.
//
// The functions throw the engine's TErr (guard -21 / -9, a line that cannot be
// read); the exports turn it into their failure results.

#include <cstdint>

#include "api/valid_array.h"
#include "base/spatial_geometry.h"
#include "imaging/valid_image.h"

// Sources of a cut line's heights.
namespace CutLineZSource {
inline constexpr int32_t Raw = 0;         // Cut_RawZValues
inline constexpr int32_t BallFiltered = 2;  // RC_BallFlt
// any other value: the cut line itself (Cut_Lines)
}  // namespace CutLineZSource

// The number of sub-arrays of Cut_Lines; -1 when it is no per-cut-line line.
int32_t GetNumCutLines();
// n - n / 5 for a cut line of n valid samples; 0 without Cut_Lines, for a cut line
// outside, or one without validity array.
int32_t GetNumCutLineValues(int32_t cutLine);
// The cut line's valid samples after the first n / 10: GetNumCutLineValues points
// x = OffsetX + j x ScaleX with the z source's sample j. 0; -2502 for a null array;
// -2531 without cut-line data, for a cut line outside, or for a z source shorter
// than the cut line.
int32_t GetCutLine(int32_t cutLine, double* x, double* z, int32_t zSource);
// The same points in leveled 3-D coordinates; with origin 0 shifted by half the
// profile's extent. 0; -2502; -2505 for a cut line outside; -2531.
int32_t GetCutLine3D(const TImBufValid& profile, int32_t cutLine, int32_t origin, double* x, double* y, double* z,
                     int32_t zSource);
// A point (x, z) of cut line i in leveled coordinates after the fine centring;
// (0, 0, 0) while the fine centre is not valid or anything cannot be read.
TdPoint3D CutLinePointTo3D(int32_t cutLine, double x, double z) noexcept;

// The smallest of the lengths of CLn_CenterX, CLn_CenterY and CLn_CenterZ.
int32_t GetNumCenterLinePoints();
// Copies GetNumCenterLinePoints samples of each; false for a null array or none.
bool GetCenterLine(double* x, double* y, double* z);
// CLn_CenterX and CLn_CH_CenterZFlt, at most GetNumCenterLinePoints samples; false
// for a null array or none.
bool GetChippingCharacteristics(double* x, double* z);

// The map of the profile's mask: 255 valid between the pre-processing borders, 1
// valid outside them, 0 invalid. Null without mask or when the map cannot be made.
uint8_t* PtrToResultProfileValidData(const TImBufValid& profile, TValidArray& map) noexcept;
