/*
 * Exercises loading and saving of measurement programs as sectioned key=value text files. The
 * fixture binds a program object to a set of groups and points it at a temporary folder; a test
 * then either writes raw bytes and calls Load, or fills the groups and calls Save, and compares
 * the groups or the file's bytes with what is expected. Load and Save work directly on the bound
 * groups, so these carry state from one call to the next and are reset between steps where old
 * values could hide a result. Later tests cover how names map to paths, refused targets, failed
 * writes, links and text encodings. Several of them also count the folder's entries to show that a
 * failed save leaves no extra file behind.
 */
#include "api/meas_program_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include "api/ini_file.h"
#include "base/file_helpers.h"
#include "base/text_convert.h"
#include "support/program_groups.h"
#include "support/no_waiting.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The program FullProgramGroups() as a file, written out key by key in file order.
std::string FullProgramFile(std::string_view lastChange) {
  // Only the change time varies: a reading test passes a real value, while comparisons with a
  // saved file pass "0", the text Save writes. The remaining text has to agree with
  // FullProgramGroups() key by key, so a changed value there needs the same change here.
  return std::string(
             "[Info]\r\nSetUpVersion=20\r\nTag=7\r\nLastChangeDateTime=") +
         std::string(lastChange) +
         "\r\nUser=Inspector A\r\nRemarks=Insert CNMG; ground edge\r\n"
         "[Options]\r\nhasRadEval=0\r\nhasFormEval=0\r\nhasChipEval=0\r\nhasPhaseEval=1\r\nhasKFEval=0\r\n"
         "enRecalc=0\r\nBigResID=12\r\nMainEvalMode=1\r\nEvalOpt=45\r\n"
         "[Meas]\r\nMeasTypeName=Cutting insert\r\nMSubTypeName=CNMG\r\nIlumFieldName=Ring light\r\n"
         "ProGain=11\r\nCamGain=12\r\nIlluminantGain=91\r\nCamShutter=20000\r\nCamShutterTimeBase=2\r\n"
         "CamBrightness=3\r\nDynamic=4\r\nBrightnessOfs_0=-6\r\nBrightnessOfs_1=8\r\nStripesID=-3\r\n"
         "PatternID=7\r\nMeasPosAx1=1.5\r\nMeasPosAx2=-2.25\r\nMeasPosAx3=3.125\r\nMeasPosAx4=40\r\n"
         "MeasPosAx5=-0.5\r\nAFMode=5\r\nAFProGain=13\r\nAFCamGain=14\r\nAFIlluminantGain=92\r\n"
         "AFCamShutter=30000\r\nAFHorSize=250.5\r\nAFOffset=-1.75\r\n"
         "[FormType]\r\nCEdgeType=2\r\nCEdgeSubTypeR=2\r\nCEdgeSubTypeF=1\r\nCEdgeNumerator=12.5\r\n"
         "CEdgeDenominator=3.5\r\nNamingType=3\r\nisSplitFlank_L=1\r\nFlankTypeI_L=1\r\nFlankTypeO_L=1\r\n"
         "isSplitFlank_H=1\r\nFlankTypeI_H=1\r\nFlankTypeO_H=1\r\nChamferAngle=45.5\r\nWedgeAngleLo=12.25\r\n"
         "WedgeAngleHi=17.75\r\nForceLevelOnFlanks=1\r\nUndetectable=3\r\n"
         "[LocPrep]\r\nAreaswX=-1.25\r\nAreaswY=2.5\r\nAreaneX=3.0625\r\nAreaneY=4.5\r\nDensity=2\r\n"
         "LineCount=150\r\nContourCorr=0\r\nFitLength=0.02\r\nFilterXSearch=0.03\r\nFilterYSearch=0.04\r\n"
         "FilterXCalc=0.05\r\nFilterYCalc=0.06\r\nCFltType=3\r\nCFltLoop=4\r\nCutLenL=0.7\r\nCutLenU=0.8\r\n"
         "LeftBorder=0.25\r\nRightBorder=-0.75\r\nisReduceZ=1\r\nReducedZ=0.17\r\nLoFlt=0.09\r\nFltType=5\r\n"
         "BallFltRad=0.0125\r\nisReduceZAuto=0\r\nSkipLeveling=1\r\nisFixedLevelingX=1\r\nisFixedLevelingY=1\r\n"
         "FixedLevelingX=1.5\r\nFixedLevelingY=-2.5\r\nInvertZProf=1\r\nuseManCont=1\r\nManRegLo1=0.11\r\n"
         "ManRegLo2=0.12\r\nManRegLo3=0.13\r\nManRegLo4=0.14\r\nManRegLo5=0.15\r\nManRegHi1=0.21\r\n"
         "ManRegHi2=0.22\r\nManRegHi3=0.23\r\nManRegHi4=0.24\r\nManRegHi5=0.25\r\n"
         "[Rating]\r\nExcludeCount=3\r\nhasUserRating=0\r\n"
         "[RadEval]\r\nisFixedLength=1\r\nFitLength=0.035\r\nSearchThres=0.0025\r\nisOuterSearch=0\r\n"
         "FitFormFactor=0.4\r\nisFullIteration=0\r\n"
         "[FormEval]\r\nFitLength=0.045\r\nuseNomRad=1\r\nNomRad=0.055\r\nuseLArea=1\r\nLAreaYPos=-0.3\r\n"
         "LAreaSize=-0.2\r\nLAreaLowLimit=0.01\r\nuseLAreaLowLimit=1\r\nLAreaDvPos=0.02\r\nuseUArea=1\r\n"
         "UAreaYPos=0.15\r\nUAreaSize=0.35\r\nUAreaLowLimit=0.03\r\nuseUAreaLowLimit=1\r\nUAreaDvPos=0.04\r\n"
         "NomAngle=85.5\r\nuseNomEllipse=1\r\nNomSemiAxis_A=0.065\r\nNomSemiAxis_B=0.025\r\n"
         "LAreaDvPosOffset=0.005\r\nLAreaRadDvPosOffset=0.006\r\nUAreaDvPosOffset=0.007\r\n"
         "UAreaRadDvPosOffset=0.008\r\n"
         "[PhaseEval]\r\nMode=2\r\n"
         "[KFact]\r\nBreakOffThres=0.004\r\nEvalMode=1\r\nRefFlank=1\r\nFixedAngle=95.5\r\nUseManRanges=1\r\n"
         "ManStartL1=0.1\r\nManEndL1=0.2\r\nManStartL3=0.3\r\nManEndL3=0.4\r\n"
         "[ContEval1]\r\n"
         "calcAbsAng0=1\r\nAbsAngMode0=2\r\ncalcContAng0=1\r\nContAngMode0=1\r\ncalcLen0=1\r\nLenMode0=4\r\n"
         "calcAbsAng1=1\r\nAbsAngMode1=-1\r\ncalcContAng1=1\r\nContAngMode1=2\r\ncalcLen1=1\r\nLenMode1=3\r\n"
         "calcAbsAng2=1\r\nAbsAngMode2=3\r\ncalcContAng2=1\r\nContAngMode2=3\r\ncalcLen2=1\r\nLenMode2=2\r\n"
         "calcAbsAng3=1\r\nAbsAngMode3=4\r\ncalcContAng3=1\r\nContAngMode3=4\r\ncalcLen3=1\r\nLenMode3=1\r\n"
         "calcAbsAng4=1\r\nAbsAngMode4=1\r\ncalcContAng4=1\r\nContAngMode4=2\r\ncalcLen4=1\r\nLenMode4=3\r\n"
         "HolderTiltHor=1.25\r\nHolderTiltVer=-0.75\r\n";
}

