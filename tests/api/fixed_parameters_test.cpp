#include "api/fixed_parameters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "api/ini_file.h"
#include "base/file_helpers.h"
#include "base/text_convert.h"
#include "engine/module.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "support/engine_state.h"
#include "support/no_waiting.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// A registry parameter's value, by its registry name, as a double.
double RegistryValue(const std::string& name) {
  const int32_t id = FindParamByName(name);
  EXPECT_GE(id, 0) << name;
  switch (GetParamTypeID(id)) {
    case ParamType::Bool: return ParamValue<bool>(id);
    case ParamType::Short: return ParamValue<int16_t>(id);
    case ParamType::Int: return ParamValue<int32_t>(id);
    default: return ParamValue<double>(id);
  }
}

// One line of "FIXED PARAMETER" and what its parameter holds once applied.
struct FileRow {
  const char* key;
  const char* value;
  const char* parameter;  // registry name
  double applied;
};

// All forty keys in file order, each with a value other than the engine's own.
const std::vector<FileRow> kFileRows = {
    {"PreSlopeLimit", "1006|0|0|4000.9||", "Fix_Pre_SlopeLimit", 4000},  // a double into a short: toward zero
    {"PreSlopeErosion", "1004|0|0|2||", "Fix_Pre_SlopeErosion", 2},
    {"PreAutoZRangeScale", "1006|1|1|0.02|0.01|1", "Fix_Pre_AutoZRangeScale", 0.02},
    {"XSlopeLimit", "1006|0|0|1.5||", "Fix_Lev_XSlopeLimit", 1.5},
    {"YSlopeLimit", "1006|0|0|7||", "Fix_Lev_YSlopeLimit", 7},
    {"YSlopeFiltX", "1006|0|0|2,5||", "Fix_Lev_YSlopeFiltX", 2},        // "," as the point, into an int
    {"YSlopeDeadBand", "1006|1|1|2,5|0.01|1", "Fix_Lev_YSlopeDeadBand", 2.5},  // not limited
    {"YSlopeFilter", "1004|1|0|5|3|", "Fix_Lev_YSlopeFilter", 5},
    {"MaskClassWidth", "0x3EC|0|0|4||", "Fix_Lev_MaskClassWidth", 4},   // type 1004 in hexadecimal
    {"MaskClassWidthFlat", "1004|0|0|0x6||", "Fix_Lev_MaskClassWidthFlat", 6},
    {"HistPeakThres", "1006|0|0|0.6||", "Fix_Lev_HistPeakThres", 0.6},
    {"HistPeakThresFlat", "1006|0|0|0.3||", "Fix_Lev_HistPeakThresFlat", 0.3},
    {"SearchValidRatio", "1006|1|1|0.9|0.5|1", "Fix_CLn_SearchValidRatio", 0.9},
    {"ContFollowRegLen", "1004|1|1|31|1|51", "Fix_CLn_ContFollowRegLen", 31},
    {"SearchParFlt", "1001|0|0|1||", "Fix_CLn_SearchParFlt", 1},
    {"PCLowPass", "1006|1|1|-1.9|-3|4", "Fix_CLn_PCLowPass", -1},       // toward zero, not down
    {"CLFlatMode", "1004|0|0|0||", "Fix_CLn_CLFlatMode", 0},
    {"CLFlatRange", "1006|0|0|0.25||", "Fix_CLn_CLFlatRange", 0.25},
    {"CLFlatThres", "1006|0|0|-40||", "Fix_CLn_CLFlatThres", -40},
    {"CutLineAvFlt", "1004|0|0|7||", "Fix_Cut_CutLineAvFlt", 7},
    {"SubPixelRate", "1004|0|0|4||", "Fix_Cut_SubPixelRate", 4},
    {"FineCenterType", "1004|0|0|2||", "Fix_Cut_FineCenterType", 2},
    {"LineLoFlt", "1006|0|0|12.5||", "Fix_Cut_CutLineLoFlt", 12.5},
    {"RLowWarning", "1006|0|0|0.004||", "Fix_Rad_RLowWarning", 0.004},
    {"RadCalcMode", "1004|0|0|-1||", "Fix_Rad_RadCalcMode", -1},
    {"RadCalcFIRatio", "1006|0|0|0.75||", "Fix_Rad_RadCalcFIRatio", 0.75},
    {"Rad_BendCorrAtSingleRad", "1001|0|0|7||", "Fix_Rad_BendCorrAtSingleRad", 1},  // not 0 is true
    {"Rad_DropRate", "1006|0|0|0.85||", "Fix_Rad_DropRate", 0.85},
    {"Rad_StartAutoFit", "1006|0|0|2||", "Fix_Rad_StartAutoFit", 2},
    {"Rad_MinAutoFit", "1006|0|0|1||", "Fix_Rad_MinAutoFit", 1},
    {"Rad_MaxAutoFit", "1006|0|0|3||", "Fix_Rad_MaxAutoFit", 3},
    {"Rad_AutoFitStretch2R", "1006|0|0|1.25||", "Fix_Rad_AutoFitStretch2R", 1.25},
    {"KFCutLineLoFlt", "1006|0|0|20||", "Fix_KF_KFCutLineLoFlt", 20},
    {"KFCalcModeAB", "1001|0|0|0||", "KF_CalcModeAB", 0},
    {"KFCalcFactorAB", "1006|0|0|2.5||", "KF_CalcFactorAB", 2.5},
    {"DeviationCalcExclude", "1006|0|0|8||", "Fix_FDv_DeviationCalcExclude", 8},
    {"PMZeroWidth", "1006|0|0|12||", "Fix_FL_ZeroWidth", 12},
    {"PMTopThres", "1004|0|0|-6||", "Fix_FL_TopThres", -6},  // an int into a double
    {"PMFlankThresHi", "1006|0|0|-25||", "Fix_FL_FlankThresHi", -25},
    {"PMFlankThresLo", "1006|0|0|-45||", "Fix_FL_FlankThresLo", -45},
};

