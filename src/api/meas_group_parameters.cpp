#include "api/meas_group_parameters.h"

#include <variant>

#include "api/parameter_id_table.h"

namespace {

// The field of type T that the identifier names; null when it names none.
template <class T>
T TMeasGroup::* FieldOf(int32_t id) {
  const TMeasGroupIdRow* row = FindMeasGroupIdRow(id);
  if (row == nullptr) return nullptr;
  const auto* field = std::get_if<T TMeasGroup::*>(&row->Field);
  return field == nullptr ? nullptr : *field;
}

}  // namespace

int32_t SetMeasGroupInt(TMeasGroup& meas, int32_t id, int32_t value) noexcept {
  const auto field = FieldOf<int32_t>(id);
  if (field == nullptr) return ParameterCode::Refused;
  meas.*field = value;
  return ParameterCode::Done;
}

int32_t GetMeasGroupInt(const TMeasGroup& meas, int32_t id, int32_t* out) noexcept {
  const auto field = FieldOf<int32_t>(id);
  if (field == nullptr || out == nullptr) return ParameterCode::Refused;
  *out = meas.*field;
  return ParameterCode::Done;
}

int32_t SetMeasGroupText(TMeasGroup& meas, int32_t id, std::string_view text) noexcept {
  const auto field = FieldOf<std::string>(id);
  if (field == nullptr) return ParameterCode::Refused;
  try {
    (meas.*field).assign(text);  // a string that throws keeps its old text
  } catch (...) {
    return ParameterCode::Refused;  // no memory for the text
  }
  return ParameterCode::Done;
}

const std::string* MeasGroupText(const TMeasGroup& meas, int32_t id) noexcept {
  const auto field = FieldOf<std::string>(id);
  return field == nullptr ? nullptr : &(meas.*field);
}
