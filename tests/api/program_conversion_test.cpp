/*
 * Checks how an evaluation parameter set is copied from the groups of a measurement program and
 * back. The fixture binds one program to one block of groups and one set, so a test fills the
 * groups, calls ImportFromProgram or ExportToProgram, and compares through a single table of
 * member and field pairs. That table serves both directions, so a wrong pairing in it would
 * mislead the import and the export test alike. Further tests cover the limits applied on import
 * and the refusal when something is unbound. A derived fixture runs the same steps through program
 * files in a temporary folder.
 */
#include "api/program_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ini_file.h"
#include "api/meas_program_file.h"
#include "base/text_convert.h"
#include "support/program_groups.h"
#include "support/temp_folder.h"

namespace {

// Both sides are held as double so that flags, whole numbers and floating values fit one list and
// one comparison; the name only serves the failure message.
struct MirroredPair {
  std::string name;
  double member;
  double field;
};

// Member and field have separate template types because the two sides need not declare the same
// one. The cast turns a flag into 0 or 1, so true on one side equals 1 on the other.
template <class Member, class Field>
void Add(std::vector<MirroredPair>& pairs, std::string name, Member member, Field field) {
  pairs.push_back({std::move(name), static_cast<double>(member), static_cast<double>(field)});
}

// Each member of the set with the group field it mirrors, as numbers; of AbsAngMode
// element 0, which is all that goes both ways.
std::vector<MirroredPair> MirroredPairs(const TSarvelsEvaluationPar& s, const ProgramGroups& g) {
  std::vector<MirroredPair> p;
  const TFormTypeGroup& f = g.FormType;
  Add(p, "CEdgeType", s.CEdgeType.Value, f.CEdgeType);
  Add(p, "isSplitFlank_L", s.isSplitFlank_L.Value, f.isSplitFlank_L);
  Add(p, "isSplitFlank_H", s.isSplitFlank_H.Value, f.isSplitFlank_H);
  Add(p, "FlankTypeI_L", s.FlankTypeI_L.Value, f.FlankTypeI_L);
  Add(p, "FlankTypeI_H", s.FlankTypeI_H.Value, f.FlankTypeI_H);
  Add(p, "FlankTypeO_L", s.FlankTypeO_L.Value, f.FlankTypeO_L);
  Add(p, "FlankTypeO_H", s.FlankTypeO_H.Value, f.FlankTypeO_H);
  Add(p, "ChamferAngle", s.ChamferAngle.Value, f.ChamferAngle);
  Add(p, "WedgeAngleLo", s.WedgeAngleLo.Value, f.WedgeAngleLo);
  Add(p, "WedgeAngleHi", s.WedgeAngleHi.Value, f.WedgeAngleHi);
  Add(p, "ForceLevelOnFlanks", s.ForceLevelOnFlanks.Value, f.ForceLevelOnFlanks);
  Add(p, "Undetectable", s.Undetectable.Value, f.Undetectable);
  Add(p, "EvalOpt", s.EvalOpt.Value, g.Options.EvalOpt);
  const TLocPrepGroup& l = g.LocPrep;
  Add(p, "LineCount", s.LineCount.Value, l.LineCount);
  Add(p, "ContourCorr", s.ContourCorr.Value, l.ContourCorr);
  Add(p, "LeftBorder", s.LeftBorder.Value, l.LeftBorder);
  Add(p, "RightBorder", s.RightBorder.Value, l.RightBorder);
  Add(p, "isReduceZ", s.isReduceZ.Value, l.isReduceZ);
  Add(p, "ReducedZ", s.ReducedZ.Value, l.ReducedZ);
  Add(p, "InvertZProf", s.InvertZProf.Value, l.InvertZProf);
  Add(p, "isReduceZAuto", s.isReduceZAuto.Value, l.isReduceZAuto);
  // The meaning is reversed between the two sides: the group stores whether the length is fixed,
  // the set whether it is not. A group value of true therefore pairs with a member of 0.
  Add(p, "notFixedLength", s.notFixedLength.Value, !g.RadEval.isFixedLength);
  Add(p, "SearchThres", s.SearchThres.Value, g.RadEval.SearchThres);
  Add(p, "isOuterSearch", s.isOuterSearch.Value, g.RadEval.isOuterSearch);
  Add(p, "FitLength", s.FitLength.Value, g.RadEval.FitLength);
  Add(p, "FitFormFactor", s.FitFormFactor.Value, g.RadEval.FitFormFactor);
  Add(p, "isFullIteration", s.isFullIteration.Value, g.RadEval.isFullIteration);
  Add(p, "ExcludeCount", s.ExcludeCount.Value, g.Rating.ExcludeCount);
  Add(p, "SkipLeveling", s.SkipLeveling.Value, l.SkipLeveling);
  Add(p, "isFixedLevelingX", s.isFixedLevelingX.Value, l.isFixedLevelingX);
  Add(p, "isFixedLevelingY", s.isFixedLevelingY.Value, l.isFixedLevelingY);
  Add(p, "FixedLevelingX", s.FixedLevelingX.Value, l.FixedLevelingX);
  Add(p, "FixedLevelingY", s.FixedLevelingY.Value, l.FixedLevelingY);
  Add(p, "useManCont", s.useManCont.Value, l.useManCont);
  // The index goes into the name, as in ManRegLo0, because nothing else in a failure message would
  // tell the regions apart.
  for (size_t i = 0; i < kManualRegionCount; ++i) {
    Add(p, "ManRegLo" + std::to_string(i), s.ManRegLo[i].Value, l.ManRegLo[i]);
    Add(p, "ManRegHi" + std::to_string(i), s.ManRegHi[i].Value, l.ManRegHi[i]);
  }
  const TKFactGroup& k = g.KFact;
  Add(p, "BreakOffThres", s.BreakOffThres.Value, k.BreakOffThres);
  Add(p, "EvalMode", s.EvalMode.Value, k.EvalMode);
  Add(p, "RefFlank", s.RefFlank.Value, k.RefFlank);
  Add(p, "FixedAngle", s.FixedAngle.Value, k.FixedAngle);
  Add(p, "UseManRanges", s.UseManRanges.Value, k.UseManRanges);
  Add(p, "ManStartL1", s.ManStartL1.Value, k.ManStartL1);
  Add(p, "ManEndL1", s.ManEndL1.Value, k.ManEndL1);
  Add(p, "ManStartL3", s.ManStartL3.Value, k.ManStartL3);
  Add(p, "ManEndL3", s.ManEndL3.Value, k.ManEndL3);
  Add(p, "MainEvalMode", s.MainEvalMode.Value, g.Options.MainEvalMode);
  const TContEval1Group& c = g.ContEval1;
  for (size_t i = 0; i < kContourElementCount; ++i) {
    const std::string n = std::to_string(i);
    Add(p, "calcAbsAng" + n, s.calcAbsAng[i].Value, c.calcAbsAng[i]);
    Add(p, "calcContAng" + n, s.calcContAng[i].Value, c.calcContAng[i]);
    Add(p, "ContAngMode" + n, s.ContAngMode[i].Value, c.ContAngMode[i]);
    Add(p, "calcLen" + n, s.calcLen[i].Value, c.calcLen[i]);
    Add(p, "LenMode" + n, s.LenMode[i].Value, c.LenMode[i]);
  }
  Add(p, "AbsAngMode0", s.AbsAngMode[0].Value, c.AbsAngMode[0]);
  Add(p, "HolderTiltHor", s.HolderTiltHor.Value, c.HolderTiltHor);
  Add(p, "HolderTiltVer", s.HolderTiltVer.Value, c.HolderTiltVer);
  const TFormEvalGroup& e = g.FormEval;
  Add(p, "useNomRad", s.useNomRad.Value, e.useNomRad);
  Add(p, "NomRad", s.NomRad.Value, e.NomRad);
  Add(p, "useNomEllipse", s.useNomEllipse.Value, e.useNomEllipse);
  Add(p, "NomSemiAxis_A", s.NomSemiAxis_A.Value, e.NomSemiAxis_A);
  Add(p, "NomSemiAxis_B", s.NomSemiAxis_B.Value, e.NomSemiAxis_B);
  // The lower area crosses over: its low position is the key "LAreaSize".
  Add(p, "LAreaLoPos", s.LAreaLoPos.Value, e.LAreaSize);
  Add(p, "LAreaHiPos", s.LAreaHiPos.Value, e.LAreaYPos);
  // For the upper area the key UAreaYPos is the low position and UAreaSize the high one, the
  // reverse of the lower area. Making the two look alike would break one of them.
  Add(p, "UAreaLoPos", s.UAreaLoPos.Value, e.UAreaYPos);
  Add(p, "UAreaHiPos", s.UAreaHiPos.Value, e.UAreaSize);
  return p;
}

void ExpectMirrored(const TSarvelsEvaluationPar& set, const ProgramGroups& groups) {
  // Equality is exact even for floating values, since a value within its limits is copied without
  // arithmetic. EXPECT rather than ASSERT lets one run report every pair that differs.
  for (const MirroredPair& pair : MirroredPairs(set, groups)) EXPECT_EQ(pair.member, pair.field) << pair.name;
}

class ProgramConversionTest : public ::testing::Test {
 protected:
  ProgramConversionTest() {
    // The references point into groups_ itself, so a test may assign a whole new ProgramGroups to
    // it later and the program sees the new values without being bound again.
    program_.Groups = groups_.Refs();
    set_.MeasProgram = &program_;
  }