constexpr std::string_view kCommon = "[COMMON]\r\nLoadMode=1\r\nZRangeLow=-1,5\r\nZRangeHigh=3.25\r\n";

// "Sarvels.ini" with the rows above; the value of row `replaced` is the given one,
// or the key is left out for none.
std::string FileText(int replaced = -1, std::optional<std::string_view> value = std::nullopt) {
  std::string text = std::string(kCommon) + "[FIXED PARAMETER]\r\n";
  for (int i = 0; i < static_cast<int>(kFileRows.size()); ++i) {
    if (i == replaced && !value) continue;
    text += kFileRows[i].key + "="s + (i == replaced ? std::string(*value) : kFileRows[i].value) + "\r\n";
  }
  return text;
}

std::vector<double> RegistryValues() {
  std::vector<double> values;
  for (const FileRow& row : kFileRows) values.push_back(RegistryValue(row.parameter));
  return values;
}

void ExpectSettings(int32_t loadMode, double zLow, double zHigh) {
  EXPECT_EQ(PreFilterSettings().LoadMode, loadMode);
  EXPECT_EQ(PreFilterSettings().ZRangeLow, zLow);
  EXPECT_EQ(PreFilterSettings().ZRangeHigh, zHigh);
}

// A module folder holding "Sarvels.ini" (or not) in a fresh temporary folder. A
// fresh file for every case: Windows' profile functions may keep a file's parsed
// text while its time stamp is unchanged.
class SarvelsIni {
 public:
  explicit SarvelsIni(std::optional<std::string_view> content = std::nullopt) {
    if (content) WriteBytes(Native(), *content);
  }
  // The folder as the main object holds it, ending in a separator.
  std::string Folder() const { return WideToAnsi(temp_.Path()) + "\\"; }
  std::string Path() const { return WideToAnsi(temp_.Child(u"Sarvels.ini")); }
  fs::path Native() const { return temp_.Native(u"Sarvels.ini"); }
  const TempFolder& Temp() const { return temp_; }
  std::optional<std::string> Content() const {
    if (!fs::exists(Native())) return std::nullopt;
    return ReadBytes(Native());
  }

 private:
  TempFolder temp_;
};

// The engine in its load state, the process-wide defaults untyped and the pre-filter
// settings at their defaults; all three restored afterwards.
class FixedParameterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = FixedParameterDefaults();
    FixedParameterDefaults() = MakeFixedParameterDefaults();
    PreFilterSettings() = TPreFilterSettings();
  }
  void TearDown() override {
    FixedParameterDefaults() = saved_;
    PreFilterSettings() = TPreFilterSettings();
    EngineTest::TearDown();
  }

 private:
  TFixedParameterTable saved_;
};