// A program folder (a folder "programs" in a fresh temporary folder) and a program
// object bound to groups of its own.
class ProgramFileTest : public ::testing::Test {
 protected:
  // The folder is created first because Save does not create it; a save into a missing folder ends
  // in -107.
  ProgramFileTest() {
    fs::create_directory(temp_.Native(u"programs"));
    program_.SetFolder(WideToAnsi(temp_.Child(u"programs")));
    // Refs() ties the program to the groups_ object itself, so a later assignment to groups_
    // changes what Save writes, with no need to bind again.
    program_.Groups = groups_.Refs();
  }

  // With an empty name this gives the program folder itself, which is how the directory iterators
  // below get their path.
  fs::path File(std::u16string_view name) const { return temp_.Native(u"programs") / name; }
  // Goes past the program object, so a test controls the exact bytes, line ends and encoding that
  // Load meets.
  void WriteProgram(std::u16string_view name, std::string_view bytes) const { WriteBytes(File(name), bytes); }
  std::string Saved(std::u16string_view name) const { return ReadBytes(File(name)); }

  // Declaration order matters: members are destroyed in reverse, so program_ goes before the
  // groups it refers to, and the folder goes last.
  TempFolder temp_;
  ProgramGroups groups_;
  CSarvelsMeasProgram program_;
};