  ProgramGroups groups_;
  CSarvelsMeasProgram program_;
  TSarvelsEvaluationPar set_;
};

TEST_F(ProgramConversionTest, ImportCopiesEveryMirroredFieldIntoItsMember) {
  groups_ = FullProgramGroups();
  ASSERT_TRUE(set_.ImportFromProgram());
  ExpectMirrored(set_, groups_);
  for (const TEvalParInt& mode : set_.AbsAngMode) EXPECT_EQ(mode.Value, 2);  // element 0 of the group for all
  // The import only reads: the groups must still equal a freshly built full block.
  EXPECT_EQ(groups_, FullProgramGroups());
  EXPECT_EQ(set_.LineCount.Default, 100);  // defaults and limits stay
  EXPECT_EQ(set_.LeftBorder.Max, 1.0);
}

TEST_F(ProgramConversionTest, ExportCopiesEveryMemberBackAndNothingElse) {
  groups_ = FullProgramGroups();
  ASSERT_TRUE(set_.ImportFromProgram());
  // Puts the groups back to their start values. Without this the mirrored fields would still hold
  // what was imported, and an export that did nothing would pass.
  groups_ = ProgramGroups();
  ASSERT_TRUE(set_.ExportToProgram());
  ExpectMirrored(set_, groups_);
  const ProgramGroups start;
  // Fields without a counterpart in the set must keep their start values. Meas, Info and PhaseEval
  // are compared whole; the other groups mix mirrored fields with their own, so some of their own
  // are picked out.
  EXPECT_EQ(groups_.Meas, start.Meas);
  EXPECT_EQ(groups_.Info, start.Info);
  EXPECT_EQ(groups_.PhaseEval, start.PhaseEval);
  EXPECT_EQ(groups_.LocPrep.Area, start.LocPrep.Area);
  EXPECT_EQ(groups_.LocPrep.BallFltRad, start.LocPrep.BallFltRad);
  // RadEval has a FitLength too, and that one is mirrored. This check catches an export that
  // writes to the wrong group of the two.
  EXPECT_EQ(groups_.FormEval.FitLength, start.FormEval.FitLength);
  EXPECT_EQ(groups_.FormEval.LAreaLowLimit, start.FormEval.LAreaLowLimit);
  EXPECT_EQ(groups_.FormType.CEdgeNumerator, start.FormType.CEdgeNumerator);
  EXPECT_EQ(groups_.Options.hasRadEval, start.Options.hasRadEval);
  EXPECT_EQ(groups_.Rating.hasUserRating, start.Rating.hasUserRating);
}

TEST_F(ProgramConversionTest, ImportLimitsMostNumbersButTakesKFactorAndContourSettingsAsTheyStand) {
  // The flank types are held between 0 and 1, so 5 becomes 1 and -2 becomes 0. Undetectable stops
  // at 4, so 9 becomes 4.
  TFormTypeGroup& f = groups_.FormType;
  f.FlankTypeI_L = 5;
  f.FlankTypeO_H = -2;
  f.Undetectable = 9;
  groups_.LocPrep.LineCount = 0;  // no limits: stays 0, where the setter of identifier 21 gives 1
  groups_.LocPrep.LeftBorder = 2;
  groups_.LocPrep.RightBorder = -3;
  groups_.RadEval.FitFormFactor = 3;
  groups_.Rating.ExcludeCount = -4;  // as the setter of identifier 551 does: 0, not refused
  // Each area has to stay on its own side of zero. In both areas one value is on the wrong side
  // and becomes 0, while the other, -0.1 or 0.3, is kept.
  groups_.FormEval.LAreaSize = 0.2;
  groups_.FormEval.LAreaYPos = -0.1;
  groups_.FormEval.UAreaYPos = -0.1;
  groups_.FormEval.UAreaSize = 0.3;
  groups_.KFact = {.BreakOffThres = 0, .EvalMode = 3, .RefFlank = -1, .FixedAngle = 5};
  groups_.ContEval1.AbsAngMode[0] = 9;
  groups_.ContEval1.ContAngMode[1] = 7;
  groups_.ContEval1.LenMode[2] = -3;
  ASSERT_TRUE(set_.ImportFromProgram());

  EXPECT_EQ(set_.FlankTypeI_L.Value, 1);
  EXPECT_EQ(set_.FlankTypeO_H.Value, 0);
  EXPECT_EQ(set_.Undetectable.Value, 4);
  EXPECT_EQ(set_.LineCount.Value, 0);
  EXPECT_EQ(set_.LeftBorder.Value, 1.0);
  EXPECT_EQ(set_.RightBorder.Value, -1.0);
  EXPECT_EQ(set_.FitFormFactor.Value, 1.0);
  EXPECT_EQ(set_.ExcludeCount.Value, 0);
  EXPECT_EQ(set_.LAreaLoPos.Value, 0.0);  // from "LAreaSize", at most 0
  EXPECT_EQ(set_.LAreaHiPos.Value, -0.1);
  EXPECT_EQ(set_.UAreaLoPos.Value, 0.0);  // from "UAreaYPos", at least 0
  EXPECT_EQ(set_.UAreaHiPos.Value, 0.3);

  EXPECT_EQ(set_.BreakOffThres.Value, 0.0);
  EXPECT_EQ(set_.EvalMode.Value, 3);
  EXPECT_EQ(set_.RefFlank.Value, -1);
  EXPECT_EQ(set_.FixedAngle.Value, 5.0);
  // Only element 0 of the group was set to 9, so finding 9 in element 4 shows both that the mode
  // is spread and that no limit is applied.
  EXPECT_EQ(set_.AbsAngMode[4].Value, 9);
  EXPECT_EQ(set_.ContAngMode[1].Value, 7);
  EXPECT_EQ(set_.LenMode[2].Value, -3);
}

TEST_F(ProgramConversionTest, WithoutProgramOrWithUnboundGroupsNothingIsCopied) {
  groups_ = FullProgramGroups();
  set_.MeasProgram = nullptr;
  EXPECT_FALSE(set_.ImportFromProgram());
  EXPECT_FALSE(set_.ExportToProgram());

  set_.MeasProgram = &program_;
  // One unbound group is enough to refuse the whole copy. CEdgeType belongs to FormType, which is
  // still bound, so checking it below shows that the test for unbound groups must come before the
  // first copy.
  program_.Groups.ContEval1 = nullptr;
  EXPECT_FALSE(set_.ImportFromProgram());
  EXPECT_FALSE(set_.ExportToProgram());
  EXPECT_EQ(set_.CEdgeType.Value, 0);
  EXPECT_EQ(groups_, FullProgramGroups());
}

// Through the files, as loading and saving a program run them.
class ProgramRoundTripTest : public ProgramConversionTest {
 protected:
  // Programs are then named without folder or extension: Load("Modes") reads Modes.mpr from the
  // temporary folder.
  ProgramRoundTripTest() { program_.SetFolder(WideToAnsi(temp_.Path())); }

