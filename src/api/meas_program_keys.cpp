/*
 * Turns the eleven program groups into one fixed sequence of section and key calls on a visitor.
 * VisitProgramKeys goes through the sections, VisitSection announces each one, and the section's
 * key function then hands over its fields by reference, so the visitor decides whether a field is
 * filled or only looked at. The type of the field selects the Key overload, and the order of the
 * calls is the order of the keys. Nothing here checks a value or a pointer: the groups must pass
 * Complete before a walk, and ranges are a matter for the code that runs it.
 */
#include "api/meas_program_keys.h"

#include <array>
#include <cstddef>

#include "base/number_text.h"

namespace {

using Visitor = TProgramKeyVisitor;

// "stem" followed by the number in decimal: "MeasPosAx1", "calcLen4".
std::u16string Numbered(std::u16string_view stem, size_t number) {
  // The cast to int32_t loses nothing here, since the numbers are small array indices of at most
  // 5.
  return std::u16string(stem) + IntToWStr(static_cast<int32_t>(number));
}

// One numbered key per element; the first element's number is firstNumber.
template <class T, size_t N>
void NumberedKeys(Visitor& v, std::u16string_view stem, size_t firstNumber, std::array<T, N>& field) {
  // Two elements with first number 0 give "BrightnessOfs_0" and "BrightnessOfs_1"; five with first
  // number 1 give "MeasPosAx1" to "MeasPosAx5". The key text is a temporary that lives only for
  // the call, so a visitor that needs it later must copy it.
  for (size_t i = 0; i < N; ++i) v.Key(Numbered(stem, firstNumber + i), field[i], kKeepCurrent);
}

void InfoKeys(Visitor& v, TInfoGroup& g) {
  v.Key(u"Tag", g.Tag, kKeepCurrent);
  // A missing time stamp reads as 0 instead of keeping the one from the program loaded before.
  v.Key(u"LastChangeDateTime", g.LastChangeDateTime, 0.0);
  v.Key(u"User", g.User);
  v.Key(u"Remarks", g.Remarks);
}

void OptionsKeys(Visitor& v, TOptionsGroup& g) {
  v.Key(u"hasRadEval", g.hasRadEval, kKeepCurrent);
  v.Key(u"hasFormEval", g.hasFormEval, kKeepCurrent);
  v.Key(u"hasChipEval", g.hasChipEval, kKeepCurrent);
  v.Key(u"hasPhaseEval", g.hasPhaseEval, kKeepCurrent);
  // Comes after the chip and phase switches although the record declares it before them; the calls
  // here, not the record, fix the place in the file.
  v.Key(u"hasKFEval", g.hasKFEval, kKeepCurrent);
  v.Key(u"enRecalc", g.enRecalc, kKeepCurrent);
  v.Key(u"BigResID", g.BigResID, kKeepCurrent);
  v.Key(u"MainEvalMode", g.MainEvalMode, kKeepCurrent);
  v.Key(u"EvalOpt", g.EvalOpt, kKeepCurrent);
}

void MeasKeys(Visitor& v, TMeasGroup& g) {
  v.Key(u"MeasTypeName", g.MeasTypeName);
  v.Key(u"MSubTypeName", g.MSubTypeName);
  v.Key(u"IlumFieldName", g.IlumFieldName);
  // A file without the two gains sets them to 5, neither the 10 the record starts with nor the
  // current value. The AF gains further down do keep their current value.
  v.Key(u"ProGain", g.ProGain, 5);
  v.Key(u"CamGain", g.CamGain, 5);
  v.Key(u"IlluminantGain", g.IlluminantGain, kKeepCurrent);
  v.Key(u"CamShutter", g.CamShutter, kKeepCurrent);
  v.Key(u"CamShutterTimeBase", g.CamShutterTimeBase, kKeepCurrent);
  v.Key(u"CamBrightness", g.CamBrightness, kKeepCurrent);
  v.Key(u"Dynamic", g.Dynamic, kKeepCurrent);
  // These keys count from 0, those of MeasPosAx below from 1. The first number is part of the key
  // name, so changing it would make existing files miss their keys.
  NumberedKeys(v, u"BrightnessOfs_", 0, g.BrightnessOfs);
  v.Key(u"StripesID", g.StripesID, kKeepCurrent);
  v.Key(u"PatternID", g.PatternID, kKeepCurrent);
  NumberedKeys(v, u"MeasPosAx", 1, g.MeasPosAx);
  v.Key(u"AFMode", g.AFMode, kKeepCurrent);
  v.Key(u"AFProGain", g.AFProGain, kKeepCurrent);
  v.Key(u"AFCamGain", g.AFCamGain, kKeepCurrent);
  v.Key(u"AFIlluminantGain", g.AFIlluminantGain, kKeepCurrent);
  v.Key(u"AFCamShutter", g.AFCamShutter, kKeepCurrent);
  v.Key(u"AFHorSize", g.AFHorSize, kKeepCurrent);
  v.Key(u"AFOffset", g.AFOffset, kKeepCurrent);
}

void FormTypeKeys(Visitor& v, TFormTypeGroup& g) {
  // The values pass through as they stand, even an edge type out of range; TFormTypeGroup::Check
  // limits them after a read, once the type, sub-types and split flags are all known.
  v.Key(u"CEdgeType", g.CEdgeType, kKeepCurrent);
  v.Key(u"CEdgeSubTypeR", g.CEdgeSubTypeR, kKeepCurrent);
  v.Key(u"CEdgeSubTypeF", g.CEdgeSubTypeF, kKeepCurrent);
  v.Key(u"CEdgeNumerator", g.CEdgeNumerator, kKeepCurrent);
  v.Key(u"CEdgeDenominator", g.CEdgeDenominator, kKeepCurrent);
  v.Key(u"NamingType", g.NamingType, kKeepCurrent);
  v.Key(u"isSplitFlank_L", g.isSplitFlank_L, kKeepCurrent);
  v.Key(u"FlankTypeI_L", g.FlankTypeI_L, kKeepCurrent);
  v.Key(u"FlankTypeO_L", g.FlankTypeO_L, kKeepCurrent);
  v.Key(u"isSplitFlank_H", g.isSplitFlank_H, kKeepCurrent);
  v.Key(u"FlankTypeI_H", g.FlankTypeI_H, kKeepCurrent);
  v.Key(u"FlankTypeO_H", g.FlankTypeO_H, kKeepCurrent);
  v.Key(u"ChamferAngle", g.ChamferAngle, kKeepCurrent);
  v.Key(u"WedgeAngleLo", g.WedgeAngleLo, kKeepCurrent);
  v.Key(u"WedgeAngleHi", g.WedgeAngleHi, kKeepCurrent);
  v.Key(u"ForceLevelOnFlanks", g.ForceLevelOnFlanks, kKeepCurrent);
  v.Key(u"Undetectable", g.Undetectable, kKeepCurrent);
}

void LocPrepKeys(Visitor& v, TLocPrepGroup& g) {
  // A missing corner coordinate becomes 0, so no part of an earlier area survives. With "AreaswX"
  // at 2 and no "AreaneX", the walk leaves Min.x = 2 above Max.x = 0; the corners must be put in
  // order afterwards.
  v.Key(u"AreaswX", g.Area.Min.x, 0.0);
  v.Key(u"AreaswY", g.Area.Min.y, 0.0);
  v.Key(u"AreaneX", g.Area.Max.x, 0.0);
  v.Key(u"AreaneY", g.Area.Max.y, 0.0);
  v.Key(u"Density", g.Density, kKeepCurrent);
  v.Key(u"LineCount", g.LineCount, kKeepCurrent);
  v.Key(u"ContourCorr", g.ContourCorr, kKeepCurrent);
  v.Key(u"FitLength", g.FitLength, kKeepCurrent);
  v.Key(u"FilterXSearch", g.FilterXSearch, kKeepCurrent);
  v.Key(u"FilterYSearch", g.FilterYSearch, kKeepCurrent);
  v.Key(u"FilterXCalc", g.FilterXCalc, kKeepCurrent);
  v.Key(u"FilterYCalc", g.FilterYCalc, kKeepCurrent);
  v.Key(u"CFltType", g.CFltType, kKeepCurrent);
  v.Key(u"CFltLoop", g.CFltLoop, kKeepCurrent);
  v.Key(u"CutLenL", g.CutLenL, kKeepCurrent);
  v.Key(u"CutLenU", g.CutLenU, kKeepCurrent);
  v.Key(u"LeftBorder", g.LeftBorder, kKeepCurrent);
  v.Key(u"RightBorder", g.RightBorder, kKeepCurrent);
  v.Key(u"isReduceZ", g.isReduceZ, kKeepCurrent);
  v.Key(u"ReducedZ", g.ReducedZ, kKeepCurrent);
  v.Key(u"LoFlt", g.LoFlt, kKeepCurrent);
  v.Key(u"FltType", g.FltType, kKeepCurrent);
  v.Key(u"BallFltRad", g.BallFltRad, kKeepCurrent);
  v.Key(u"isReduceZAuto", g.isReduceZAuto, kKeepCurrent);
  v.Key(u"SkipLeveling", g.SkipLeveling, kKeepCurrent);
  v.Key(u"isFixedLevelingX", g.isFixedLevelingX, kKeepCurrent);
  v.Key(u"isFixedLevelingY", g.isFixedLevelingY, kKeepCurrent);
  v.Key(u"FixedLevelingX", g.FixedLevelingX, kKeepCurrent);
  v.Key(u"FixedLevelingY", g.FixedLevelingY, kKeepCurrent);
  v.Key(u"InvertZProf", g.InvertZProf, kKeepCurrent);
  v.Key(u"useManCont", g.useManCont, kKeepCurrent);
  // All five lower limits come first, then all five upper ones, so the two limits of a region are
  // not neighbours in the file.
  NumberedKeys(v, u"ManRegLo", 1, g.ManRegLo);
  NumberedKeys(v, u"ManRegHi", 1, g.ManRegHi);
}

void RatingKeys(Visitor& v, TRatingGroup& g) {
  v.Key(u"ExcludeCount", g.ExcludeCount, kKeepCurrent);
  v.Key(u"hasUserRating", g.hasUserRating, kKeepCurrent);
}

void RadEvalKeys(Visitor& v, TRadEvalGroup& g) {
  // The one key of this section with a fixed default: when it is missing the switch goes off,
  // whatever it was before.
  v.Key(u"isFixedLength", g.isFixedLength, false);
  // "FitLength" also occurs in "LocPrep" and "FormEval" for other fields; only the section
  // announced before it tells them apart.
  v.Key(u"FitLength", g.FitLength, kKeepCurrent);
  v.Key(u"SearchThres", g.SearchThres, kKeepCurrent);
  v.Key(u"isOuterSearch", g.isOuterSearch, kKeepCurrent);
  v.Key(u"FitFormFactor", g.FitFormFactor, kKeepCurrent);
  v.Key(u"isFullIteration", g.isFullIteration, kKeepCurrent);
}

void FormEvalKeys(Visitor& v, TFormEvalGroup& g) {
  v.Key(u"FitLength", g.FitLength, kKeepCurrent);
  v.Key(u"useNomRad", g.useNomRad, kKeepCurrent);
  v.Key(u"NomRad", g.NomRad, kKeepCurrent);
  v.Key(u"useLArea", g.useLArea, kKeepCurrent);
  v.Key(u"LAreaYPos", g.LAreaYPos, kKeepCurrent);
  v.Key(u"LAreaSize", g.LAreaSize, kKeepCurrent);
  v.Key(u"LAreaLowLimit", g.LAreaLowLimit, kKeepCurrent);
  v.Key(u"useLAreaLowLimit", g.useLAreaLowLimit, kKeepCurrent);
  v.Key(u"LAreaDvPos", g.LAreaDvPos, kKeepCurrent);
  v.Key(u"useUArea", g.useUArea, kKeepCurrent);
  v.Key(u"UAreaYPos", g.UAreaYPos, kKeepCurrent);
  v.Key(u"UAreaSize", g.UAreaSize, kKeepCurrent);
  v.Key(u"UAreaLowLimit", g.UAreaLowLimit, kKeepCurrent);
  v.Key(u"useUAreaLowLimit", g.useUAreaLowLimit, kKeepCurrent);
  v.Key(u"UAreaDvPos", g.UAreaDvPos, kKeepCurrent);
  v.Key(u"NomAngle", g.NomAngle, kKeepCurrent);
  v.Key(u"useNomEllipse", g.useNomEllipse, kKeepCurrent);
  v.Key(u"NomSemiAxis_A", g.NomSemiAxis_A, kKeepCurrent);
  v.Key(u"NomSemiAxis_B", g.NomSemiAxis_B, kKeepCurrent);
  v.Key(u"LAreaDvPosOffset", g.LAreaDvPosOffset, kKeepCurrent);
  v.Key(u"LAreaRadDvPosOffset", g.LAreaRadDvPosOffset, kKeepCurrent);
  v.Key(u"UAreaDvPosOffset", g.UAreaDvPosOffset, kKeepCurrent);
  v.Key(u"UAreaRadDvPosOffset", g.UAreaRadDvPosOffset, kKeepCurrent);
}

void PhaseEvalKeys(Visitor& v, TPhaseEvalGroup& g) { v.Key(u"Mode", g.Mode, kKeepCurrent); }

void KFactKeys(Visitor& v, TKFactGroup& g) {
  v.Key(u"BreakOffThres", g.BreakOffThres, kKeepCurrent);
  v.Key(u"EvalMode", g.EvalMode, kKeepCurrent);
  v.Key(u"RefFlank", g.RefFlank, kKeepCurrent);
  v.Key(u"FixedAngle", g.FixedAngle, kKeepCurrent);
  v.Key(u"UseManRanges", g.UseManRanges, kKeepCurrent);
  v.Key(u"ManStartL1", g.ManStartL1, kKeepCurrent);
  v.Key(u"ManEndL1", g.ManEndL1, kKeepCurrent);
  v.Key(u"ManStartL3", g.ManStartL3, kKeepCurrent);
  v.Key(u"ManEndL3", g.ManEndL3, kKeepCurrent);
}

// Element by element: the six settings of contour element 0, then of element 1...
void ContEval1Keys(Visitor& v, TContEval1Group& g) {
  // NumberedKeys would list one whole array after the other, so this loop names the keys itself:
  // "calcAbsAng0", "AbsAngMode0" up to "LenMode0", then "calcAbsAng1". Five elements give 30
  // numbered keys, followed by the two tilts.
  for (size_t k = 0; k < kContourElementCount; ++k) {
    v.Key(Numbered(u"calcAbsAng", k), g.calcAbsAng[k], kKeepCurrent);
    v.Key(Numbered(u"AbsAngMode", k), g.AbsAngMode[k], kKeepCurrent);
    v.Key(Numbered(u"calcContAng", k), g.calcContAng[k], kKeepCurrent);
    v.Key(Numbered(u"ContAngMode", k), g.ContAngMode[k], kKeepCurrent);
    v.Key(Numbered(u"calcLen", k), g.calcLen[k], kKeepCurrent);
    v.Key(Numbered(u"LenMode", k), g.LenMode[k], kKeepCurrent);
  }
  v.Key(u"HolderTiltHor", g.HolderTiltHor, kKeepCurrent);
  v.Key(u"HolderTiltVer", g.HolderTiltVer, kKeepCurrent);
}

// Group is deduced from both the key function and the pointer, so pairing a function with the
// wrong group does not compile.
template <class Group>
void VisitSection(Visitor& v, std::u16string_view name, void (*keys)(Visitor&, Group&), Group* group) {
  // Must precede the keys, because a Key call carries no section name of its own.
  v.Section(name);
  keys(v, *group);
}

}  // namespace

