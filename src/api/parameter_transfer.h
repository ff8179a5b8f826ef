#pragma once
// The transfer of the evaluation parameter set into the engine's parameter registry,
// run at the start of every calculation: the only road by which the high-level
// settings reach the engine. The set is sent group by group, row by row
// (parameter_transfer_rows.inc), each value unchanged; a group whose send failed
// reports its code, and the other rows and groups are sent all the same.

#include <cstdint>

#include "api/evaluation_par.h"

// The codes of the groups whose send failed.
namespace TransferCode {
inline constexpr int32_t FormType = -1571;
inline constexpr int32_t CenterLine = -1572;  // centre line and pre-processing
inline constexpr int32_t Radius = -1574;
inline constexpr int32_t Leveling = -1576;    // leveling and cut lines
inline constexpr int32_t KFactor = -1577;
inline constexpr int32_t ContourElements = -1578;
inline constexpr int32_t FormDeviation = -1579;
}  // namespace TransferCode

class TSarvelsEvaluationParameterAdmin {
 public:
  explicit TSarvelsEvaluationParameterAdmin(TSarvelsEvaluationPar* evaluationPar = nullptr)
      : EvaluationPar(evaluationPar) {}
  TSarvelsEvaluationParameterAdmin(const TSarvelsEvaluationParameterAdmin&) = default;
  TSarvelsEvaluationParameterAdmin& operator=(const TSarvelsEvaluationParameterAdmin&) = default;
  virtual ~TSarvelsEvaluationParameterAdmin() = default;

  // Sends every group in the order below; 0, or the code of the first group that
  // reported one. Each group also answers -103 when the admin holds no set. The
  // engine guard after the form-type rows and the rating-exclude count are not
  // guarded: their TErr leaves the transfer, and the groups after it are not sent.
  int32_t TransferAll();

  // After its rows, normalises the engine's form type as the engine's own
  // consistency check corrects it; the set keeps its values.
  int32_t TransferFormType();
  int32_t TransferCenterLine();
  // The count for every evaluation; always 0 with a set. A negative count throws
  // the engine's -100.
  int32_t TransferRatingExclude();
  int32_t TransferRadius();
  int32_t TransferLeveling();
  int32_t TransferKFactor();
  // Only when the evaluation mask selects the contour elements (else 0); the
  // absolute angles of elements 0 to 3 are switched on in the set first, so the
  // switch persists.
  int32_t TransferContourElements();
  // Only when the evaluation mask selects the form deviation (else 0).
  int32_t TransferFormDeviation();

  // One value into the registry parameter `id`, value only: its limits are neither
  // applied nor changed. False, with the registry unchanged, for a null value, an
  // ID without parameter, a parameter of another type, or a module that is not
  // initialised or busy. Nothing is thrown.
  static bool SetPBBool(int32_t id, const bool* value, bool negate) noexcept;
  static bool SetPBInt(int32_t id, const int32_t* value) noexcept;
  // Sends factor × value.
  static bool SetPBDouble(int32_t id, const double* value, double factor) noexcept;

  // The parameter set, owned by the main object, which sets the pointer.
  TSarvelsEvaluationPar* EvaluationPar;
};
