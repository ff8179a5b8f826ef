#pragma once
// Centered cut lines of analytic edge profiles, as steps 23 to 25 leave them: the
// heights with their validity bytes on the grid x(j) = (j - j0) x step, the contour
// mask, the envelope lines joined at their corners, the segment ranges, the valid
// ranges, a zero shift and the result parameters. The evaluation steps read these.

#include <cstdint>
#include <vector>

#include "tools/edge_image/edge_image.h"

struct TCutGrid {
  int32_t Samples = 1201;  // N
  int32_t ZeroId = 600;    // j0
  double Step = 0.001 / 3;  // three samples per row of a 0.001 mm image
};

// One cut line's profile: the ridge of Shape (Radius, FlankAngleLo, FlankAngleHi)
// with its sharp corner at x = 0, or with Chamfer > 0 a flat land of that width
// centred on x = 0 whose two corners are rounded with Shape.Radius. Heights are
// relative to the sharp corner(s), raised by HeightOffset; the envelope lines are the
// exact straight parts.
struct TCutProfile {
  TEdgeShape Shape;
  double Chamfer = 0;
  double HeightOffset = 0;
  double Digit = 0;  // > 0: heights rounded to multiples of it, as from a height image
};

double CutProfileHeight(const TCutProfile& profile, double x);

// A rounding of the profile: the x range of its arc (outside it the profile is
// straight) and its circle's centre.
struct TRounding {
  double Lo = 0, Hi = 0;
  double CenterX = 0, CenterZ = 0;
};
// The rounding of a ridge (corner 0), or of corner 0 (low x) or 1 of a chamfer.
TRounding RoundingOf(const TCutProfile& profile, int corner);

// Sizes the whole centred cut-line model for `lines` cut lines of the grid, as steps
// 23 to 25 leave it, with the grid parameters, work image 3 holding data (X scale
// resolution) and CutRes_FineCenterValid set: heights 0 with every sample valid, the
// profile scales of the grid, raw heights and classes 0, envelope lines not valid,
// segment ranges not valid, whole valid ranges, no shift, cleared rating words. An
// evaluation reads a model whose sizes match CLn_LineCount and CutRes_CutLen.
void SizeCenteredCutLineModel(const TCutGrid& grid, int32_t lines, double resolution = 0.001);

// Writes one cut line per profile into the engine, with the parameters of the grid,
// work image 3 holding data (X scale resolution) and CutRes_FineCenterValid set.
// The edge type and inner flank types are the caller's (form-type parameters);
// chamfered profiles need FTy_CEdgeType = 2 for their top line.
void LoadCenteredCutLines(const TCutGrid& grid, const std::vector<TCutProfile>& profiles, double resolution = 0.001);
