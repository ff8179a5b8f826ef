#pragma once
// Results access of the high-level interface: the scalar results of
// Sarvel_GetResult (statistics over the cut lines from the engine's result buffer),
// the per-cut-line results of Sarvel_GetResultLine (from the engine's lines) and
// their availability. Identifiers that these tables do not serve go to the
// contour-element part. Nothing is kept: every call reads the engine's current state.

#include <cstdint>

#include "api/results_base.h"
#include "api/results_cont1.h"

class TSarvelsResults : public TSarvelsResultsBase {
 public:
  TSarvelsResults() = default;
  ~TSarvelsResults() override = default;

  // 0, or -2506 (bit not in the evaluation mask, value unreadable), -2504 (result
  // not available, identifier not served); *value is 0 on every failure.
  int32_t GetResult(int32_t id, double* value);
  // As GetResult for one cut line; *valid says whether the identifier is a
  // per-cut-line result.
  int32_t GetResultLine(int32_t id, int32_t cutLine, double* value, bool* valid);
  bool ResultAvailable(int32_t id);
  bool ResultAvailableLine(int32_t id, int32_t cutLine);

  TSarvelsResultsCont1 Cont1;
  // The sizes of the last calculation's image.
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
};