TEST_F(FixedParameterTest, BuiltInRowsCarryTheirNumbersAndDefaultsAsText) {
  const TFixedParameterTable rows = MakeFixedParameterDefaults();
  const TFixedParameterItem& scale = rows[2];
  EXPECT_EQ(scale.Name, "PreAutoZRangeScale");
  EXPECT_EQ(scale.ParamID, 22);
  EXPECT_EQ(scale.SecondID, 72);
  EXPECT_EQ(scale.TypeID, -1);
  EXPECT_FALSE(scale.HasMin || scale.HasMax);
  EXPECT_EQ(scale.Value, "0.01");
  EXPECT_EQ(scale.MinText + scale.MaxText, "");
  EXPECT_EQ(rows[0].Value, "5000");
  EXPECT_EQ(rows[23].Value, "0.003");
  EXPECT_EQ(rows[33].Name, "KFCalcModeAB");
  EXPECT_EQ(rows[33].ParamID, 243);
  EXPECT_EQ(rows[33].SecondID, 162);
  EXPECT_EQ(rows[39].Name, "PMFlankThresLo");
  EXPECT_EQ(rows[39].Value, "-40");
  EXPECT_EQ(rows[39].SecondID, 184);

  const TFixedParameterItem blank;
  EXPECT_EQ(blank.ParamID + blank.SecondID, 0);
  EXPECT_EQ(blank.TypeID, -1);
}

TEST_F(FixedParameterTest, ACompleteFileReachesTheEngine) {
  const SarvelsIni ini(FileText());
  TSarvelsFixedParameter fixed;
  fixed.LoadFixedParameterFile(ini.Folder());

  ExpectSettings(1, -1.5, 3.25);
  for (const FileRow& row : kFileRows) EXPECT_EQ(RegistryValue(row.parameter), row.applied) << row.key;

  const TFixedParameterItem& filter = fixed.Items[7];
  EXPECT_EQ(filter.Name, "YSlopeFilter");
  EXPECT_EQ(filter.TypeID, 1004);
  EXPECT_TRUE(filter.HasMin);
  EXPECT_FALSE(filter.HasMax);
  EXPECT_EQ(filter.Value, "5");
  EXPECT_EQ(filter.MinText, "3");
  EXPECT_EQ(filter.MaxText, "");
  EXPECT_EQ(fixed.Items[8].TypeID, 1004);
}

struct BadItem {
  const char* what;
  std::optional<std::string_view> value;  // none: the key is missing
};

const std::vector<BadItem> kBadItems = {
    {"missing key", std::nullopt},
    {"empty value", ""},
    {"one field", "1004"},
    {"four fields", "1004|0|0|4"},
    {"five fields", "1004|0|0|4|"},
    {"type not a number", "int|0|0|4||"},
    {"type with a fraction", "1004.0|0|0|4||"},
    {"flag not a number", "1004|yes|0|4||"},
    {"empty flag", "1004||0|4||"},
    {"type 1010", "1010|0|0|4||"},
    {"type 1000", "1000|0|0|4||"},
    {"empty value field", "1004|0|0|||"},
    {"minimum flagged but empty", "1004|1|0|4||"},
    {"maximum flagged but empty", "1004|0|1|4|1|"},
};

TEST_F(FixedParameterTest, AFileWithOneBadItemReachesNothingButItsCommonSettings) {
  const std::vector<double> before = RegistryValues();
  for (const BadItem& bad : kBadItems) {
    SCOPED_TRACE(bad.what);
    PreFilterSettings() = TPreFilterSettings();
    const SarvelsIni ini(FileText(20, bad.value));
    TSarvelsFixedParameter fixed;
    fixed.LoadFixedParameterFile(ini.Folder());

    ExpectSettings(1, -1.5, 3.25);
    EXPECT_EQ(RegistryValues(), before);
    EXPECT_EQ(fixed.Items[19].Value, "7");  // the rows before it are read
    EXPECT_EQ(fixed.Items[21].Value, FixedParameterDefaults()[21].Value);  // the rows after it are not
    EXPECT_FALSE(TSarvelsFixedParameter().ReadFile(ini.Path()));
  }
}