TEST_F(ProgramFileTest, ReadsEveryKeyIntoItsField) {
  // The time has to be the one FullProgramGroups() holds, since the groups are compared whole.
  WriteProgram(u"Full.mpr", FullProgramFile("45123.5"));
  ASSERT_EQ(program_.Load("Full"), 0);
  EXPECT_EQ(groups_, FullProgramGroups());
}

TEST_F(ProgramFileTest, WritesTheVersionFirstThenEveryKeyInFileOrder) {
  groups_ = FullProgramGroups();
  ASSERT_EQ(program_.Save("Full"), 0);
  // Comparing the whole text at once pins the key order, the line ends and the text form of each
  // number together.
  EXPECT_EQ(Saved(u"Full.mpr"), FullProgramFile("0"));  // the change time is always written as 0
  // Save resets the change time in the bound group too, not just in the file.
  EXPECT_EQ(groups_.Info.LastChangeDateTime, 0);
}

TEST_F(ProgramFileTest, WhatIsSavedLoadsBackEqual) {
  ProgramGroups saved = FullProgramGroups();
  saved.Info.User = "Somebody";
  // This and the next two values are picked to survive the text form: few significant digits,
  // corners with at most four decimals, and 123456 with exactly six digits. A seventh digit would
  // be lost on the way.
  saved.Meas.MeasPosAx[3] = -1e-7;
  saved.LocPrep.Area = TdRect2D(0.0001, -5, 0.0002, 5);
  saved.KFact.ManEndL3 = 123456;
  // Loading over start values and over already equal groups shows that the result does not depend
  // on what the groups held before.
  for (ProgramGroups start : {ProgramGroups(), saved}) {
    groups_ = saved;
    ASSERT_EQ(program_.Save("Trip"), 0);
    // Taken after Save, because Save sets the change time to 0 and a copy made earlier would
    // differ in that field.
    const ProgramGroups expected = groups_;
    groups_ = start;
    ASSERT_EQ(program_.Load("Trip"), 0);
    EXPECT_EQ(groups_, expected);
  }
  groups_ = ProgramGroups();  // the start values too
  ASSERT_EQ(program_.Save("Defaults"), 0);
  // Filled with other values first, so a key that Save left out would show up as a leftover after
  // the load.
  groups_ = FullProgramGroups();
  ASSERT_EQ(program_.Load("Defaults"), 0);
  EXPECT_EQ(groups_, ProgramGroups());
}

TEST_F(ProgramFileTest, NumbersTakeTheirTextForms) {
  // Leading zeros do not count as significant digits: 0.000123456789 is written as 0.000123457,
  // rounded at the sixth digit after them.
  groups_.FormEval.NomSemiAxis_A = 0.000123456789;  // six significant digits
  groups_.FormEval.NomSemiAxis_B = -2.0;
  groups_.Options.hasPhaseEval = true;
  ASSERT_EQ(program_.Save("Forms"), 0);
  // Read back through the ini class with an empty default, so a key that was not written gives an
  // empty text and fails the comparison.
  CIniFile ini(temp_.Child(u"programs\\Forms.mpr"));
  EXPECT_EQ(ini.ReadString(u"FormEval", u"NomSemiAxis_A", u""), u"0.000123457");
  EXPECT_EQ(ini.ReadString(u"FormEval", u"NomSemiAxis_B", u""), u"-2");
  EXPECT_EQ(ini.ReadString(u"Options", u"hasPhaseEval", u""), u"1");
  // This flag and enRecalc were not set here; they show their initial value true as "1", and
  // MainEvalMode shows false as "0".
  EXPECT_EQ(ini.ReadString(u"Options", u"hasRadEval", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"Options", u"enRecalc", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"Options", u"MainEvalMode", u""), u"0");
}

TEST_F(ProgramFileTest, MissingKeysKeepTheCurrentValueOrTakeTheirReadDefault) {
  // Starting from values unlike the initial ones separates the three possible outcomes: kept, read
  // default, or initial value. ProGain goes from 11 to 5, although a new group starts at 10.
  groups_ = FullProgramGroups();
  WriteProgram(u"Empty.mpr", "[Info]\r\nSetUpVersion=20\r\n");
  ASSERT_EQ(program_.Load("Empty"), 0);
  ProgramGroups expected = FullProgramGroups();
  expected.Info.LastChangeDateTime = 0;
  expected.Meas.ProGain = 5;
  expected.Meas.CamGain = 5;
  // The four corner keys fall back to 0, whereas the other LocPrep fields keep their current
  // values.
  expected.LocPrep.Area = TdRect2D(0, 0, 0, 0);
  expected.RadEval.isFixedLength = false;
  EXPECT_EQ(groups_, expected);
}

