// Every Sarvel_ export once without the main object and once with an engine module
// that is not initialised (every engine call inside then fails with -21), against
// the results each must give; and the calls a host must never crash on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "api/sarvel_api.h"
#include "base/debug_dump.h"
#include "engine/module.h"
#include "support/main_object.h"

namespace {

// Results as text, so that one table holds every result type.
std::string Show(bool v) { return v ? "true" : "false"; }
// This overload and the one for double print whole numbers alike, so a "0" or "-1" in the table
// fits an export of either type.
std::string Show(int32_t v) { return std::to_string(v); }
// Seventeen significant digits are enough to tell any two doubles apart, so a slightly wrong
// result cannot pass as the expected one. Whole values print without a point: -1.0 becomes "-1"
// and 0.0 becomes "0", while a negative zero would give "-0" and not match.
std::string Show(double v) {
  // The longest text has a sign, 17 digits, a point and a five-character exponent such as e-308,
  // which is 24 characters plus the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
// The quotes keep an empty text, shown as two quote characters, apart from a null pointer, shown
// as the bare word null. Null is tested first because a std::string must not be built from it.
std::string Show(const char* text) { return text == nullptr ? "null" : "\"" + std::string(text) + "\""; }
// Addresses change from run to run, so only null or not null is reported. Without this overload a
// data pointer would convert to bool and print as "true" or "false".
std::string Show(const void* p) { return p == nullptr ? "null" : "pointer"; }
// Calls the export and turns its result into text; the return type of the call picks the Show
// overload. An export without a result gives "-", which proves no more than that the call came
// back.
template <class Call>
std::string Run(Call call) {
  // The test has to be made at compile time: with a plain if, the other branch would still be
  // compiled and Show cannot take a void argument. The call inside decltype is not carried out, so
  // the export runs once.
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return "-";
  } else {
    return Show(call());
  }
}

// One row of the table: an export, a ready-made call of it, and the text that Run must give in
// each of the two situations.
struct ExportCase {
  const char* name;
  // Takes no arguments because each row fixes its own, which lets exports of different signatures
  // share one vector.
  std::function<std::string()> call;
  const char* missing;  // without the main object
  const char* failure;  // with the engine module not initialised; null where the engine is not reached
};

// Targets for the exports that write through pointers. They are real, non-null buffers, so a row
// fails for the state under test and not because of a missing output. The lambdas can use them
// without a capture because they are globals, and they are shared by all rows.
double gX[64];
double gY[64];
double gZ[64];
int16_t gDigits[64];
// Passed together with sizeof, which is 128 here because the elements are single bytes.
unsigned char gBytes[128];
bool gValid;
double gValue;
// Four values, to match the 2 and 2 that the Calculate row passes after the two pointers.
const int16_t kImage[4] = {1, 2, 3, 4};

// Builds the table anew for each test that loops over it. In a row the inner lambda calls the
// export and the outer one passes it to Run. An inner lambda with a return hands on the result;
// one without is void and must be listed as "-". Results cast to const void* are compared only as
// null or not null. The engine's own -21 appears in no row: the exports give codes of their own,
// such as -10001 or -12506, or a neutral value such as false, 0 or null.
std::vector<ExportCase> Cases() {
  return {
      {"SetModulePath", [] { return Run([] { Sarvel_SetModulePath(nullptr); }); }, "-", "-"},
      {"SetMeasProgramPath", [] { return Run([] { Sarvel_SetMeasProgramPath("x"); }); }, "-", nullptr},
      {"LoadMeasProgram", [] { return Run([] { return Sarvel_LoadMeasProgram("Missing"); }); }, "false", "false"},
      {"SaveMeasProgram", [] { return Run([] { Sarvel_SaveMeasProgram("x"); }); }, "-", nullptr},
      {"ListMeasurementPrograms", [] { return Run([] { Sarvel_ListMeasurementPrograms(); }); }, "-", nullptr},
      {"GetNumAvailableMeasProg", [] { return Run([] { return Sarvel_GetNumAvailableMeasProg(); }); }, "-1",
       nullptr},
      {"GetMeasProgramName", [] { return Run([] { return Sarvel_GetMeasProgramName(0); }); }, "null", nullptr},
      {"Calculate", [] { return Run([] { return Sarvel_Calculate(kImage, nullptr, 2, 2, 1, 1, 1); }); }, "-10102",
       "-10001"},
      {"PtrToResultProfileData", [] { return Run([] { return (const void*)Sarvel_PtrToResultProfileData(); }); },
       "null", nullptr},
      {"PtrToResultCameraData", [] { return Run([] { return (const void*)Sarvel_PtrToResultCameraData(); }); },
       "null", nullptr},
      {"PtrToResultProfileValidData",
       [] { return Run([] { return (const void*)Sarvel_PtrToResultProfileValidData(); }); }, "null", nullptr},
      {"ClearAllData", [] { return Run([] { Sarvel_ClearAllData(true); }); }, "-", "-"},
      {"GetLastError", [] { return Run([] { return Sarvel_GetLastError(); }); }, "-10102", "-10001"},
      {"WriteDataInFile", [] { return Run([] { Sarvel_WriteDataInFile(false); }); }, "-", nullptr},
      {"UseImageBuffer", [] { return Run([] { Sarvel_UseImageBuffer(false); }); }, "-", nullptr},
      {"SetParameterBool", [] { return Run([] { return Sarvel_SetParameterBool(505, true); }); }, "-2", nullptr},
      {"SetParameterInt", [] { return Run([] { return Sarvel_SetParameterInt(21, 7); }); }, "-2", nullptr},
      {"SetParameterFloat", [] { return Run([] { return Sarvel_SetParameterFloat(509, 80.0); }); }, "-2", nullptr},
      {"SetParameterString", [] { return Run([] { Sarvel_SetParameterString(17, "x"); }); }, "-", nullptr},
      {"GetParameterBool", [] { return Run([] { return Sarvel_GetParameterBool(543); }); }, "false", nullptr},
      {"GetParameterInt", [] { return Run([] { return Sarvel_GetParameterInt(21); }); }, "0", nullptr},
      {"GetParameterFloat", [] { return Run([] { return Sarvel_GetParameterFloat(509); }); }, "0", nullptr},
      {"GetParameterString", [] { return Run([] { return Sarvel_GetParameterString(17); }); }, "null", nullptr},
      {"GetResult", [] { return Run([] { return Sarvel_GetResult(11, &gValue); }); }, "-10102", "-12506"},
      {"GetResultLine", [] { return Run([] { return Sarvel_GetResultLine(11, 0, &gValue, &gValid); }); }, "-10102",
       "-12506"},
      {"ResultAvailable", [] { return Run([] { return Sarvel_ResultAvailable(11); }); }, "false", "false"},
      {"ResultAvailableLine", [] { return Run([] { return Sarvel_ResultAvailableLine(11, 0); }); }, "false",
       "false"},
      {"GetNumCutLines", [] { return Run([] { return Sarvel_GetNumCutLines(); }); }, "0", "0"},
      {"GetNumCutLineValues", [] { return Run([] { return Sarvel_GetNumCutLineValues(0); }); }, "0", "0"},
      {"GetCutLine", [] { return Run([] { return Sarvel_GetCutLine(0, gX, gZ, 1); }); }, "-10102", "-10001"},
      {"GetCutLine3D", [] { return Run([] { return Sarvel_GetCutLine3D(0, 1, gX, gY, gZ, 1); }); }, "-10102",
       "-10001"},
      {"GetNumCenterLinePoints", [] { return Run([] { return Sarvel_GetNumCenterLinePoints(); }); }, "0", "0"},
      {"GetNumChippingCharacteristicsPoints",
       [] { return Run([] { return Sarvel_GetNumChippingCharacteristicsPoints(); }); }, "0", "0"},
      {"GetCenterLine", [] { return Run([] { return Sarvel_GetCenterLine(gX, gY, gZ); }); }, "false", "false"},
      {"GetChippingCharacteristics", [] { return Run([] { return Sarvel_GetChippingCharacteristics(gX, gZ); }); },
       "false", "false"},
      {"GetNumSlopeYHistogramPoints", [] { return Run([] { return Sarvel_GetNumSlopeYHistogramPoints(true); }); },
       "-1", "-1"},
      {"GetSlopeYHistogramValue", [] { return Run([] { return Sarvel_GetSlopeYHistogramValue(0, false); }); }, "0",
       "0"},
      {"GetNumSlopeYHistogramPeaks", [] { return Run([] { return Sarvel_GetNumSlopeYHistogramPeaks(); }); }, "-1",
       "-1"},
      {"GetNumSlopeYHistogramValleys", [] { return Run([] { return Sarvel_GetNumSlopeYHistogramValleys(); }); },
       "-1", "-1"},
      {"GetSlopeYHistogramPeakValue", [] { return Run([] { return Sarvel_GetSlopeYHistogramPeakValue(0); }); },
       "0", "0"},
      {"GetSlopeYHistogramValleyValue", [] { return Run([] { return Sarvel_GetSlopeYHistogramValleyValue(0); }); },
       "0", "0"},
      {"GetImageBufferSize", [] { return Run([] { return Sarvel_GetImageBufferSize(0, 1); }); }, "-1", nullptr},
      {"GetImageBufferSizeX", [] { return Run([] { return Sarvel_GetImageBufferSizeX(0, 1); }); }, "-1", nullptr},
      {"GetImageBufferSizeY", [] { return Run([] { return Sarvel_GetImageBufferSizeY(0, 1); }); }, "-1", nullptr},
      {"GetImageBufferScaleX", [] { return Run([] { return Sarvel_GetImageBufferScaleX(0, 1); }); }, "-1",
       nullptr},
      {"GetImageBufferScaleY", [] { return Run([] { return Sarvel_GetImageBufferScaleY(0, 1); }); }, "-1",
       nullptr},
      {"GetImageBufferScaleZ", [] { return Run([] { return Sarvel_GetImageBufferScaleZ(0, 1); }); }, "-1",
       nullptr},
      {"ImageBufferExists", [] { return Run([] { return Sarvel_ImageBufferExists(0, 1); }); }, "false", nullptr},
      {"ImageBufferHasValidField", [] { return Run([] { return Sarvel_ImageBufferHasValidField(0, 1); }); },
       "false", nullptr},
      {"GetImageBufferData", [] { return Run([] { return Sarvel_GetImageBufferData(0, 1, gDigits); }); }, "false",
       nullptr},
      {"GetImageBufferValid", [] { return Run([] { return Sarvel_GetImageBufferValid(0, 1, gBytes); }); }, "false",
       nullptr},
      {"GetRadiusCorrTableSize", [] { return Run([] { return Sarvel_GetRadiusCorrTableSize(); }); }, "0", "0"},
      {"RadiusCorrTableCopyToBuffer",
       [] { return Run([] { return Sarvel_RadiusCorrTableCopyToBuffer(gBytes, sizeof gBytes); }); }, "false",
       "false"},
      {"RadiusCorrTableCopyFromBuffer",
       [] { return Run([] { return Sarvel_RadiusCorrTableCopyFromBuffer(gBytes, sizeof gBytes); }); }, "false",
       "false"},
      {"ResetRadiusCorrTable", [] { return Run([] { Sarvel_ResetRadiusCorrTable(); }); }, "-", "-"},
      {"LoadRadiusCorrTable", [] { return Run([] { return Sarvel_LoadRadiusCorrTable("Missing.sys"); }); },
       "false", "false"},
      {"SaveRadiusCorrTable", [] { return Run([] { return Sarvel_SaveRadiusCorrTable(nullptr); }); }, "false",
       "false"},
      {"DropRadiusCorrTable", [] { return Run([] { Sarvel_DropRadiusCorrTable(); }); }, "-", "-"},
      {"RadiusCorrTableInsertReference",
       [] { return Run([] { return Sarvel_RadiusCorrTableInsertReference(0.1); }); }, "0", "0"},
      {"RadiusCorrTableInsertResolution",
       [] { return Run([] { return Sarvel_RadiusCorrTableInsertResolution(0.001); }); }, "0", "0"},
      {"RadiusCorrTableDeleteReference", [] { return Run([] { Sarvel_RadiusCorrTableDeleteReference(0); }); }, "-",
       "-"},
      {"RadiusCorrTableDeleteResolution", [] { return Run([] { Sarvel_RadiusCorrTableDeleteResolution(0); }); },
       "-", "-"},
      {"SetRadiusCorrTableValue", [] { return Run([] { Sarvel_SetRadiusCorrTableValue(0, 0, 0.1); }); }, "-", "-"},
      {"GetRadiusCorrTableFilename", [] { return Run([] { return Sarvel_GetRadiusCorrTableFilename(); }); }, "\"\"",
       "\"\""},
      {"GetRadiusCorrTableReferenceCount",
       [] { return Run([] { return Sarvel_GetRadiusCorrTableReferenceCount(); }); }, "0", "0"},
      {"GetRadiusCorrTableResolutionCount",
       [] { return Run([] { return Sarvel_GetRadiusCorrTableResolutionCount(); }); }, "0", "0"},
      {"GetRadiusCorrTableReferenceIndex",
       [] { return Run([] { return Sarvel_GetRadiusCorrTableReferenceIndex(0.1); }); }, "0", "0"},
      {"GetRadiusCorrTableResolutionIndex",
       [] { return Run([] { return Sarvel_GetRadiusCorrTableResolutionIndex(0.001); }); }, "0", "0"},
      {"GetRadiusCorrTableReferenceValue",
       [] { return Run([] { return Sarvel_GetRadiusCorrTableReferenceValue(0); }); }, "0", "0"},
      {"GetRadiusCorrTableResolutionValue",
       [] { return Run([] { return Sarvel_GetRadiusCorrTableResolutionValue(0); }); }, "0", "0"},
      {"GetRadiusCorrTableValue", [] { return Run([] { return Sarvel_GetRadiusCorrTableValue(0, 0); }); }, "0",
       "0"},
      {"GetCorrectedRadius", [] { return Run([] { return Sarvel_GetCorrectedRadius(0.1, 0.001); }); }, "0", "0"},
      {"ReadFixedParameter", [] { return Run([] { return Sarvel_ReadFixedParameter("Missing.ini"); }); }, "false",
       nullptr},
      {"WriteFixedParameter", [] { return Run([] { return Sarvel_WriteFixedParameter("x.ini"); }); }, "false",
       nullptr},
      {"WriteDefaultFixedParameter", [] { return Run([] { Sarvel_WriteDefaultFixedParameter("x.ini"); }); }, "-",
       nullptr},
  };
}

using SarvelExportsTest = MainObjectTest;

// Goes through all rows, including those whose failure entry is null, since each export has a
// defined answer in this state. Calculate, for example, must give -10102 here but -10001 when only
// the engine fails.
TEST_F(SarvelExportsTest, ResultsWithoutTheMainObject) {
  // It has to be a named variable: an unnamed temporary would be destroyed at the semicolon,
  // before the loop starts.
  const NoMainObject none;
  // The left side is a std::string, so the characters are compared and not the addresses. EXPECT
  // lets the loop go on after a mismatch, and the streamed name tells which export was wrong.
  for (const ExportCase& c : Cases()) EXPECT_EQ(c.call(), c.missing) << "Sarvel_" << c.name;
}

// Here the main object stays in place and only the engine flag is cleared, so the exports get as
// far as their engine calls.
TEST_F(SarvelExportsTest, ResultsWhenTheEngineFails) {
  ModuleFlags().Initialised = false;
  for (const ExportCase& c : Cases()) {
    // These rows are neither called nor compared. Comparing a std::string with a null pointer
    // would be undefined behaviour, so the skip must come before the EXPECT.
    if (c.failure == nullptr) continue;
    EXPECT_EQ(c.call(), c.failure) << "Sarvel_" << c.name;
  }
}

// The table can only show that a void export returns. This test looks at the switch itself to
// prove that a call without the main object changes nothing.
TEST_F(SarvelExportsTest, SwitchesKeepTheirValueWithoutTheMainObject) {
  // Set to true first, so that an ignored false can be told from one that took effect.
  Sarvel_WriteDataInFile(true);
  {
    // The inner block limits how long the main object is absent; the check of the switch is made
    // while it still is.
    const NoMainObject none;
    Sarvel_WriteDataInFile(false);
    EXPECT_TRUE(DebugDumpEnabled());
  }
  // The same call works once the block has ended, so the missing object was what stopped it
  // before. It also leaves the switch off for the tests that follow.
  Sarvel_WriteDataInFile(false);
  EXPECT_FALSE(DebugDumpEnabled());
}

// Each call leaves out one output while the others are valid, so a check of just the first pointer
// would not be enough. The exports with a code answer -12502, which differs from the -10102 and
// -12506 in the table; the bool exports can only answer false.
TEST_F(SarvelExportsTest, NullOutputsAreRefusedBeforeAnythingIsWritten) {
  EXPECT_EQ(Sarvel_GetResult(11, nullptr), -12502);
  EXPECT_EQ(Sarvel_GetResultLine(11, 0, nullptr, &gValid), -12502);
  EXPECT_EQ(Sarvel_GetResultLine(11, 0, &gValue, nullptr), -12502);
  EXPECT_EQ(Sarvel_GetCutLine(0, nullptr, gZ, 1), -12502);
  EXPECT_EQ(Sarvel_GetCutLine(0, gX, nullptr, 1), -12502);
  EXPECT_EQ(Sarvel_GetCutLine3D(0, 0, gX, gY, nullptr, 1), -12502);
  EXPECT_EQ(Sarvel_GetCutLine3D(0, 0, nullptr, gY, gZ, 1), -12502);
  EXPECT_FALSE(Sarvel_GetCenterLine(gX, nullptr, gZ));
  EXPECT_FALSE(Sarvel_GetChippingCharacteristics(nullptr, gZ));
  EXPECT_FALSE(Sarvel_GetImageBufferData(0, 1, nullptr));
  EXPECT_FALSE(Sarvel_GetImageBufferValid(0, 1, nullptr));
  // The size is not zero, so the null pointer cannot pass as an empty buffer.
  EXPECT_FALSE(Sarvel_RadiusCorrTableCopyToBuffer(nullptr, 1000));
  EXPECT_FALSE(Sarvel_RadiusCorrTableCopyFromBuffer(nullptr, 1000));
}

TEST_F(SarvelExportsTest, TextsAndRadiusInsertions) {
  Sarvel_SetParameterString(17, "Head A");
  EXPECT_STREQ(Sarvel_GetParameterString(17), "Head A");
  EXPECT_EQ(Sarvel_GetParameterString(16), nullptr);
  // Null is accepted as a text and removes the old one; reading then gives null and not an empty
  // text.
  Sarvel_SetParameterString(17, nullptr);
  EXPECT_EQ(Sarvel_GetParameterString(17), nullptr);

  // The export reports success (1) whatever index the new value takes.
  EXPECT_EQ(Sarvel_RadiusCorrTableInsertReference(0.5), 1);
  // The smaller value goes in front of 0.5, which moves from index 0 to index 1, yet the result is
  // 1 both times.
  EXPECT_EQ(Sarvel_RadiusCorrTableInsertReference(0.1), 1);
  EXPECT_EQ(Sarvel_RadiusCorrTableInsertReference(0.5), 0);  // present
  // A negative reference is refused with the same 0 as a duplicate, so the caller cannot tell the
  // two apart.
  EXPECT_EQ(Sarvel_RadiusCorrTableInsertReference(-1), 0);
  EXPECT_EQ(Sarvel_GetRadiusCorrTableReferenceIndex(0.5), 1);
  // Only a value in the table has an index; 0.3 lies between 0.1 and 0.5 and still gives -1, not a
  // neighbour.
  EXPECT_EQ(Sarvel_GetRadiusCorrTableReferenceIndex(0.3), -1);
  // Four insertions were tried and two accepted, so the refused ones left no entry behind.
  EXPECT_EQ(Sarvel_GetRadiusCorrTableReferenceCount(), 2);
}

// The setter gives 0 for success and -1 for an identifier it does not serve as an int. The -2 in
// the table is kept for the missing main object.
TEST_F(SarvelExportsTest, MeasGroupIdentifiersAreServedByTheMainObject) {
  EXPECT_EQ(Sarvel_SetParameterInt(13, 42), 0);  // CamGain
  EXPECT_EQ(Sarvel_GetParameterInt(13), 42);
  // Reads the member directly, since a set and get pair would also agree if the value were stored
  // elsewhere.
  EXPECT_EQ(Main().Groups.Meas.CamGain, 42);
  EXPECT_EQ(Sarvel_SetParameterInt(17, 1), -1);  // a text, not an int
  EXPECT_EQ(Sarvel_SetParameterInt(9999, 1), -1);
  // An unknown identifier reads as 0, the same as a stored 0, so only the setter's result reveals
  // it.
  EXPECT_EQ(Sarvel_GetParameterInt(9999), 0);
}

}  // namespace
