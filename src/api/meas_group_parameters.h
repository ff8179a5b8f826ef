#pragma once
// The parameter identifiers of the Meas group (11 to 16 ints, 17 its MeasTypeName),
// which the main object serves itself: values are stored and read unchanged, without
// limits or checks. Results are ParameterCode values; nothing is thrown.

#include <cstdint>
#include <string>
#include <string_view>

#include "api/meas_program_groups.h"
#include "api/parameter_ids.h"

// Done, or Refused for an identifier that is no int field of the group.
int32_t SetMeasGroupInt(TMeasGroup& meas, int32_t id, int32_t value) noexcept;
// As SetMeasGroupInt; *out is written only on success (Refused for a null out).
int32_t GetMeasGroupInt(const TMeasGroup& meas, int32_t id, int32_t* out) noexcept;

// Done, or Refused for an identifier that is no text field of the group, and when
// there is no memory for the text; the field then keeps its old text.
int32_t SetMeasGroupText(TMeasGroup& meas, int32_t id, std::string_view text) noexcept;
// The text field of the identifier; null for every other identifier.
const std::string* MeasGroupText(const TMeasGroup& meas, int32_t id) noexcept;
