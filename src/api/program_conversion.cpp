#include "api/program_conversion.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "api/meas_program_file.h"

namespace {

// One direction of the copy. Every pair names the set's member first and the group
// field second, and says how the value passes from the group into the set:
// Limited (the member's limits applied), NotNegative (below 0 becomes 0, then the
// limits, as the host's setter of the member does), Copied (unchanged), Negated,
// or Spread (one field into every element of a member array).
struct TImport {
  template <class T>
  void Limited(TEvalParNumber<T>& member, T field) const {
    member.Value = member.Limited(field);
  }
  void NotNegative(TEvalParInt& member, int32_t field) const { Limited(member, std::max(field, 0)); }
  template <class Record, class T>
  void Copied(Record& member, T field) const {
    member.Value = field;
  }
  void Negated(TEvalParBool& member, bool field) const { member.Value = !field; }
  template <class Record, size_t N, class T>
  void Spread(std::array<Record, N>& members, T field) const {
    for (Record& member : members) member.Value = field;
  }
};

// Back into the groups every value goes unchanged; a spread member array gives its
// element 0.
struct TExport {
  template <class T>
  void Limited(const TEvalParNumber<T>& member, T& field) const {
    field = member.Value;
  }
  void NotNegative(const TEvalParInt& member, int32_t& field) const { field = member.Value; }
  template <class Record, class T>
  void Copied(const Record& member, T& field) const {
    field = member.Value;
  }
  void Negated(const TEvalParBool& member, bool& field) const { field = !member.Value; }
  template <class Record, size_t N, class T>
  void Spread(const std::array<Record, N>& members, T& field) const {
    field = members[0].Value;
  }
};

template <class Set, class Direction>
void PairFormType(Set& set, TFormTypeGroup& g, const Direction& d) {
  d.Limited(set.CEdgeType, g.CEdgeType);
  d.Limited(set.FlankTypeI_L, g.FlankTypeI_L);
  d.Limited(set.FlankTypeI_H, g.FlankTypeI_H);
  d.Limited(set.FlankTypeO_L, g.FlankTypeO_L);
  d.Limited(set.FlankTypeO_H, g.FlankTypeO_H);
  d.Limited(set.ChamferAngle, g.ChamferAngle);
  d.Limited(set.WedgeAngleLo, g.WedgeAngleLo);
  d.Limited(set.WedgeAngleHi, g.WedgeAngleHi);
  d.Limited(set.Undetectable, g.Undetectable);
  d.Copied(set.isSplitFlank_L, g.isSplitFlank_L);
  d.Copied(set.isSplitFlank_H, g.isSplitFlank_H);
  d.Copied(set.ForceLevelOnFlanks, g.ForceLevelOnFlanks);
}

template <class Set, class Direction>
void PairPreprocessing(Set& set, TLocPrepGroup& g, TOptionsGroup& options, const Direction& d) {
  d.Limited(set.LineCount, g.LineCount);
  d.Limited(set.LeftBorder, g.LeftBorder);
  d.Limited(set.RightBorder, g.RightBorder);
  d.Limited(set.ReducedZ, g.ReducedZ);
  d.Copied(set.ContourCorr, g.ContourCorr);
  d.Copied(set.isReduceZ, g.isReduceZ);
  d.Copied(set.InvertZProf, g.InvertZProf);
  d.Copied(set.isReduceZAuto, g.isReduceZAuto);
  d.Limited(set.EvalOpt, options.EvalOpt);
}

template <class Set, class Direction>
void PairRadius(Set& set, TRadEvalGroup& g, const Direction& d) {
  d.Negated(set.notFixedLength, g.isFixedLength);
  d.Limited(set.SearchThres, g.SearchThres);
  d.Limited(set.FitLength, g.FitLength);
  d.Limited(set.FitFormFactor, g.FitFormFactor);
  d.Copied(set.isOuterSearch, g.isOuterSearch);
  d.Copied(set.isFullIteration, g.isFullIteration);
}

template <class Set, class Direction>
void PairLeveling(Set& set, TLocPrepGroup& g, const Direction& d) {
  d.Copied(set.SkipLeveling, g.SkipLeveling);
  d.Copied(set.isFixedLevelingX, g.isFixedLevelingX);
  d.Copied(set.isFixedLevelingY, g.isFixedLevelingY);
  d.Copied(set.useManCont, g.useManCont);
  d.Limited(set.FixedLevelingX, g.FixedLevelingX);
  d.Limited(set.FixedLevelingY, g.FixedLevelingY);
  for (size_t i = 0; i < kManualRegionCount; ++i) {
    d.Limited(set.ManRegLo[i], g.ManRegLo[i]);
    d.Limited(set.ManRegHi[i], g.ManRegHi[i]);
  }
}

// The evaluation areas pair as the stored programs hold them: the lower area's low
// position with the key "LAreaSize" and its high position with "LAreaYPos", the
// upper area's low position with "UAreaYPos" and its high one with "UAreaSize".
template <class Set, class Direction>
void PairFormDeviation(Set& set, TFormEvalGroup& g, const Direction& d) {
  d.Copied(set.useNomRad, g.useNomRad);
  d.Copied(set.useNomEllipse, g.useNomEllipse);
  d.Limited(set.NomRad, g.NomRad);
  d.Limited(set.NomSemiAxis_A, g.NomSemiAxis_A);
  d.Limited(set.NomSemiAxis_B, g.NomSemiAxis_B);
  d.Limited(set.LAreaLoPos, g.LAreaSize);
  d.Limited(set.LAreaHiPos, g.LAreaYPos);
  d.Limited(set.UAreaLoPos, g.UAreaYPos);
  d.Limited(set.UAreaHiPos, g.UAreaSize);
}

// Taken as they stand, although several of these members have limits: a program
// file's K-factor settings reach the engine unchanged.
template <class Set, class Direction>
void PairKFactor(Set& set, TKFactGroup& g, TOptionsGroup& options, const Direction& d) {
  d.Copied(set.BreakOffThres, g.BreakOffThres);
  d.Copied(set.EvalMode, g.EvalMode);
  d.Copied(set.RefFlank, g.RefFlank);
  d.Copied(set.FixedAngle, g.FixedAngle);
  d.Copied(set.UseManRanges, g.UseManRanges);
  d.Copied(set.ManStartL1, g.ManStartL1);
  d.Copied(set.ManEndL1, g.ManEndL1);
  d.Copied(set.ManStartL3, g.ManStartL3);
  d.Copied(set.ManEndL3, g.ManEndL3);
  d.Copied(set.MainEvalMode, options.MainEvalMode);
}

// One absolute-angle mode serves all five contour elements: the group's element 0.
template <class Set, class Direction>
void PairContourElements(Set& set, TContEval1Group& g, const Direction& d) {
  for (size_t k = 0; k < kContourElementCount; ++k) {
    d.Copied(set.calcAbsAng[k], g.calcAbsAng[k]);
    d.Copied(set.calcContAng[k], g.calcContAng[k]);
    d.Copied(set.ContAngMode[k], g.ContAngMode[k]);
    d.Copied(set.calcLen[k], g.calcLen[k]);
    d.Copied(set.LenMode[k], g.LenMode[k]);
  }
  d.Spread(set.AbsAngMode, g.AbsAngMode[0]);
  d.Copied(set.HolderTiltHor, g.HolderTiltHor);
  d.Copied(set.HolderTiltVer, g.HolderTiltVer);
}

template <class Set, class Direction>
void PairAll(Set& set, const TProgramGroupRefs& groups, const Direction& d) {
  PairFormType(set, *groups.FormType, d);
  PairPreprocessing(set, *groups.LocPrep, *groups.Options, d);
  PairRadius(set, *groups.RadEval, d);
  // A negative count would make every transfer to the engine fail.
  d.NotNegative(set.ExcludeCount, groups.Rating->ExcludeCount);
  PairLeveling(set, *groups.LocPrep, d);
  PairFormDeviation(set, *groups.FormEval, d);
  PairKFactor(set, *groups.KFact, *groups.Options, d);
  PairContourElements(set, *groups.ContEval1, d);
}

bool HasGroups(const CSarvelsMeasProgram* program) { return program != nullptr && program->Groups.Complete(); }

}  // namespace

void ImportGroups(const TProgramGroupRefs& groups, TSarvelsEvaluationPar& set) { PairAll(set, groups, TImport()); }

void ExportGroups(const TSarvelsEvaluationPar& set, const TProgramGroupRefs& groups) {
  PairAll(set, groups, TExport());
}

bool TSarvelsEvaluationPar::ImportFromProgram() {
  if (!HasGroups(MeasProgram)) return false;
  ImportGroups(MeasProgram->Groups, *this);
  return true;
}

bool TSarvelsEvaluationPar::ExportToProgram() const {
  if (!HasGroups(MeasProgram)) return false;
  ExportGroups(*this, MeasProgram->Groups);
  return true;
}