TEST_F(ProgramFileTest, UnreadableNumbersTakeTheirReadDefault) {
  groups_ = FullProgramGroups();
  // Each line holds a different kind of malformed value; the groups start full so that keeping the
  // current value can be told from taking a fixed default.
  WriteProgram(u"Odd.mpr",
               "[LocPrep]\r\nFitLength=2,5\r\nCutLenL=7mm\r\nCutLenU=\r\nLineCount=12abc\r\nAreaswX=1e999\r\n"
               "[RadEval]\r\nisFixedLength=7\r\n");
  ASSERT_EQ(program_.Load("Odd"), 0);
  EXPECT_EQ(groups_.LocPrep.FitLength, 2.5);   // "," counts as the decimal point
  EXPECT_EQ(groups_.LocPrep.CutLenL, 0.7);     // not wholly a number: current
  // An empty value is treated like text that is not a number, so the current 0.8 stays.
  EXPECT_EQ(groups_.LocPrep.CutLenU, 0.8);
  EXPECT_EQ(groups_.LocPrep.LineCount, 12);    // the profile functions' integer reading
  EXPECT_EQ(groups_.LocPrep.Area.Min.x, 0.0);  // beyond a double: the read default 0
  // A missing key would give false here, so true shows that 7 was read and counted as set.
  EXPECT_TRUE(groups_.RadEval.isFixedLength);
}

TEST_F(ProgramFileTest, TextsAreCutToTheirLengths) {
  // Both texts are ten characters over their limits of 30 and 120, and the excess is dropped from
  // the end without failing the load.
  const std::string user(40, 'u');
  const std::string remarks(130, 'r');
  WriteProgram(u"Texts.mpr", "[Info]\r\nUser=" + user + "\r\nRemarks=" + remarks + "\r\n");
  ASSERT_EQ(program_.Load("Texts"), 0);
  EXPECT_EQ(groups_.Info.User, std::string(30, 'u'));
  EXPECT_EQ(groups_.Info.Remarks, std::string(120, 'r'));
}

TEST_F(ProgramFileTest, AtMostOneOfStripesAndPatternStaysPositiveAndNeitherIsZero) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* stripes;
    const char* pattern;
    int32_t loadedStripes, loadedPattern;
  };
  // A zero ID becomes -1. If both are positive the stripes win and the pattern is negated, so 3
  // and 2 load as 3 and -2. Pairs with at most one positive ID and no zero load unchanged.
  const Case cases[] = {
      {"3", "2", 3, -2}, {"0", "0", -1, -1}, {"-2", "4", -2, 4},
      {"3", "-5", 3, -5}, {"0", "6", -1, 6}, {"5", "0", 5, -1},
      {"-2147483648", "9", kMin, 9},  // no overflow turning the most negative ID around
  };
  for (const Case& c : cases) {
    // A new file for each case: the Windows profile functions may cache a file.
    const std::string name = std::string("Ids") + c.stripes + "_" + c.pattern;
    WriteProgram(AnsiToWide(name + ".mpr"),
                 std::string("[Meas]\r\nStripesID=") + c.stripes + "\r\nPatternID=" + c.pattern + "\r\n");
    // Load takes the name without extension and adds ".mpr" itself, which is why the file was
    // written with it.
    ASSERT_EQ(program_.Load(name), 0);
    EXPECT_EQ(groups_.Meas.StripesID, c.loadedStripes) << c.stripes << " " << c.pattern;
    EXPECT_EQ(groups_.Meas.PatternID, c.loadedPattern) << c.stripes << " " << c.pattern;
  }
}

TEST_F(ProgramFileTest, TheAreaIsRoundedToFourDecimalsAndNormalised) {
  WriteProgram(u"Area.mpr", "[LocPrep]\r\nAreaswX=4\r\nAreaswY=5.123456\r\nAreaneX=1\r\nAreaneY=-0.00006\r\n");
  ASSERT_EQ(program_.Load("Area"), 0);
  // Rounding gives 5.123456 as 5.1235 and -0.00006 as -0.0001. The corners were given the wrong
  // way round on both axes, so x is reordered to 1 .. 4 and y to -0.0001 .. 5.1235.
  EXPECT_EQ(groups_.LocPrep.Area, TdRect2D(1, -0.0001, 4, 5.1235));
  EXPECT_EQ(groups_.LocPrep.Area.Min, TdPoint2D(1, -0.0001));

  // A value too large to carry decimals stays as read instead of turning infinite.
  WriteProgram(u"Huge.mpr", "[LocPrep]\r\nAreaswX=-1e305\r\nAreaneX=1e305\r\n");
  ASSERT_EQ(program_.Load("Huge"), 0);
  // Rounding to four decimals by scaling would need 1e305 * 10000 = 1e309, which is above the
  // largest double of about 1.8e308.
  EXPECT_EQ(groups_.LocPrep.Area.Min.x, -1e305);
  EXPECT_EQ(groups_.LocPrep.Area.Max.x, 1e305);
}

