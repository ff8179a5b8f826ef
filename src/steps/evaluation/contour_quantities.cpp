/*
 * Turns the envelope lines of a cut line into angles in degrees and decides which quantities can
 * be measured at all. A quantity and an element index together select a switch and a criterion
 * number, so both use the same quantity-by-element order. Angles are taken from the lines'
 * directions in radians and converted here, and the functions keep no state between calls.
 */
#include "steps/evaluation/contour_quantities.h"

#include <cmath>

#include "base/debug_check.h"
#include "base/portable_math.h"

namespace {

using pmath::kPi;
constexpr int32_t kFirstCriterion = 16;
constexpr int32_t kElements = EnvelopeElement::Count;

// The pairs of elements of the contour angles 0 to 4.
constexpr TElementPair kContourPairs[kElements] = {{1, 3}, {0, 1}, {1, 2}, {2, 3}, {3, 4}};

// Whether the form type lets quantity q of element k be measured.
bool Measurable(const TElementFlags& e, TContourQuantity q, int32_t k) {
  switch (q) {
    case kAbsoluteAngle: return e[k];
    // Angle 0 needs element 2 to be absent, while angles 2 and 3 need it present, so angle 0 is
    // never switched on together with either of them.
    case kContourAngle: return k == 0 ? e[1] && e[3] && !e[2] : e[k - 1] && e[k];
    case kElementLength:
      switch (k) {
        case 1: return e[0] && e[1] && (e[2] || e[3]);
        case 2: return e[1] && e[2] && e[3];
        case 3: return e[3] && e[4] && (e[1] || e[2]);
        default: return false;  // the outer parts end nowhere on the cut
      }
    case kQuantityCount: break;
  }
  return false;
}

}  // namespace

// Quantities are laid out in blocks of kElements: the length of element 2 gives 16 + 2 * 5 + 2 =
// 28.
int32_t ContourCriterion(TContourQuantity quantity, int32_t k) { return kFirstCriterion + quantity * kElements + k; }

TContourSwitches SwitchedQuantities(const TElementFlags& exists, const TContourSwitches& requested) {
  TContourSwitches on{};
  for (int32_t q = 0; q < kQuantityCount; ++q) {
    for (int32_t k = 0; k < kElements; ++k) {
      on[q][k] = requested[q][k] && Measurable(exists, static_cast<TContourQuantity>(q), k);
    }
  }
  return on;
}

int32_t ElementMask(const TElementFlags& flags) {
  int32_t mask = 0;
  for (int32_t k = 0; k < kElements; ++k) mask |= flags[k] ? 1 << k : 0;
  return mask;
}

double ReferenceAngle(const TdPoint3D& a, const TdPoint3D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  // The minus sign makes a falling cut positive: a drop of 1 over a horizontal run of 1 gives
  // atan2(-1, 1) = -45, returned as 45.
  return -pmath::Atan2(b.z - a.z, std::sqrt(dx * dx + dy * dy)) * 180 / kPi;
}

double AbsoluteAngle(const TdLine2D& line, double referenceAngle, int32_t k) {
  const double w = line.Angle() * 180 / kPi - referenceAngle;
  return k >= EnvelopeElement::InnerFlank1 ? -90 - w : w;
}

TElementPair ContourAnglePair(int32_t k) {
  SARVELS_DCHECK(k >= 0 && k < kElements);
  return kContourPairs[k];
}

double ContourAngle(const TEnvelopeLines& lines, int32_t k) {
  const TElementPair pair = ContourAnglePair(k);
  const double a = lines[pair.First].Angle(), b = lines[pair.Second].Angle();
  // With a at 45 degrees and b at -45 degrees the wedge is 135 - 45 = 90.
  if (k == 0) return (kPi - a) * 180 / kPi + b * 180 / kPi;
  return (a - b) * 180 / kPi;
}