  // Reads the text as it stands in Saved.mpr, so the tests also fix how numbers are written, and
  // they have to save under the name "Saved". The default text keeps a missing key apart from one
  // holding 0.
  std::u16string SavedValue(std::u16string_view section, std::u16string_view key) {
    CIniFile ini(temp_.Child(u"Saved.mpr"));
    return ini.ReadString(section, key, u"(missing)");
  }

  TempFolder temp_;
};

TEST_F(ProgramRoundTripTest, OneAbsoluteAngleModeIsLoadedForAllElementsAndSavedIntoElementZero) {
  // Elements 0 and 3 differ on purpose. The import gives 2 to every element of the set, yet the
  // export writes back element 0 only, so the 4 of element 3 survives in the group and reaches the
  // saved file.
  WriteBytes(temp_.Native(u"Modes.mpr"), "[ContEval1]\r\nAbsAngMode0=2\r\nAbsAngMode3=4\r\n");
  ASSERT_EQ(program_.Load("Modes"), 0);
  ASSERT_TRUE(set_.ImportFromProgram());
  for (const TEvalParInt& mode : set_.AbsAngMode) EXPECT_EQ(mode.Value, 2);
  ASSERT_TRUE(set_.ExportToProgram());
  ASSERT_EQ(program_.Save("Saved"), 0);
  EXPECT_EQ(SavedValue(u"ContEval1", u"AbsAngMode0"), u"2");
  EXPECT_EQ(SavedValue(u"ContEval1", u"AbsAngMode3"), u"4");
}

TEST_F(ProgramRoundTripTest, SavingBeforeAnyLoadWritesTheDefaultsOfTheSet) {
  // Nothing was loaded or imported, so the export overwrites the mirrored group fields with the
  // set's own start values. isFixedLength is saved as 0 because notFixedLength starts as true and
  // is inverted on the way.
  ASSERT_TRUE(set_.ExportToProgram());
  ASSERT_EQ(program_.Save("Saved"), 0);
  EXPECT_EQ(SavedValue(u"RadEval", u"FitLength"), u"0.01");
  EXPECT_EQ(SavedValue(u"RadEval", u"SearchThres"), u"0.001");
  EXPECT_EQ(SavedValue(u"RadEval", u"isFixedLength"), u"0");
  EXPECT_EQ(SavedValue(u"LocPrep", u"LineCount"), u"100");
  EXPECT_EQ(SavedValue(u"LocPrep", u"isReduceZAuto"), u"0");
  EXPECT_EQ(SavedValue(u"Options", u"EvalOpt"), u"21");
  EXPECT_EQ(SavedValue(u"FormEval", u"NomSemiAxis_B"), u"0.03");
  EXPECT_EQ(SavedValue(u"LocPrep", u"BallFltRad"), u"0.005");  // a field of the groups only
}

// A negative count in one file reaches neither the set nor the next program nor a
// saved file: it would make every transfer to the engine fail.
TEST_F(ProgramRoundTripTest, ANegativeExcludeCountIsImportedAsZero) {
  WriteBytes(temp_.Native(u"Bad.mpr"), "[Rating]\r\nExcludeCount=-4\r\n");
  WriteBytes(temp_.Native(u"Good.mpr"), "[Info]\r\nTag=3\r\n");  // no Rating section
  ASSERT_EQ(program_.Load("Bad"), 0);
  ASSERT_TRUE(set_.ImportFromProgram());
  EXPECT_EQ(set_.ExcludeCount.Value, 0);

  // This file says nothing about ExcludeCount. Whatever the load leaves in the group, the import
  // must give 0, and the export then writes that 0 over the group before saving.
  ASSERT_EQ(program_.Load("Good"), 0);
  ASSERT_TRUE(set_.ImportFromProgram());
  EXPECT_EQ(set_.ExcludeCount.Value, 0);
  ASSERT_TRUE(set_.ExportToProgram());
  ASSERT_EQ(program_.Save("Saved"), 0);
  EXPECT_EQ(SavedValue(u"Rating", u"ExcludeCount"), u"0");

  groups_.Rating.ExcludeCount = 6;  // a count of 0 or more is taken as it stands
  ASSERT_TRUE(set_.ImportFromProgram());
  EXPECT_EQ(set_.ExcludeCount.Value, 6);
}

}  // namespace
