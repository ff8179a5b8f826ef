#pragma once
// Contour-element results of the high-level interface (identifiers 101 to 174):
// statistics of the elements' absolute angles relative to a reference element,
// computed once per calculation, together with the engine's contour-angle and
// length statistics, the per-cut-line values and the envelope lines.
//
// Each calculation that reaches the statistics records what they were made for (the
// cut-line count and the absolute-angle switches) and whether they completed; only
// completed statistics are served, so values of an earlier or partial run never
// appear as results of the current one.

#include <array>
#include <cstdint>
#include <memory>

#include "api/meas_program_groups.h"
#include "api/results_base.h"

class TSarvelsResultsCont1 : public TSarvelsResultsBase {
 public:
  TSarvelsResultsCont1() = default;
  ~TSarvelsResultsCont1() override = default;

  // The statistics of every switched-on element over the cut lines. 0 (also when no
  // switch is set, or when a value cannot be read: -2506, then the statistics stay
  // incomplete); -103 without a parameter set or without memory for the buffers;
  // -2501 for a cut-line count below 1 or a switched-on element with fewer than two
  // values.
  int32_t ComputeStatistics();
  // The reference element's absolute angle on cut line i, negated for elements 3
  // and 4; 0 for the reference -1. -2506 for a reference that is absent or outside
  // -1 to 4, or a value that cannot be read; -103 without a parameter set.
  int32_t GetReferenceValue(int32_t cutLine, double* out);
  // Five buffers of at least n doubles, all 0. False (no buffers) when memory runs
  // out or n is below 1.
  bool AllocValueBuffers(int32_t n) noexcept;
  // Element `index` of sub-array `subArray` of a per-cut-line line times factor,
  // under the contour-element bit of the evaluation mask. 0; -2506 on any failure.
  int32_t GetArrayLineValue(int32_t line, int32_t subArray, int32_t index, double factor, double* out);

  // The identifiers 101 to 174 (-2507 for any other; -2504 for a failed gate).
  int32_t GetResult(int32_t id, double* value);
  int32_t GetResultLine(int32_t id, int32_t cutLine, double* value, bool* valid);
  bool ResultAvailable(int32_t id);
  bool ResultAvailableLine(int32_t id, int32_t cutLine);

  // Element k's absolute angle on cut line i in Buffers[k][i].
  std::array<std::unique_ptr<double[]>, kContourElementCount> Buffers;
  std::array<double, kContourElementCount> Means{};
  std::array<double, kContourElementCount> Minima{};
  std::array<double, kContourElementCount> Maxima{};
  std::array<double, kContourElementCount> StdDevs{};
  int32_t BufferCount = 0;

  // What the last statistics were made for, and whether they completed.
  bool StatisticsComplete = false;
  int32_t StatisticsLineCount = 0;
  std::array<bool, kContourElementCount> StatisticsSwitches{};

 private:
  bool ElementPresent(int32_t element) const;
  bool ReferenceGatePasses() const;
  bool AngleGatePasses(int32_t element) const;
  bool StatisticsServed(int32_t element) const;
  bool IndexInside(int32_t cutLine) const;
};