TEST_F(FixedParameterTest, AMissingFileGivesTheDefaultsAndLeavesTheEngineAlone) {
  const SarvelsIni ini;
  PreFilterSettings() = TPreFilterSettings{1, -1, 1};
  TSarvelsFixedParameter fixed;
  fixed.Items.clear();
  EXPECT_FALSE(fixed.ReadFile(ini.Path()));
  ExpectSettings(3, -2, 2);
  EXPECT_TRUE(std::equal(fixed.Items.begin(), fixed.Items.end(), FixedParameterDefaults().begin(),
                         FixedParameterDefaults().end()));

  fixed.LoadFixedParameterFile(ini.Folder());
  EXPECT_EQ(RegistryValue("Fix_Lev_YSlopeLimit"), 4);  // the engine's default, not the file's 7
  EXPECT_FALSE(ini.Content().has_value());
}

TEST_F(FixedParameterTest, TheFileIsTheOneInTheModuleFolder) {
  // A folder named without its final separator still holds the file; the name
  // beside the folder is not read.
  const TempFolder temp;
  fs::create_directory(temp.Native(u"module"));
  WriteBytes(temp.Native(u"module") / "Sarvels.ini", "[COMMON]\r\nLoadMode=5\r\n");
  WriteBytes(temp.Native(u"moduleSarvels.ini"), "[COMMON]\r\nLoadMode=7\r\n");
  TSarvelsFixedParameter().LoadFixedParameterFile(WideToAnsi(temp.Child(u"module")));
  EXPECT_EQ(PreFilterSettings().LoadMode, 5);

  EXPECT_EQ(FixedParameterFilePath("C:\\data\\"), u"C:\\data\\Sarvels.ini");
  EXPECT_EQ(FixedParameterFilePath("C:\\data"), u"C:\\data\\Sarvels.ini");
  EXPECT_EQ(FixedParameterFilePath("/srv/data/"), u"/srv/data/Sarvels.ini");
  EXPECT_EQ(FixedParameterFilePath(""), GetApplicationPath() + u"Sarvels.ini");
}

// What writing the defaults gives: the registry's types, check flags and limits
// around the built-in values.
constexpr std::string_view kDefaultItems =
    "[FIXED PARAMETER]\r\n"
    "PreSlopeLimit=1003|0|0|5000||\r\n"
    "PreSlopeErosion=1004|0|0|1||\r\n"
    "PreAutoZRangeScale=1006|1|1|0.01|0.01|1\r\n"
    "XSlopeLimit=1006|0|0|0||\r\n"
    "YSlopeLimit=1006|0|0|7||\r\n"
    "YSlopeFiltX=1004|1|1|3|0|101\r\n"
    "YSlopeDeadBand=1006|1|1|0.05|0.01|1\r\n"
    "YSlopeFilter=1004|1|1|3|0|10\r\n"
    "MaskClassWidth=1004|1|1|3|0|10\r\n"
    "MaskClassWidthFlat=1004|1|1|3|0|10\r\n"
    "HistPeakThres=1006|0|0|0.7||\r\n"
    "HistPeakThresFlat=1006|0|0|0.2||\r\n"
    "SearchValidRatio=1006|1|1|0.98|0.5|1\r\n"
    "ContFollowRegLen=1004|1|1|41|1|51\r\n"
    "SearchParFlt=1001|0|0|0||\r\n"
    "PCLowPass=1004|1|1|-2|-3|4\r\n"
    "CLFlatMode=1004|1|1|1|0|1\r\n"
    "CLFlatRange=1006|1|1|0.5|0.01|0.7\r\n"
    "CLFlatThres=1006|1|1|-50|-100|0\r\n"
    "CutLineAvFlt=1004|1|1|11|0|30\r\n"
    "SubPixelRate=1004|1|1|3|1|20\r\n"
    "FineCenterType=1004|1|1|1|0|15\r\n"
    "LineLoFlt=1006|1|1|0|0|1000\r\n"
    "RLowWarning=1006|1|1|0.003|0|1000\r\n"
    "RadCalcMode=1004|1|1|1|-1|1\r\n"
    "RadCalcFIRatio=1006|1|1|0.8|0.5|0.95\r\n"
    "Rad_BendCorrAtSingleRad=1001|0|0|1||\r\n"
    "Rad_DropRate=1006|1|1|0.9|0|1\r\n"
    "Rad_StartAutoFit=1006|0|0|-1||\r\n"
    "Rad_MinAutoFit=1006|0|0|-1||\r\n"
    "Rad_MaxAutoFit=1006|0|0|-1||\r\n"
    "Rad_AutoFitStretch2R=1006|1|1|1|0.5|2\r\n"
    "KFCutLineLoFlt=1006|1|1|0|0|1000\r\n"
    "KFCalcModeAB=1001|0|0|0||\r\n"  // a bool has no limits, whatever its flags
    "KFCalcFactorAB=1006|1|1|3.053|1|10\r\n"
    "DeviationCalcExclude=1006|1|1|5|0|30\r\n"
    "PMZeroWidth=1006|0|0|10||\r\n"
    "PMTopThres=1006|0|0|-5||\r\n"
    "PMFlankThresHi=1006|0|0|-20||\r\n"
    "PMFlankThresLo=1006|0|0|-40||\r\n";

