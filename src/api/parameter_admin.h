#pragma once
// Access to the evaluation parameter set by parameter identifier, with the unit
// conversions of the high-level interface (percent values, the scale -5 to 5): the
// set itself holds the values the engine receives. Identifiers of the Meas group are
// not served here (meas_group_parameters.h).
//
// Every operation returns a ParameterCode: Done, Refused for an identifier that this
// family does not serve or a value that is refused, NoParameterSet without a set.
// Getters write *out only on success. Nothing is thrown.

#include <cstdint>

#include "api/evaluation_par.h"
#include "api/parameter_ids.h"

class TSarvelsParameterAdmin {
 public:
  explicit TSarvelsParameterAdmin(TSarvelsEvaluationPar* evaluationPar = nullptr)
      : EvaluationPar(evaluationPar) {}
  TSarvelsParameterAdmin(const TSarvelsParameterAdmin&) = default;
  TSarvelsParameterAdmin& operator=(const TSarvelsParameterAdmin&) = default;
  virtual ~TSarvelsParameterAdmin() = default;

  int32_t SetBool(int32_t id, bool value) noexcept;
  int32_t SetInt(int32_t id, int32_t value) noexcept;
  // A value that is NaN, or infinite where the member has no limit to stop it, is
  // refused.
  int32_t SetFloat(int32_t id, double value) noexcept;

  int32_t GetBool(int32_t id, bool* out) const noexcept;
  // Not const: reading the nominal shape makes its two flags exclusive.
  int32_t GetInt(int32_t id, int32_t* out) noexcept;
  int32_t GetFloat(int32_t id, double* out) const noexcept;

  // The parameter set, owned by the main object, which sets the pointer.
  TSarvelsEvaluationPar* EvaluationPar;
};
