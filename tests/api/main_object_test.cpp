// The main object through the Sarvel_ exports: folders, programs, the last-error
// scan; and the result-valid map's buffer.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "api/fixed_parameters.h"
#include "api/library_entry.h"
#include "api/sarvel_api.h"
#include "api/valid_array.h"
#include "base/text_convert.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "support/main_object.h"
#include "support/temp_folder.h"

namespace {

// The exports take folder names as narrow text, while TempFolder gives UTF-16.
std::string Narrow(const TempFolder& folder) { return WideToAnsi(folder.Path()); }

using MainFolderTest = MainObjectTest;

TEST_F(MainFolderTest, ModuleFolderEndsInOneBackslashAndHoldsTheRadiusTable) {
  struct Case {
    const char* folder;
    const char* module;
    const char* radius;
  };
  // Null and the empty text both clear the folder, and the table name then stands alone. A
  // backslash is added only where the folder does not already end in one.
  const Case cases[] = {
      {nullptr, "", "Radius.sys"},
      {"", "", "Radius.sys"},
      {"C:\\data", "C:\\data\\", "C:\\data\\Radius.sys"},
      {"C:\\data\\", "C:\\data\\", "C:\\data\\Radius.sys"},
  };
  EXPECT_EQ(Main().RadiusTablePath, "Radius.sys");  // relative to the current folder at load
  for (const Case& c : cases) {
    Sarvel_SetModulePath(c.folder);
    EXPECT_EQ(Main().ModuleFolder, c.module) << (c.folder ? c.folder : "null");
    EXPECT_EQ(Main().RadiusTablePath, c.radius);
  }
}

TEST_F(MainFolderTest, ANewModuleFolderReadsItsSarvelsIni) {
  TempFolder module;
  WriteBytes(module.Native(u"Sarvels.ini"), "[COMMON]\r\nLoadMode=5\r\nZRangeLow=-1.5\r\n");
  Sarvel_SetModulePath(Narrow(module).c_str());
  EXPECT_EQ(PreFilterSettings().LoadMode, 5);
  EXPECT_EQ(PreFilterSettings().ZRangeLow, -1.5);
  // This folder has no Sarvels.ini. The LoadMode of 5 read before must not survive the change of
  // folder.
  TempFolder empty;
  Sarvel_SetModulePath(Narrow(empty).c_str());
  EXPECT_EQ(PreFilterSettings().LoadMode, 3);  // a missing file gives the defaults
}

TEST_F(MainFolderTest, AProgramNameSelectsItsMprInTheProgramFolder) {
  TempFolder programs;
  TempFolder other;
  Sarvel_SetMeasProgramPath(Narrow(programs).c_str());
  // Parameter 21 serves as a probe: 137 is saved in the program, then 5 is set, so that reading
  // 137 again proves that the load took place.
  ASSERT_EQ(Sarvel_SetParameterInt(21, 137), 0);
  Sarvel_SaveMeasProgram("Tool");
  EXPECT_FALSE(ReadBytes(programs.Native(u"Tool.mpr")).empty());

  ASSERT_EQ(Sarvel_SetParameterInt(21, 5), 0);
  // A folder and another extension in the name are dropped: the file is Tool.mpr of
  // the program folder, never one in the other folder.
  WriteBytes(other.Native(u"Tool.ini"), "[Meas]\r\n");
  const std::string elsewhere = Narrow(other) + "\\Tool.ini";
  EXPECT_TRUE(Sarvel_LoadMeasProgram(elsewhere.c_str()));
  EXPECT_EQ(Sarvel_GetParameterInt(21), 137);

  // A third value, different from the saved 137, shows whether a failed load touches the
  // parameters.
  ASSERT_EQ(Sarvel_SetParameterInt(21, 9), 0);
  EXPECT_FALSE(Sarvel_LoadMeasProgram("Missing"));
  EXPECT_FALSE(Sarvel_LoadMeasProgram(nullptr));
  EXPECT_EQ(Sarvel_GetParameterInt(21), 9);  // unchanged by a failed load
}

// The extension matches in any case, the names come out sorted although b.mpr is written first,
// and c.txt is left out. The list changes only when it is asked for again; an index outside it
// gives null.
TEST_F(MainFolderTest, ProgramListHoldsTheMprFilesByName) {
  TempFolder programs;
  Sarvel_SetMeasProgramPath(Narrow(programs).c_str());
  Sarvel_ListMeasurementPrograms();
  EXPECT_EQ(Sarvel_GetNumAvailableMeasProg(), 0);
  EXPECT_EQ(Sarvel_GetMeasProgramName(0), nullptr);

  for (const char16_t* name : {u"b.mpr", u"a.MPR", u"c.txt"}) WriteBytes(programs.Native(name), "");
  Sarvel_ListMeasurementPrograms();
  ASSERT_EQ(Sarvel_GetNumAvailableMeasProg(), 2);
  EXPECT_STREQ(Sarvel_GetMeasProgramName(0), "a.MPR");
  EXPECT_STREQ(Sarvel_GetMeasProgramName(1), "b.mpr");
  EXPECT_EQ(Sarvel_GetMeasProgramName(2), nullptr);
  EXPECT_EQ(Sarvel_GetMeasProgramName(-1), nullptr);
}

// The scan passes over groups in state -1 or 0 and stops at the first positive state, giving 10000
// times the zero-based group index plus that state: 71 in the fourth group gives 30071. With no
// positive state the result is 0 if some group is at 0, else -1, which the export turns into
// -10103.
TEST_F(MainObjectTest, LastErrorNamesTheFirstGroupThatStopped) {
  struct Case {
    std::array<int32_t, kFunctionGroupCount> states;
    int32_t scan;
    int32_t returned;
  };
  const Case cases[] = {
      {{-1, -1, -1, -1, -1, -1, -1}, -1, -10103},
      {{0, -1, -1, -1, -1, -1, -1}, 0, 0},
      {{0, 0, -1, 71, 0, 0, 0}, 30071, 30071},
      {{0, 51, -1, 71, -1, -1, -1}, 10051, 10051},
      {{-1, -1, -1, -1, -1, -1, 3}, 60003, 60003},
  };
  for (const Case& c : cases) {
    // SetFunctionState counts the groups from 1, the table from 0.
    for (int32_t g = 0; g < kFunctionGroupCount; ++g) SetFunctionState(g + 1, c.states[g]);
    EXPECT_EQ(Main().GetLastError(), c.scan);
    EXPECT_EQ(Sarvel_GetLastError(), c.returned);
  }
  // The groups still hold the last case, which gave 60003, so the flags take precedence over the
  // scan.
  ModuleFlags().Busy = true;
  EXPECT_EQ(Sarvel_GetLastError(), -10103);
  ModuleFlags().Busy = false;
  ModuleFlags().Initialised = false;
  EXPECT_EQ(Sarvel_GetLastError(), -10001);
}

// 6 x 4 and 4 x 6 both need 24 bytes, so the second call must keep the buffer and change only the
// dimensions.
TEST(ValidArrayTest, ResizeKeepsABufferOfTheSameByteCount) {
  TValidArray map;
  ASSERT_TRUE(map.Resize(6, 4));
  const uint8_t* first = map.Data.get();
  ASSERT_TRUE(map.Resize(4, 6));
  EXPECT_EQ(map.Data.get(), first);
  EXPECT_EQ(map.Width * map.Height, 24);
  ASSERT_TRUE(map.Resize(5, 5));
  EXPECT_EQ(map.Width, 5);
  EXPECT_EQ(map.Height, 5);
  // The product alone does not reveal a bad size: -3 times -4 is 12, and 65536 times 65536 is
  // 2^32, which wraps to 0 in 32 bits. A refused size also drops the old buffer and sets both
  // dimensions to 0.
  for (auto [w, h] : {std::pair{0, 5}, {-3, -4}, {65536, 65536}}) {
    EXPECT_FALSE(map.Resize(w, h)) << w << " x " << h;
    EXPECT_EQ(map.Data, nullptr);
    EXPECT_EQ(map.Width, 0);
    EXPECT_EQ(map.Height, 0);
  }
}

}  // namespace

