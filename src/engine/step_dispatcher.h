#pragma once
// The step dispatcher: runs a step ID in a mode, by the step table. Single steps
// call their step function; the chain IDs run their sub-steps in order.

#include <cstdint>

namespace StepId {
inline constexpr int32_t Prefilter = 1;
inline constexpr int32_t Leveling = 10;  // 11 to 15
inline constexpr int32_t DeterminXSlope = 11;
inline constexpr int32_t DeterminHist = 12;
inline constexpr int32_t AnalyseHist = 13;
inline constexpr int32_t CreateMask = 14;
inline constexpr int32_t LevelImages = 15;
inline constexpr int32_t CutLineChain = 20;  // 21 to 25
inline constexpr int32_t CenterLine = 21;
inline constexpr int32_t CutPos = 22;
inline constexpr int32_t CutLines = 23;
inline constexpr int32_t CutContour = 24;
inline constexpr int32_t FineCenter = 25;
inline constexpr int32_t Radius = 30;
inline constexpr int32_t FormDeviation = 35;
inline constexpr int32_t KFactor = 40;
inline constexpr int32_t Chamfer = 45;
inline constexpr int32_t Chipping = 50;
inline constexpr int32_t ContourElements = 55;
inline constexpr int32_t Geometry = 60;     // 1, 10, 20
inline constexpr int32_t Evaluations = 70;  // the selected evaluations
inline constexpr int32_t Everything = 80;   // 60, 70
inline constexpr int32_t SourceImages = 99901;
inline constexpr int32_t SpareImages = 99902;
}  // namespace StepId

// Modes: 0 test and compute; 1 applicability and prerequisites only; 2 only the
// form-type tests; 3 every test of mode 0 without computing.
namespace StepMode {
inline constexpr int32_t Compute = 0;
inline constexpr int32_t Prerequisites = 1;
inline constexpr int32_t FormTypeOnly = 2;
inline constexpr int32_t TestOnly = 3;
}  // namespace StepMode

using TStepFunction = void (*)(int32_t mode);

// The step functions by step ID (the single steps 1, 11-15, 21-25, 30-55).
struct TStepTable {
  TStepFunction Functions[StepId::ContourElements + 1] = {};
};

// The table the dispatcher uses. Tests replace entries with recording steps.
TStepTable& StepTable();
// The table with every step function of the library.
TStepTable DefaultStepTable();
// True for the IDs of single steps.
bool IsSingleStep(int32_t step);

// Runs `step` in `mode`: -100 for a mode outside 0 to 3; an ID outside the step
// table runs nothing. A chain stops at the first failing step.
void RunStep(int32_t step, int32_t mode);

// The evaluation step of a selection bit (1 -> 30, ..., 32 -> 55); -1 otherwise.
int32_t SelectionBitToStep(int32_t bit);
