#pragma once
// The measurement program groups: one plain record per section of a measurement
// program file, holding every key of that section, also those that nothing else
// reads. Each field is named by its key and keeps its key's order; the member
// initialisers are the values the main object starts with. A field of n elements is
// stored under numbered keys by the program file.
//
// int is 32-bit signed, bool one byte, double 64-bit, text a narrow byte string.

#include <array>
#include <cstdint>
#include <string>

#include "base/plane_geometry.h"

// Contour elements 0 to 4: outer part of split flank 0, inner flank 0, chamfer or
// top, inner flank 1, outer part of split flank 1.
inline constexpr int32_t kContourElementCount = 5;
// Manual contour regions of the cut lines.
inline constexpr int32_t kManualRegionCount = 5;

// Section "Info".
struct TInfoGroup {
  int32_t Tag = 1;
  double LastChangeDateTime = 0;
  std::string User;
  std::string Remarks;

  bool operator==(const TInfoGroup&) const = default;
};

// Section "Options".
struct TOptionsGroup {
  bool hasRadEval = true;
  bool hasFormEval = true;
  bool hasKFEval = true;
  bool hasChipEval = true;
  bool hasPhaseEval = false;
  bool enRecalc = true;
  int32_t BigResID = -1;
  bool MainEvalMode = false;
  int32_t EvalOpt = 0;

  bool operator==(const TOptionsGroup&) const = default;
};

// Section "Meas": settings of the measuring head, kept for the host.
struct TMeasGroup {
  std::string MeasTypeName;
  std::string MSubTypeName;
  std::string IlumFieldName;
  int32_t ProGain = 10;
  int32_t CamGain = 10;
  int32_t IlluminantGain = 90;
  int32_t CamShutter = 10000;
  int32_t CamShutterTimeBase = 1;
  int32_t CamBrightness = 1;
  int32_t Dynamic = 0;
  std::array<int32_t, 2> BrightnessOfs{};
  int32_t StripesID = -1;
  int32_t PatternID = 1;
  std::array<double, 5> MeasPosAx{};
  int32_t AFMode = 0;
  int32_t AFProGain = 10;
  int32_t AFCamGain = 10;
  int32_t AFIlluminantGain = 90;
  int32_t AFCamShutter = 10000;
  double AFHorSize = 100.0;
  double AFOffset = 0;

  bool operator==(const TMeasGroup&) const = default;
};

// Section "FormType". The suffix L names flank 0, H flank 1.
struct TFormTypeGroup {
  int32_t CEdgeType = 0;
  int32_t CEdgeSubTypeR = 0;
  int32_t CEdgeSubTypeF = 0;
  double CEdgeNumerator = 1.0;
  double CEdgeDenominator = 1.0;
  int32_t NamingType = 0;
  bool isSplitFlank_L = false;
  bool isSplitFlank_H = false;
  int32_t FlankTypeI_L = 0;
  int32_t FlankTypeI_H = 0;
  int32_t FlankTypeO_L = 0;
  int32_t FlankTypeO_H = 0;
  double ChamferAngle = 90.0;
  double WedgeAngleLo = 15.0;
  double WedgeAngleHi = 15.0;
  bool ForceLevelOnFlanks = false;
  int32_t Undetectable = -1;

  // Brings the edge type, its sub-types, the ratio and the flank types into their
  // ranges after the section was read from a file; true when anything changed.
  bool Check();

  bool operator==(const TFormTypeGroup&) const = default;
};

// Section "LocPrep": pre-processing, centre line, cut lines and leveling.
struct TLocPrepGroup {
  double LeftBorder = 0.5;
  double RightBorder = 0.5;
  bool isReduceZ = false;
  double ReducedZ = 0.05;
  TdRect2D Area;  // keys "AreaswX"/"AreaswY" (Min) and "AreaneX"/"AreaneY" (Max)
  int32_t Density = 1;
  int32_t LineCount = 0;
  bool ContourCorr = true;
  double FitLength = 0;
  double FilterXSearch = 0;
  double FilterYSearch = 0;
  double FilterXCalc = 0;
  double FilterYCalc = 0;
  int32_t CFltType = 0;
  int32_t CFltLoop = 1;
  double CutLenU = 0;
  double CutLenL = 0;
  double LoFlt = 0;
  double BallFltRad = 0.005;
  int32_t FltType = 0;
  bool isReduceZAuto = true;
  bool SkipLeveling = false;
  bool isFixedLevelingX = false;
  bool isFixedLevelingY = false;
  double FixedLevelingX = 0;
  double FixedLevelingY = 0;
  bool InvertZProf = false;
  bool useManCont = false;
  std::array<double, kManualRegionCount> ManRegLo{};
  std::array<double, kManualRegionCount> ManRegHi{};

  bool operator==(const TLocPrepGroup&) const = default;
};

// Section "Rating".
struct TRatingGroup {
  int32_t ExcludeCount = 0;
  bool hasUserRating = true;

  bool operator==(const TRatingGroup&) const = default;
};

// Section "RadEval".
struct TRadEvalGroup {
  bool isFixedLength = false;
  double FitLength = 10.0;
  double SearchThres = 1.0;
  bool isOuterSearch = true;
  double FitFormFactor = 0;
  bool isFullIteration = true;

  bool operator==(const TRadEvalGroup&) const = default;
};

// Section "FormEval".
struct TFormEvalGroup {
  double FitLength = 0;
  bool useNomRad = false;
  double NomRad = 0;
  bool useLArea = false;
  double LAreaYPos = 0;
  double LAreaSize = 0;
  double LAreaLowLimit = 0;
  bool useLAreaLowLimit = false;
  double LAreaDvPos = 0;
  bool useUArea = false;
  double UAreaYPos = 0;
  double UAreaSize = 0;
  double UAreaLowLimit = 0;
  bool useUAreaLowLimit = false;
  double UAreaDvPos = 0;
  double NomAngle = 0;
  bool useNomEllipse = false;
  double NomSemiAxis_A = 0;
  double NomSemiAxis_B = 0;
  double LAreaDvPosOffset = 0;
  double LAreaRadDvPosOffset = 0;
  double UAreaDvPosOffset = 0;
  double UAreaRadDvPosOffset = 0;

  bool operator==(const TFormEvalGroup&) const = default;
};

// Section "PhaseEval".
struct TPhaseEvalGroup {
  int32_t Mode = 0;

  bool operator==(const TPhaseEvalGroup&) const = default;
};

// Section "KFact".
struct TKFactGroup {
  double BreakOffThres = 0.002;
  int32_t EvalMode = 0;
  int32_t RefFlank = 0;
  double FixedAngle = 90.0;
  bool UseManRanges = false;
  double ManStartL1 = 0;
  double ManEndL1 = 0;
  double ManStartL3 = 0;
  double ManEndL3 = 0;

  bool operator==(const TKFactGroup&) const = default;
};

// Section "ContEval1": one element per contour element.
struct TContEval1Group {
  std::array<bool, kContourElementCount> calcAbsAng{};
  std::array<int32_t, kContourElementCount> AbsAngMode{};
  std::array<bool, kContourElementCount> calcContAng{};
  std::array<int32_t, kContourElementCount> ContAngMode{};
  std::array<bool, kContourElementCount> calcLen{};
  std::array<int32_t, kContourElementCount> LenMode{};
  double HolderTiltHor = 0;
  double HolderTiltVer = 0;

  bool operator==(const TContEval1Group&) const = default;
};
