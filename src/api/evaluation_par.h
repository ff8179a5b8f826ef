#pragma once
// The evaluation parameter set: the settings of a measurement program that reach the
// calculation engine, each a typed record with its value, its default and optional
// limits. The program groups are copied into it when a program is loaded and back
// before one is saved; every calculation sends it into the engine's parameter
// registry unchanged. Its defaults are those the engine receives until a program is
// loaded; several differ from the program groups' defaults.

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "api/meas_program_groups.h"

class CSarvelsMeasProgram;

struct TEvalParBool {
  constexpr explicit TEvalParBool(bool initial = false) : Value(initial), Default(initial) {}

  bool Value;
  bool Default;
};

// An int or double setting. Limits, where the record has them, are fixed at
// construction and applied to every value stored: below Min becomes Min, then above
// Max becomes Max (so Max wins should it lie below Min).
template <class T>
struct TEvalParNumber {
  constexpr explicit TEvalParNumber(T initial = 0) : Value(initial), Default(initial) {}
  constexpr TEvalParNumber(T initial, T min, T max)
      : Value(initial), Default(initial), HasLimits(true), Min(min), Max(max) {}

  constexpr T Limited(T value) const {
    if (!HasLimits) return value;
    if (value < Min) value = Min;
    if (value > Max) value = Max;
    return value;
  }

  // Stores the limited value. A double that is not finite after the limits (NaN, or
  // an infinity that no limit stops) is refused: false, and the record unchanged, so
  // the engine never receives a value its steps cannot compute with.
  bool Store(T value) {
    const T limited = Limited(value);
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(limited)) return false;
    }
    Value = limited;
    return true;
  }

  T Value;
  T Default;
  bool HasLimits = false;
  T Min = 0;
  T Max = 0;
};

using TEvalParInt = TEvalParNumber<int32_t>;
using TEvalParDouble = TEvalParNumber<double>;

template <class Record>
using TEvalParElements = std::array<Record, kContourElementCount>;
template <class Record>
using TEvalParRegions = std::array<Record, kManualRegionCount>;

// An array of N copies of one record, for members with one record per element.
template <std::size_t N, class Record>
constexpr std::array<Record, N> Repeated(const Record& record) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Record, N>{((void)I, record)...};
  }(std::make_index_sequence<N>());
}

class TSarvelsEvaluationPar {
 public:
  static constexpr double kLowest = std::numeric_limits<double>::lowest();
  static constexpr double kHighest = std::numeric_limits<double>::max();

  TSarvelsEvaluationPar() = default;
  TSarvelsEvaluationPar(const TSarvelsEvaluationPar&) = default;
  TSarvelsEvaluationPar& operator=(const TSarvelsEvaluationPar&) = default;
  virtual ~TSarvelsEvaluationPar() = default;

  // Form type.
  TEvalParInt CEdgeType{0};
  TEvalParBool isSplitFlank_L{false};
  TEvalParBool isSplitFlank_H{false};
  TEvalParInt FlankTypeI_L{0, 0, 1};
  TEvalParInt FlankTypeI_H{0, 0, 1};
  TEvalParInt FlankTypeO_L{0, 0, 1};
  TEvalParInt FlankTypeO_H{0, 0, 1};
  TEvalParDouble ChamferAngle{90};
  TEvalParDouble WedgeAngleLo{15};
  TEvalParDouble WedgeAngleHi{15};
  TEvalParBool ForceLevelOnFlanks{false};
  TEvalParInt Undetectable{-1, -1, 4};

  // Evaluation mask (CalcBit): 21 selects radius, K-factor and chipping.
  TEvalParInt EvalOpt{21};

  // Center line and pre-processing.
  TEvalParInt LineCount{100};
  TEvalParBool ContourCorr{true};
  TEvalParDouble LeftBorder{0.5, -1, 1};
  TEvalParDouble RightBorder{0.5, -1, 1};
  TEvalParBool isReduceZ{false};
  TEvalParDouble ReducedZ{0.05};
  TEvalParBool InvertZProf{false};
  TEvalParBool isReduceZAuto{false};

  // Radius. notFixedLength is the negation of the program's isFixedLength.
  TEvalParBool notFixedLength{true};
  TEvalParDouble SearchThres{0.001};
  TEvalParBool isOuterSearch{true};
  TEvalParDouble FitLength{0.01};
  TEvalParDouble FitFormFactor{0, -1, 1};
  TEvalParBool isFullIteration{true};

  // Rating.
  TEvalParInt ExcludeCount{0};

  // Leveling and cut lines.
  TEvalParBool SkipLeveling{false};
  TEvalParBool isFixedLevelingX{false};
  TEvalParBool isFixedLevelingY{false};
  TEvalParDouble FixedLevelingX{0};
  TEvalParDouble FixedLevelingY{0};
  TEvalParBool useManCont{false};
  TEvalParRegions<TEvalParDouble> ManRegLo = Repeated<kManualRegionCount>(TEvalParDouble{0});
  TEvalParRegions<TEvalParDouble> ManRegHi = Repeated<kManualRegionCount>(TEvalParDouble{0});

  // K-factor.
  TEvalParDouble BreakOffThres{0.002, 0.0001, 100};
  TEvalParInt EvalMode{0, 0, 1};
  TEvalParInt RefFlank{0, 0, 1};
  TEvalParDouble FixedAngle{90, 10, 170};
  TEvalParBool UseManRanges{false};
  TEvalParDouble ManStartL1{0};
  TEvalParDouble ManEndL1{0};
  TEvalParDouble ManStartL3{0};
  TEvalParDouble ManEndL3{0};
  TEvalParBool MainEvalMode{false};

  // Contour elements, one record per element.
  TEvalParElements<TEvalParBool> calcAbsAng = Repeated<kContourElementCount>(TEvalParBool{false});
  TEvalParElements<TEvalParInt> AbsAngMode = Repeated<kContourElementCount>(TEvalParInt{0, -1, 4});
  TEvalParElements<TEvalParBool> calcContAng = Repeated<kContourElementCount>(TEvalParBool{false});
  TEvalParElements<TEvalParInt> ContAngMode = Repeated<kContourElementCount>(TEvalParInt{0, 0, 4});
  TEvalParElements<TEvalParBool> calcLen = Repeated<kContourElementCount>(TEvalParBool{false});
  TEvalParElements<TEvalParInt> LenMode = Repeated<kContourElementCount>(TEvalParInt{0, 0, 4});
  TEvalParDouble HolderTiltHor{0};
  TEvalParDouble HolderTiltVer{0};

  // Form deviation: the nominal shape (at most one of the two flags is meant to be
  // set) and the lower and upper evaluation areas, the lower below 0, the upper above.
  TEvalParBool useNomRad{false};
  TEvalParDouble NomRad{0.05};
  TEvalParBool useNomEllipse{false};
  TEvalParDouble NomSemiAxis_A{0.05};
  TEvalParDouble NomSemiAxis_B{0.03};
  TEvalParDouble LAreaLoPos{0, kLowest, 0};
  TEvalParDouble LAreaHiPos{0, kLowest, 0};
  TEvalParDouble UAreaLoPos{0, 0, kHighest};
  TEvalParDouble UAreaHiPos{0, 0, kHighest};

  // Copies the program groups into the set after a program was read, and the set
  // back into the groups before one is written (program_conversion.h). False, with
  // nothing copied, without a program object or with its groups not all bound.
  bool ImportFromProgram();
  bool ExportToProgram() const;

  // The measurement program object whose groups the set is copied from and into;
  // owned by the main object, which sets it.
  CSarvelsMeasProgram* MeasProgram = nullptr;
};