// True only when all eleven pointers are set. A group added to the walk needs its pointer tested
// here too, as VisitSection dereferences it unchecked.
bool TProgramGroupRefs::Complete() const {
  return LocPrep && FormType && Info && Options && RadEval && Rating && FormEval && PhaseEval && KFact &&
         ContEval1 && Meas;
}

// The references are const, but the groups they point to are not, so a visitor may change every
// field. A new section belongs at its place in this list, which alone sets the order of the
// sections.
void VisitProgramKeys(const TProgramGroupRefs& groups, TProgramKeyVisitor& visitor) {
  VisitSection(visitor, u"Info", InfoKeys, groups.Info);
  VisitSection(visitor, u"Options", OptionsKeys, groups.Options);
  VisitSection(visitor, u"Meas", MeasKeys, groups.Meas);
  VisitSection(visitor, u"FormType", FormTypeKeys, groups.FormType);
  VisitSection(visitor, u"LocPrep", LocPrepKeys, groups.LocPrep);
  VisitSection(visitor, u"Rating", RatingKeys, groups.Rating);
  VisitSection(visitor, u"RadEval", RadEvalKeys, groups.RadEval);
  VisitSection(visitor, u"FormEval", FormEvalKeys, groups.FormEval);
  VisitSection(visitor, u"PhaseEval", PhaseEvalKeys, groups.PhaseEval);
  VisitSection(visitor, u"KFact", KFactKeys, groups.KFact);
  VisitSection(visitor, u"ContEval1", ContEval1Keys, groups.ContEval1);
}