constexpr std::string_view kDefaultCommon = "[COMMON]\r\nLoadMode=3\r\nZRangeLow=-2\r\nZRangeHigh=2\r\n";

TEST_F(FixedParameterTest, WrittenDefaultsReadBackAsTheDefaults) {
  // The process-wide settings are not what is written, and stay.
  PreFilterSettings() = TPreFilterSettings{1, -1, 1};
  const SarvelsIni ini;
  TSarvelsFixedParameter written;
  written.WriteDefaultFile(ini.Path());
  EXPECT_EQ(ini.Content(), std::string(kDefaultCommon) + std::string(kDefaultItems));
  ExpectSettings(1, -1, 1);

  TSarvelsFixedParameter read;
  EXPECT_TRUE(read.ReadFile(ini.Path()));
  ExpectSettings(3, -2, 2);
  ASSERT_EQ(read.Items.size(), 40u);
  for (size_t i = 0; i < read.Items.size(); ++i) {
    const TFixedParameterItem& got = read.Items[i];
    const TFixedParameterItem& want = FixedParameterDefaults()[i];
    SCOPED_TRACE(want.Name);
    EXPECT_EQ(written.Items[i], want);
    EXPECT_EQ(got.TypeID, want.TypeID);
    EXPECT_EQ(got.HasMin, want.HasMin);
    EXPECT_EQ(got.HasMax, want.HasMax);
    EXPECT_EQ(got.Value, want.Value);
    EXPECT_EQ(got.MinText, want.HasMin ? want.MinText : "");
    EXPECT_EQ(got.MaxText, want.HasMax ? want.MaxText : "");
  }
}

TEST_F(FixedParameterTest, WritingTheDefaultsReplacesTheOldItemsAndKeepsOtherSections) {
  const SarvelsIni ini(std::string(kDefaultCommon) +
                       "[FIXED PARAMETER]\r\nObsolete=1004|0|0|1||\r\nYSlopeLimit=junk\r\n[Other]\r\nkeep=1\r\n");
  // Back-dated, so that no profile cache can take the rewritten file for the one
  // it parsed: both carry the same time stamp when written within one clock tick.
  fs::last_write_time(ini.Native(), fs::last_write_time(ini.Native()) - std::chrono::hours(1));
  TSarvelsFixedParameter().WriteDefaultFile(ini.Path());
  EXPECT_EQ(ini.Content(), std::string(kDefaultCommon) + "[Other]\r\nkeep=1\r\n" + std::string(kDefaultItems));
}

TEST_F(FixedParameterTest, SavingStopsAtTheFirstItemThatCannotBeWritten) {
  // Row 3 declares type 1010: reading stops there and keeps the type.
  const SarvelsIni source(std::string(kCommon) +
                          "[FIXED PARAMETER]\r\n"
                          "PreSlopeLimit=1003|0|0|4000||\r\n"
                          "PreSlopeErosion=1004|0|1|2|9|5\r\n"
                          "PreAutoZRangeScale=1006|1|1|0.02|0.01|1|x\r\n"
                          "XSlopeLimit=1010|0|0|1||\r\n");
  TSarvelsFixedParameter fixed;
  EXPECT_FALSE(fixed.ReadFile(source.Path()));
  EXPECT_EQ(fixed.Items[2].MaxText, "1|x");  // the sixth field is the rest of the text
  EXPECT_EQ(fixed.Items[3].TypeID, 1010);

  const SarvelsIni target;
  EXPECT_FALSE(fixed.WriteFile(target.Path()));
  // A limit text is written only when its flag is set; the separators always are.
  EXPECT_EQ(target.Content(),
            "[COMMON]\r\nLoadMode=1\r\nZRangeLow=-1.5\r\nZRangeHigh=3.25\r\n"
            "[FIXED PARAMETER]\r\n"
            "PreSlopeLimit=1003|0|0|4000||\r\n"
            "PreSlopeErosion=1004|0|1|2||5\r\n"
            "PreAutoZRangeScale=1006|1|1|0.02|0.01|1|x\r\n");
  EXPECT_FALSE(TSarvelsFixedParameter().Save(nullptr));
  EXPECT_FALSE(TSarvelsFixedParameter().Load(nullptr));
}