TEST_F(ProgramFileTest, TheFormTypeIsCheckedAfterReading) {
  WriteProgram(u"Form.mpr", "[FormType]\r\nCEdgeType=1\r\nCEdgeSubTypeR=5\r\nCEdgeNumerator=123.456\r\n"
                            "FlankTypeI_L=4\r\n");
  ASSERT_EQ(program_.Load("Form"), 0);
  // Load applies the limits of edge type 1: sub-type R drops from 5 to 1, the numerator from
  // 123.456 to 99.9, and the flank type from 4 to 1.
  EXPECT_EQ(groups_.FormType.CEdgeSubTypeR, 1);
  EXPECT_EQ(groups_.FormType.CEdgeNumerator, 99.9);
  EXPECT_EQ(groups_.FormType.FlankTypeI_L, 1);
}

TEST_F(ProgramFileTest, SavingKeepsForeignKeysAndReplacesOldValues) {
  WriteProgram(u"Old.mpr", "; tool 17\r\n[Info]\r\nTag=99\r\nForeign=kept\r\n[Custom]\r\nA=1\r\n");
  ASSERT_EQ(program_.Save("Old"), 0);
  const std::string saved = Saved(u"Old.mpr");
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test. Tag is replaced in its old place, while keys the section lacked, beginning with
  // SetUpVersion, follow its last existing key.
  EXPECT_EQ(saved.rfind("; tool 17\r\n[Info]\r\nTag=1\r\nForeign=kept\r\nSetUpVersion=20\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("[Custom]\r\nA=1\r\n"), std::string::npos);
  // Sections the old file did not have are added as well.
  EXPECT_NE(saved.find("\r\n[ContEval1]\r\n"), std::string::npos);
}

TEST_F(ProgramFileTest, AMissingFileChangesNothing) {
  groups_ = FullProgramGroups();
  // -106 reports that the name leads to no program that can be used; -107, further below, reports
  // a save that could not be carried out.
  EXPECT_EQ(program_.Load("Absent"), -106);
  EXPECT_EQ(groups_, FullProgramGroups());
  // A failed load must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(File(u"Absent.mpr")));
}

TEST_F(ProgramFileTest, UnboundGroupsAreRefused) {
  WriteProgram(u"Full.mpr", FullProgramFile("1"));
  // One null group is enough to refuse the whole operation. The file is valid and present, so
  // nothing else can be the cause.
  program_.Groups.KFact = nullptr;
  EXPECT_EQ(program_.Load("Full"), -103);
  EXPECT_EQ(program_.Save("New"), -103);
  EXPECT_FALSE(fs::exists(File(u"New.mpr")));
  CIniFile ini(temp_.Child(u"programs\\Full.mpr"));
  EXPECT_EQ(program_.Read(&ini), -103);
  // All groups are bound again, so the refusal that follows comes from the null file alone.
  program_.Groups = groups_.Refs();
  EXPECT_EQ(program_.Read(nullptr), -103);
  // Still the start values although Full.mpr holds others: the check comes before any group is
  // filled, so no load is left half done.
  EXPECT_EQ(groups_, ProgramGroups());
}

TEST(CSarvelsMeasProgramTest, FolderStartsBelowTheHostAndEndsInABackslash) {
  CSarvelsMeasProgram program;
  EXPECT_EQ(program.GetFolder(), WideToAnsi(GetApplicationPath()) + "Data\\MPr\\");
  program.SetFolder("C:\\data");
  EXPECT_EQ(program.GetFolder(), "C:\\data\\");
  // A backslash that is already there is not doubled.
  program.SetFolder("C:\\data\\");
  EXPECT_EQ(program.GetFolder(), "C:\\data\\");
  // An empty folder stays empty; adding a backslash would turn it into the root of the drive.
  program.SetFolder("");
  EXPECT_EQ(program.GetFolder(), "");
  EXPECT_EQ(program.ProgramPath("Tool"), u"Tool.mpr");
}

TEST(CSarvelsMeasProgramTest, ANameSelectsAFileOfTheProgramFolderOnly) {
  CSarvelsMeasProgram program;
  program.SetFolder("C:\\progs");
  struct Case {
    // A string_view can carry a NUL inside the name, which a plain C string would cut off before
    // ProgramPath saw it.
    std::string_view name;
    std::u16string_view path;
  };
  // The path is built from the last part of the name, after any backslash, slash or drive colon.
  // Its last extension is dropped and ".mpr" added, so "Tool.mpr.txt" gives "Tool.mpr.mpr". Names
  // with nothing left, such as ".." or ".mpr", give an empty path.
  const Case cases[] = {
      {"Prog1", u"C:\\progs\\Prog1.mpr"},
      {"sub\\Prog1.abc", u"C:\\progs\\Prog1.mpr"},
      {"D:\\other\\Tool.ini", u"C:\\progs\\Tool.mpr"},
      {"..\\Prog1", u"C:\\progs\\Prog1.mpr"},
      {"../../Prog1.mpr", u"C:\\progs\\Prog1.mpr"},
      {"C:Prog1", u"C:\\progs\\Prog1.mpr"},
      {"\\\\server\\share\\Prog1", u"C:\\progs\\Prog1.mpr"},
      {"Tool.mpr.txt", u"C:\\progs\\Tool.mpr.mpr"},
      {std::string_view("Prog1\0\\..\\x", 11), u"C:\\progs\\Prog1.mpr"},  // ends at the NUL
      {"", u""},
      {"..", u""},
      {".", u""},
      {"sub\\", u""},
      {"..\\..", u""},
      {".mpr", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(program.ProgramPath(c.name), c.path) << c.name;
}

TEST_F(ProgramFileTest, LoadAndSaveStayInTheProgramFolder) {
  groups_ = FullProgramGroups();
  // The folder part is dropped, not rejected: the save succeeds and lands in the program folder as
  // Escape.mpr.
  ASSERT_EQ(program_.Save("..\\Escape.txt"), 0);
  EXPECT_TRUE(fs::exists(File(u"Escape.mpr")));
  EXPECT_FALSE(fs::exists(temp_.Native(u"Escape.mpr")));

  WriteBytes(temp_.Native(u"Outside.mpr"), "[Info]\r\nTag=55\r\n");
  // The file does exist one level up, so -106 shows that the search was made inside the program
  // folder.
  EXPECT_EQ(program_.Load("../Outside"), -106);
  groups_ = ProgramGroups();
  // A different folder and extension still select the file saved above, and its Tag 7 proves it
  // was read.
  ASSERT_EQ(program_.Load("D:\\other\\Escape.ini"), 0);
  EXPECT_EQ(groups_.Info.Tag, 7);

  // A name that yields no path is refused with -106 by Save too, before any write is tried.
  EXPECT_EQ(program_.Save(".."), -106);
  EXPECT_EQ(program_.Load(".."), -106);
  EXPECT_FALSE(fs::exists(File(u".mpr")));
  EXPECT_FALSE(fs::exists(temp_.Native(u".mpr")));
  EXPECT_FALSE(fs::exists(temp_.Native(u"programs.mpr")));
}

// ---- Files that are no programs, writes that fail, names and encodings -------------

// Names of the program folder that no program file may be read from or saved to:
// a folder named like a program everywhere, devices on Windows.
std::vector<std::string> NamesOfNoFile(const fs::path& folder) {
  fs::create_directory(folder / "Folder.mpr");
  std::vector<std::string> names = {"Folder"};
#ifdef _WIN32
  // "nul.txt" is included because the extension is replaced, and Windows still takes NUL with an
  // extension as the device.
  for (const char* device : {"NUL", "nul.txt", "CON", "AUX", "PRN", "COM1", "LPT1"}) names.push_back(device);
#endif
  return names;
}

TEST_F(ProgramFileTest, WhatIsNoFileIsNoProgram) {
  for (const std::string& name : NamesOfNoFile(File(u""))) {
    SCOPED_TRACE(name);
    // Filled anew for each name, since the previous round's Save may have changed the groups.
    groups_ = FullProgramGroups();
    EXPECT_EQ(program_.Load(name), -106);
    EXPECT_EQ(groups_, FullProgramGroups());
    EXPECT_EQ(program_.Save(name), -107);
  }
  EXPECT_TRUE(fs::is_directory(File(u"Folder.mpr")));
  // The only entry is the folder made by NamesOfNoFile, so no refused save left a temporary or
  // partial file.
  EXPECT_EQ(std::distance(fs::directory_iterator(File(u"")), fs::directory_iterator()), 1);
}

#ifndef _WIN32
TEST_F(ProgramFileTest, AFifoIsNoProgramAndIsNeverWaitedFor) {
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never reaches
  // an end; a plain open and read of either would hang.
  ASSERT_EQ(::mkfifo(File(u"Tool.mpr").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", File(u"Zero.mpr"));  // leaves the folder: no program
  ExpectNoWaiting([&] {
    // The calls are joined into one result because they run inside the time check; the last term
    // shows that the groups were not touched.
    return program_.Load("Tool") == -106 && program_.Save("Tool") == -107 && program_.Load("Zero") == -106 &&
           groups_ == ProgramGroups();
  });
  EXPECT_TRUE(fs::is_fifo(File(u"Tool.mpr")));
}
#endif

// Every save that cannot put the whole program in place says so, and leaves what
// was there as it was.
TEST_F(ProgramFileTest, ASaveThatCannotBeWrittenFailsAndChangesNothing) {
  groups_ = FullProgramGroups();
  // The copy shares the bound groups and differs just in its folder, so the missing folder is the
  // sole reason for the failure.
  CSarvelsMeasProgram elsewhere = program_;
  elsewhere.SetFolder(WideToAnsi(temp_.Child(u"missing")));
  EXPECT_EQ(elsewhere.Save("Tool"), -107);
  EXPECT_FALSE(fs::exists(temp_.Native(u"missing")));

  WriteProgram(u"Locked.mpr", "[Info]\r\nTag=1\r\n");
  fs::permissions(File(u"Locked.mpr"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(program_.Save("Locked"), -107);  // root too: the file is read-only
  // Made writable again so that the temporary folder can be cleared; Windows does not delete
  // read-only files.
  fs::permissions(File(u"Locked.mpr"), fs::perms::owner_all);
  EXPECT_EQ(Saved(u"Locked.mpr"), "[Info]\r\nTag=1\r\n");

#ifdef _WIN32
  EXPECT_EQ(program_.Save("a<b>"), -107);  // a name the system cannot create
#else
  EXPECT_EQ(program_.Save(std::string(252, 'n')), -107);  // 256 characters with ".mpr": longer than a name may be
#endif
  // Locked.mpr is the one file left after all the failed saves.
  EXPECT_EQ(std::distance(fs::directory_iterator(File(u"")), fs::directory_iterator()), 1);
}

#ifndef _WIN32
// A disk that fills up during the save: the program is written as one new file,
// so the old one stays whole, not half old and half new.
TEST_F(ProgramFileTest, AnInterruptedSaveLeavesTheOldFile) {
  const std::string old = "; kept\r\n[Info]\r\nTag=1\r\n";
  WriteProgram(u"Tool.mpr", old);
  groups_ = FullProgramGroups();
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. When it is ignored, the write fails with an
  // error that Save can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again.
  small.rlim_cur = 1000;  // room for some of the keys, not for all
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The code is stored and checked later, so the limit and the handler are restored before any
  // failing assertion could leave the test.
  const int32_t code = program_.Save("Tool");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(code, -107);
  EXPECT_EQ(Saved(u"Tool.mpr"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(File(u"")), fs::directory_iterator()), 1);
  // The same save works once there is room, so the interrupted one left nothing that blocks it.
  ASSERT_EQ(program_.Save("Tool"), 0);
  groups_ = ProgramGroups();
  ASSERT_EQ(program_.Load("Tool"), 0);
  ProgramGroups expected = FullProgramGroups();
  expected.Info.LastChangeDateTime = 0;
  EXPECT_EQ(groups_, expected);
  // The old comment line and the position of Tag survive, so the new file is still built from the
  // old content.
  EXPECT_EQ(Saved(u"Tool.mpr").rfind("; kept\r\n[Info]\r\nTag=7\r\n", 0), 0u);
}

// A link never carries a save out of the program folder: the save replaces the
// link, and a link out of the folder is no program to load.
TEST_F(ProgramFileTest, LinksOutOfTheFolderAreNeitherReadNorWrittenThrough) {
  WriteBytes(temp_.Native(u"victim.ini"), "[Info]\r\nTag=55\r\n");
  fs::create_symlink(temp_.Native(u"victim.ini"), File(u"Link.mpr"));
  EXPECT_EQ(program_.Load("Link"), -106);
  groups_ = FullProgramGroups();
  ASSERT_EQ(program_.Save("Link"), 0);
  EXPECT_EQ(ReadBytes(temp_.Native(u"victim.ini")), "[Info]\r\nTag=55\r\n");
  EXPECT_FALSE(fs::is_symlink(File(u"Link.mpr")));
  // The exact key order shows that nothing was taken over from the link's target: its Tag would
  // otherwise have come before SetUpVersion.
  EXPECT_EQ(Saved(u"Link.mpr"), FullProgramFile("0"));

  WriteProgram(u"Real.mpr", "[Info]\r\nTag=56\r\n");
  // A relative target is resolved from the folder of the link, so it names Real.mpr next to it.
  fs::create_symlink("Real.mpr", File(u"Alias.mpr"));  // within the folder: read
  ASSERT_EQ(program_.Load("Alias"), 0);
  EXPECT_EQ(groups_.Info.Tag, 56);
}
#endif

TEST_F(ProgramFileTest, NamesOfMoreThan255CharactersSelectNoProgram) {
  // One character over the limit. The test with 252 characters passes this check and fails in the
  // write with -107, so the two codes mark two separate limits.
  const std::string name(256, 'n');
  EXPECT_EQ(program_.Save(name), -106);
  EXPECT_EQ(program_.Load(name), -106);
  // Without folder and extension the same 256 characters remain, and the name is refused as
  // before.
  EXPECT_EQ(program_.Save("sub\\" + name + ".mpr"), -106);
  EXPECT_EQ(std::distance(fs::directory_iterator(File(u"")), fs::directory_iterator()), 0);
}

// With no program folder a name is a file of the current folder, for the save and
// the load alike (the Windows profile functions alone would take the Windows folder).
TEST_F(ProgramFileTest, WithoutAProgramFolderANameIsAFileOfTheCurrentFolder) {
  program_.SetFolder("");
  groups_ = FullProgramGroups();
  // The current folder belongs to the whole process. Both results are kept in variables so that it
  // is set back before anything is checked.
  const fs::path previous = fs::current_path();
  fs::current_path(File(u""));
  const int32_t saved = program_.Save("Bare");
  // Cleared so that Tag 7 can only come from the file.
  groups_ = ProgramGroups();
  const int32_t loaded = program_.Load("Bare");
  fs::current_path(previous);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(groups_.Info.Tag, 7);
  EXPECT_EQ(Saved(u"Bare.mpr"), FullProgramFile("0"));
}

// The UTF-8 mark hides no section; UTF-16 files of either byte order are read and
// written in their own encoding, as the Windows functions do.
TEST_F(ProgramFileTest, MarkedAndUtf16ProgramsAreReadAndKeepTheirEncoding) {
  WriteProgram(u"Marked.mpr", "\xEF\xBB\xBF[Info]\r\nTag=55\r\nUser=Marked\r\n[Meas]\r\nProGain=9\r\n");
  ASSERT_EQ(program_.Load("Marked"), 0);
  EXPECT_EQ(groups_.Info.Tag, 55);
  EXPECT_EQ(groups_.Info.User, "Marked");
  EXPECT_EQ(groups_.Meas.ProGain, 9);
  ASSERT_EQ(program_.Save("Marked"), 0);
  // The mark stays at the front and Tag keeps its place; the missing SetUpVersion is added after
  // the section's existing keys.
  EXPECT_EQ(Saved(u"Marked.mpr").rfind("\xEF\xBB\xBF[Info]\r\nTag=55\r\nUser=Marked\r\nSetUpVersion=20\r\n", 0), 0u);

  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::u16string name = bigEndian ? u"Big.mpr" : u"Little.mpr";
    const std::string program = bigEndian ? "Big" : "Little";
    groups_ = ProgramGroups();
    WriteProgram(name, Utf16Bytes(u"[Info]\r\nTag=57\r\n[Meas]\r\nProGain=8\r\n", bigEndian));
    ASSERT_EQ(program_.Load(program), 0);
    EXPECT_EQ(groups_.Info.Tag, 57);
    EXPECT_EQ(groups_.Meas.ProGain, 8);
    groups_ = FullProgramGroups();
    ASSERT_EQ(program_.Save(program), 0);
    const std::u16string expected = u"[Info]\r\nTag=7\r\nSetUpVersion=20\r\n";
    // Two bytes for the byte order mark and two for each character; the rest of the file is left
    // to the load that follows.
    EXPECT_EQ(Saved(name).substr(0, 2 + 2 * expected.size()), Utf16Bytes(expected, bigEndian));
    groups_ = ProgramGroups();
    ASSERT_EQ(program_.Load(program), 0);
    // User was not in the hand-written file, so reading it back shows that keys added by Save are
    // in the same encoding.
    EXPECT_EQ(groups_.Info.User, "Inspector A");
  }
}

}  // namespace
