#pragma once
// The fifteen quantities of the contour elements, measured on the envelope lines of
// a cut line: the absolute angle of each element against a reference direction, the
// contour angle between neighbouring elements and the length of the inner elements.
// Which of them a run measures is the host's switch, limited by the elements that the
// form type provides.

#include <array>
#include <cstdint>

#include "base/plane_geometry.h"
#include "base/spatial_geometry.h"
#include "steps/geometry/contour_envelope.h"

enum TContourQuantity : int32_t { kAbsoluteAngle = 0, kContourAngle = 1, kElementLength = 2, kQuantityCount = 3 };

using TElementFlags = std::array<bool, EnvelopeElement::Count>;
// One row of five flags per quantity.
using TContourSwitches = std::array<TElementFlags, kQuantityCount>;
using TEnvelopeLines = std::array<TdLine2D, EnvelopeElement::Count>;

// The rating criterion of a quantity of element k, also the number of its result
// slot: 16 + k for the absolute angles, 21 + k for the contour angles, 26 + k for the
// lengths.
int32_t ContourCriterion(TContourQuantity quantity, int32_t k);

// The host's switches limited by the elements that exist. Contour angle 0 joins the
// two inner flanks where there is no chamfer, contour angle k (1 to 4) elements k - 1
// and k; the length of an inner element needs the elements on both of its sides.
TContourSwitches SwitchedQuantities(const TElementFlags& exists, const TContourSwitches& requested);

// Bit k set for element k.
int32_t ElementMask(const TElementFlags& flags);

// The inclination of the cut direction from a to b against the horizontal plane of
// the holder, in degrees, positive where the cut falls.
double ReferenceAngle(const TdPoint3D& a, const TdPoint3D& b);

// The absolute angle of element k in degrees: its direction angle less the reference
// angle; for elements 3 and 4, which fall towards the end of the cut, -90 less that.
double AbsoluteAngle(const TdLine2D& line, double referenceAngle, int32_t k);

// The elements whose envelope lines contour angle k compares.
struct TElementPair {
  int32_t First, Second;
};
TElementPair ContourAnglePair(int32_t k);

// Contour angle k in degrees between the envelope lines of its pair: for k = 0 the
// wedge angle 180 - a1 + a3 between the inner flanks, for k = 1 to 4 the turn
// a(k - 1) - a(k) from one element to the next.
double ContourAngle(const TEnvelopeLines& lines, int32_t k);