TFixedParameterItem Declared(int32_t paramID, int32_t typeID, std::string value) {
  TFixedParameterItem item("Key", paramID, 0, 0);
  item.TypeID = typeID;
  item.Value = std::move(value);
  return item;
}

TEST_F(FixedParameterTest, ApplySendsWhatConvertsAndReportsTheRest) {
  TSarvelsFixedParameter fixed;
  fixed.Items = {
      Declared(19, 1004, "1"),                                   // no parameter has ID 19
      Declared(VRK_PID_Fix_Lev_YSlopeFiltX, 1004, "9"),
      Declared(VRK_PID_Fix_Lev_YSlopeFilter, 1009, "2"),         // no conversion for 1009
      Declared(VRK_PID_Fix_Lev_MaskClassWidth, 1004, "abc"),
      Declared(VRK_PID_Fix_Pre_AutoZRangeScale, 1006, "2,5"),    // not limited to 0.01..1
      Declared(VRK_PID_Fix_Pre_SlopeLimit, 1004, "99999"),       // held within the short range
      Declared(VRK_PID_Fix_CLn_SearchParFlt, 1002, "x"),         // a character's code: not 0
  };
  EXPECT_FALSE(fixed.Apply());
  EXPECT_EQ(RegistryValue("Fix_Lev_YSlopeFiltX"), 9);
  EXPECT_EQ(RegistryValue("Fix_Lev_YSlopeFilter"), 5);
  EXPECT_EQ(RegistryValue("Fix_Lev_MaskClassWidth"), 3);
  EXPECT_EQ(RegistryValue("Fix_Pre_AutoZRangeScale"), 2.5);
  EXPECT_EQ(RegistryValue("Fix_Pre_SlopeLimit"), 32767);
  EXPECT_EQ(RegistryValue("Fix_CLn_SearchParFlt"), 1);

  fixed.Items = {Declared(VRK_PID_Fix_Lev_YSlopeFiltX, 1004, "4")};
  EXPECT_TRUE(fixed.Apply());
  EXPECT_EQ(RegistryValue("Fix_Lev_YSlopeFiltX"), 4);
}

TEST_F(FixedParameterTest, AnEngineThatRefusesKeepsItsValuesAndNothingIsThrown) {
  TSarvelsFixedParameter fixed;
  fixed.Items = {Declared(VRK_PID_Fix_Lev_YSlopeFiltX, 1004, "9")};

  ModuleFlags().Busy = true;
  EXPECT_FALSE(fixed.Apply());
  ModuleFlags().Busy = false;

  ModuleFlags().Initialised = false;
  EXPECT_FALSE(fixed.Apply());
  // Every row's engine calls fail: no row is kept, and the defaults stay untyped.
  fixed.WriteDefault(nullptr);
  EXPECT_TRUE(fixed.Items.empty());
  EXPECT_EQ(FixedParameterDefaults()[0].TypeID, -1);
  ModuleFlags().Initialised = true;

  EXPECT_EQ(RegistryValue("Fix_Lev_YSlopeFiltX"), 3);
}

// ---- Files that are no files, writes that fail, names and encodings -------------

TEST_F(FixedParameterTest, WhatIsNoFileIsNeitherReadNorWritten) {
  const TempFolder temp;
  fs::create_directory(temp.Native(u"Sarvels.ini"));
  std::vector<std::u16string> paths = {temp.Child(u"Sarvels.ini")};
#ifdef _WIN32
  for (const char16_t* device : {u"NUL", u"nul.ini", u"CON", u"AUX.ini", u"COM1"}) paths.push_back(temp.Child(device));
#endif
  const std::vector<double> before = RegistryValues();
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(WideToAnsi(path));
    PreFilterSettings() = TPreFilterSettings{1, -1, 1};
    TSarvelsFixedParameter fixed;
    EXPECT_FALSE(fixed.ReadFile(WideToAnsi(path)));
    ExpectSettings(3, -2, 2);
    EXPECT_FALSE(fixed.WriteFile(WideToAnsi(path)));
    EXPECT_FALSE(fixed.WriteDefaultFile(WideToAnsi(path)));
  }
  TSarvelsFixedParameter().LoadFixedParameterFile(WideToAnsi(temp.Path()));
  EXPECT_EQ(RegistryValues(), before);
  EXPECT_TRUE(fs::is_directory(temp.Native(u"Sarvels.ini")));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Native()), fs::directory_iterator()), 1);
}