namespace {

// The loader notifications themselves. A second attach in this process finds the
// registries built, so the main object's engine initialisation fails, as a failed
// creation at load would: the library stays usable and answers "no main object".
TEST_F(EngineTest, AttachWithoutAMainObjectAndDetach) {
  // ProcessAttach replaces the shared pointer with null, so the object is kept here and put back
  // at the end.
  TSarvelsMain* const loaded = MainObject();
  ProcessAttach();
  EXPECT_EQ(MainObject(), nullptr);
  EXPECT_EQ(Sarvel_Calculate(nullptr, nullptr, 2, 2, 1, 1, 1), -10102);
  EXPECT_EQ(Sarvel_GetNumAvailableMeasProg(), -1);
  EXPECT_STREQ(Sarvel_GetRadiusCorrTableFilename(), "");
  EXPECT_EQ(Sarvel_GetImageBufferScaleX(0, 0), -1.0);

  // The flag and a main object are set up by hand so that ProcessDetach has both to clear.
  ModuleFlags().Initialised = true;
  MainObject() = new TSarvelsMain([] {});
  ProcessDetach();
  EXPECT_EQ(MainObject(), nullptr);
  EXPECT_FALSE(ModuleFlags().Initialised.load());
  MainObject() = loaded;
}

}  // namespace