#ifndef _WIN32
// The file read at start-up and at every new module folder: a FIFO in its place
// must not hang the host.
TEST_F(FixedParameterTest, AFifoIsNeverWaitedFor) {
  const SarvelsIni ini;
  ASSERT_EQ(::mkfifo(ini.Native().c_str(), 0600), 0);
  ExpectNoWaiting([&] {
    TSarvelsFixedParameter fixed;
    fixed.LoadFixedParameterFile(ini.Folder());
    return PreFilterSettings().LoadMode == 3 && !fixed.ReadFile(ini.Path()) && !fixed.WriteFile(ini.Path()) &&
           !fixed.WriteDefaultFile(ini.Path());
  });
}
#endif

TEST_F(FixedParameterTest, AWriteThatFailsIsReportedAndChangesNothing) {
  const SarvelsIni ini(kCommon);
  TSarvelsFixedParameter fixed;
  fixed.WriteDefault(nullptr);  // typed items, which can be written
  const std::string missing = WideToAnsi(ini.Temp().Child(u"missing\\Sarvels.ini"));
  EXPECT_FALSE(fixed.WriteFile(missing));
  EXPECT_FALSE(fixed.WriteDefaultFile(missing));
  EXPECT_FALSE(fs::exists(ini.Temp().Native(u"missing")));

  fs::permissions(ini.Native(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(fixed.WriteFile(ini.Path()));  // root too: the file is read-only
  EXPECT_FALSE(fixed.WriteDefaultFile(ini.Path()));
  fs::permissions(ini.Native(), fs::perms::owner_all);
  EXPECT_EQ(ini.Content(), std::string(kCommon));

  EXPECT_TRUE(fixed.WriteFile(ini.Path()));
  EXPECT_TRUE(fixed.WriteFile(ini.Path()));  // the same content again: nothing to change
  EXPECT_TRUE(fixed.WriteDefaultFile(ini.Path()));
  EXPECT_EQ(std::distance(fs::directory_iterator(ini.Temp().Native()), fs::directory_iterator()), 1);
}

// A bare name is a file of the current folder for every step of the writing (the
// Windows profile functions alone would take the Windows folder).
TEST_F(FixedParameterTest, ABareNameIsAFileOfTheCurrentFolder) {
  const SarvelsIni ini("[FIXED PARAMETER]\r\nObsolete=1\r\n"sv);
  const fs::path previous = fs::current_path();
  fs::current_path(ini.Temp().Native());
  const bool written = TSarvelsFixedParameter().WriteDefaultFile("Sarvels.ini");
  const bool read = TSarvelsFixedParameter().ReadFile("Sarvels.ini");
  fs::current_path(previous);
  EXPECT_TRUE(written);
  EXPECT_TRUE(read);
  EXPECT_EQ(ini.Content(), std::string(kDefaultCommon) + std::string(kDefaultItems));
  EXPECT_EQ(std::distance(fs::directory_iterator(ini.Temp().Native()), fs::directory_iterator()), 1);
}

TEST_F(FixedParameterTest, MarkedAndUtf16FilesAreRead) {
  const std::vector<std::string> files = {"\xEF\xBB\xBF" + FileText(), Utf16Bytes(AnsiToWide(FileText()), false),
                                          Utf16Bytes(AnsiToWide(FileText()), true)};
  for (const std::string& file : files) {
    PreFilterSettings() = TPreFilterSettings();
    const SarvelsIni ini(file);
    TSarvelsFixedParameter fixed;
    EXPECT_TRUE(fixed.ReadFile(ini.Path()));
    ExpectSettings(1, -1.5, 3.25);
    EXPECT_EQ(fixed.Items[7].MinText, "3");
  }
}

}  // namespace
