// The evaluation driver of Sarvel_Calculate with recording steps in place of the
// engine's: which steps run in which order, the evaluation mask, the snapshots, the
// result images and the failures of each stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <cmath>
#include <limits>
#include <vector>

#include "api/fixed_parameters.h"
#include "api/sarvel_api.h"
#include "engine/engine_state.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/step_dispatcher.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "base/text_convert.h"
#include "support/main_object.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include "support/debug_dump_sandbox.h"
#endif

namespace {

// Shared by all recording steps, which have no object to write to. SetUp empties it for each test;
// within a test it grows over several calculations unless the test clears it.
std::vector<int32_t>& Calls() {
  static std::vector<int32_t> calls;
  return calls;
}
// The default 0 matches none of the installed steps, so nothing fails. A value set by a test holds
// for its later calculations too, until it is set again.
int32_t& FailingStep() {
  static int32_t step = 0;
  return step;
}

// Records the step; the failing step throws like an engine step that stops. The
// leveling's last step leaves the leveled images as step 15 does: the source
// images copied.
void RecordingStep(int32_t step) {
  // Recorded before the throw, so a failing step still appears as the last entry of its chain.
  Calls().push_back(step);
  if (step == FailingStep()) throw TErr(-27);
  if (step == StepId::LevelImages) {
    GetImageBuffer(WorkImage::LeveledHeight).Assign(&GetImageBuffer(WorkImage::SourceHeight), false);
    const TImBufValid& second = GetImageBuffer(WorkImage::SourceSecond);
    // Without a second image nothing is written here, so an old leveled second image would stay
    // visible if it were not emptied elsewhere.
    if (second.HasData()) GetImageBuffer(WorkImage::LeveledSecond).Assign(&second, false);
  }
  if (step == StepId::ContourElements) {
    // Element k's absolute angle on cut line i: 10 k + i.
    const int32_t lines = ParamValue<int32_t>(VRK_PID_CLn_LineCount);
    // The five sub-arrays must exist before they are fetched by index. With three cut lines,
    // element 1 holds 10, 11 and 12, which the statistics test relies on.
    SetLineSubArrayCount(VRK_LID_CE_AbsAng, 5);
    for (int32_t k = 0; k < 5; ++k) {
      TDoubleAr& angles = GetLineAs<TDoubleAr>(VRK_LID_CE_AbsAng, k);
      angles.SetSize(lines);
      for (int32_t i = 0; i < lines; ++i) angles.Set(i, 10.0 * k + i);
    }
  }
}

// A step function receives only its mode, not its number, so the number is built in as a template
// argument. The mode is ignored: a call in any mode is recorded.
template <int32_t Step>
void Record(int32_t) {
  RecordingStep(Step);
}

// Puts recording steps in the place of the library's for the length of one test, so the driver can
// be followed without real geometry. The results the driver reads afterwards come from the few
// images and lines that RecordingStep fills.
class DriverTest : public MainObjectTest {
 protected:
  void SetUp() override {
    MainObjectTest::SetUp();
    // Copied before the Install calls overwrite the entries; without it the tests that run the
    // library's own steps in the same process would meet the recording ones.
    saved_ = StepTable();
    Calls().clear();
    FailingStep() = 0;
    Install<1>(), Install<11>(), Install<12>(), Install<13>(), Install<14>(), Install<15>();
    Install<21>(), Install<22>(), Install<23>(), Install<24>(), Install<25>();
    Install<30>(), Install<35>(), Install<40>(), Install<45>(), Install<50>(), Install<55>();
    // Every digit valid: the pre-filter band of the whole digit range.
    PreFilterSettings().LoadMode = 8;
  }
  void TearDown() override {
    StepTable() = saved_;
    MainObjectTest::TearDown();
  }

  template <int32_t Step>
  int Install() {
    StepTable().Functions[Step] = Record<Step>;
    return 0;
  }

  // A 4 x 3 image of distinct digits.
  int32_t Calculate(const int16_t* second = nullptr, int32_t sizeX = 4, int32_t sizeY = 3) {
    // Digit i is 100 + 7 i: 100 to 177 for the 4 x 3 image, and up to 8493 for 40 x 30, still well
    // inside 16 bits.
    digits_.resize(static_cast<size_t>(sizeX) * sizeY);
    for (size_t i = 0; i < digits_.size(); ++i) digits_[i] = static_cast<int16_t>(100 + 7 * i);
    return Sarvel_Calculate(digits_.data(), second, sizeX, sizeY, 0.001, 0.001, 0.0001);
  }

  std::vector<int16_t> digits_;

 private:
  TStepTable saved_;
};

const std::vector<int32_t> kGeometrySteps = {1, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25};

// Takes the list by value, so the shared kGeometrySteps stays as it is.
std::vector<int32_t> Then(std::vector<int32_t> first, std::initializer_list<int32_t> more) {
  first.insert(first.end(), more);
  return first;
}

TEST_F(DriverTest, MaskZeroRunsThePreprocessingAndTakesEverySnapshot) {
  ASSERT_EQ(Sarvel_SetParameterInt(31, 0), 0);
  Sarvel_UseImageBuffer(true);
  EXPECT_EQ(Calculate(), 0);
  EXPECT_EQ(Calls(), kGeometrySteps);
  // Of the numbers 0 to 10 only snapshot 1 is expected to be missing.
  for (int32_t number = 0; number <= 10; ++number) {
    EXPECT_EQ(Sarvel_ImageBufferExists(number, WorkImage::SourceHeight), number != 1) << number;
  }
  EXPECT_EQ(Sarvel_GetImageBufferSizeX(7, WorkImage::SourceHeight), 4);
}

TEST_F(DriverTest, MaskMinusOneRunsEveryEvaluationInTheDriversOrder) {
  ASSERT_EQ(Sarvel_SetParameterInt(31, -1), 0);
  EXPECT_EQ(Calculate(), 0);
  // Step 40 runs before step 35, so the expected list is not in ascending order; sorting it would
  // break the test.
  EXPECT_EQ(Calls(), Then(kGeometrySteps, {30, 40, 35, 45, 50, 55}));
  EXPECT_EQ(Sarvel_GetParameterInt(31), -1);  // stored back unreduced
  // For the mask -1 the selection reads 0, whereas a reduced mask is passed on as it stands, as
  // the next test shows.
  EXPECT_EQ(vrk_CE_GetCalculationSelection(), 0);
}

TEST_F(DriverTest, TheMaskIsReducedToWhatTheFormTypeAllows) {
  // Edge type 0: no chamfer.
  ASSERT_EQ(Sarvel_SetParameterInt(31, 1 | 2 | 8 | 16), 0);
  EXPECT_EQ(Calculate(), 0);
  EXPECT_EQ(Calls(), Then(kGeometrySteps, {30, 35, 50}));
  // The mask asked for is 27; the chamfer's bit 8 is dropped, which leaves 19, and step 45 is
  // missing from the calls.
  EXPECT_EQ(Sarvel_GetParameterInt(31), 1 | 2 | 16);
  EXPECT_EQ(vrk_CE_GetCalculationSelection(), 1 | 2 | 16);
}

TEST_F(DriverTest, AFailingEvaluationEndsTheChainWithoutACode) {
  ASSERT_EQ(Sarvel_SetParameterInt(31, 1 | 2 | 4 | 16 | 32), 0);
  ASSERT_EQ(Sarvel_SetParameterBool(601, false), 0);
  Sarvel_UseImageBuffer(true);
  // Step 40 comes second in the evaluation order, so the steps 35, 50 and 55, though selected,
  // must not run after it.
  FailingStep() = 40;
  EXPECT_EQ(Calculate(), 0);
  EXPECT_EQ(Calls(), Then(kGeometrySteps, {30, 40}));
  // Snapshots made before the failure are kept; those that belong to later stages do not exist.
  EXPECT_TRUE(Sarvel_ImageBufferExists(5, WorkImage::SourceHeight));
  EXPECT_FALSE(Sarvel_ImageBufferExists(6, WorkImage::SourceHeight));
  EXPECT_FALSE(Sarvel_ImageBufferExists(10, WorkImage::SourceHeight));
}

TEST_F(DriverTest, AFailingPreprocessingStepClearsTheResultImagesAndStillRunsTheCutLines) {
  // One failure at the very first step and one in the middle of the leveling: both must skip the
  // rest of the pre-processing, go on to step 21 and leave out the evaluations.
  for (int32_t failing : {1, 13}) {
    Calls().clear();
    FailingStep() = failing;
    // A second image is given so that there is a camera result to clear; a 5 left in it would show
    // that it was not.
    const int16_t second[12] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(Calculate(second), -11583) << failing;
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), 21), Calls().end());
    EXPECT_EQ(std::find(Calls().begin(), Calls().end(), 30), Calls().end());
    const int16_t* profile = Sarvel_PtrToResultProfileData();
    const int16_t* camera = Sarvel_PtrToResultCameraData();
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(std::all_of(profile, profile + 12, [](int16_t d) { return d == 0; }));
    EXPECT_TRUE(std::all_of(camera, camera + 12, [](int16_t d) { return d == 0; }));
    const TValidField& mask = Main().ResultProfile.Valid;
    EXPECT_TRUE(std::all_of(mask.Data, mask.Data + mask.Count, [](uint8_t b) { return b == 0; }));
  }
  // A failure among the cut line steps gives the same code as one in the pre-processing. Only the
  // code is checked here, as Calls still holds the previous run.
  FailingStep() = 22;
  EXPECT_EQ(Calculate(), -11583);
}

TEST_F(DriverTest, InvalidPixelsOfTheResultProfileLieBelowTheSurface) {
  struct Case {
    int16_t low;     // the lowest valid level
    int16_t filled;  // what the invalid pixels get
  };
  // The fill lies 10 below the lowest valid level, as 50 gives 40, as long as it stays above
  // -32768, the digit that marks an invalid pixel. From -32757 it just fits with -32767; from
  // -32758 it would be -32768, so the level itself is used.
  for (const Case c : {Case{50, 40}, Case{-32757, -32767}, Case{-32758, -32758}, Case{-32760, -32760}}) {
    std::vector<int16_t> digits(12, 300);
    digits[4] = -32768;  // invalid for the pre-filter band
    digits[7] = c.low;
    ASSERT_EQ(Sarvel_Calculate(digits.data(), nullptr, 4, 3, 0.001, 0.001, 0.0001), 0);
    const int16_t* profile = Sarvel_PtrToResultProfileData();
    EXPECT_EQ(profile[4], c.filled) << c.low;
    EXPECT_EQ(profile[7], c.low);
    EXPECT_EQ(profile[0], 300);
    EXPECT_EQ(Main().ResultProfile.Valid.Data[4], 0);
  }
}

TEST_F(DriverTest, WithoutASecondImageNoneOfTheLastCalculationsRemains) {
  const int16_t second[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  Sarvel_UseImageBuffer(true);
  ASSERT_EQ(Calculate(second), 0);
  ASSERT_NE(Sarvel_PtrToResultCameraData(), nullptr);
  // The 9 has gone through the source image and the recording step's copy into the result, which
  // proves there is something to remove in the second calculation.
  EXPECT_EQ(Sarvel_PtrToResultCameraData()[3], 9);
  EXPECT_TRUE(Sarvel_ImageBufferExists(0, WorkImage::SourceSecond));

  ASSERT_EQ(Calculate(nullptr), 0);
  // The pixels and the mask are checked apart, since a mask left behind would belong to an image
  // that is gone.
  EXPECT_FALSE(GetImageBuffer(WorkImage::SourceSecond).HasData());
  EXPECT_FALSE(GetImageBuffer(WorkImage::SourceSecond).Valid.HasData());
  EXPECT_EQ(Sarvel_PtrToResultCameraData(), nullptr);  // the leveled second image is empty
  EXPECT_FALSE(Sarvel_ImageBufferExists(0, WorkImage::SourceSecond));
}

TEST_F(DriverTest, ALargerImageNeverMeetsTheMaskOfASmallerOne) {
  Sarvel_UseImageBuffer(true);
  ASSERT_EQ(Calculate(nullptr, 4, 3), 0);
  // Makes sure the first calculation left a mask of 12 bytes; without it the larger image would
  // have nothing stale to meet.
  ASSERT_EQ(Main().HeightInput.Valid.Count, 12);  // the pre-filter's mask
#ifndef _WIN32
  // The raw dumps read the mask of the new image, not the old one's 12 bytes.
  const DebugDumpSandbox dumps(true);
#endif
  ASSERT_EQ(Calculate(nullptr, 40, 30), 0);
  // Snapshot 0 holds the new image as the host gave it: every pixel valid.
  ASSERT_EQ(Sarvel_GetImageBufferSize(0, WorkImage::SourceHeight), 1200);
  std::vector<unsigned char> mask(1200);
  ASSERT_TRUE(Sarvel_GetImageBufferValid(0, WorkImage::SourceHeight, mask.data()));
  EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](unsigned char b) { return b != 0; }));
  EXPECT_EQ(Main().HeightInput.Valid.Count, 1200);
}

TEST_F(DriverTest, UnusableArgumentsLeaveTheBuffersAsTheyWere) {
  ASSERT_EQ(Calculate(), 0);
  const std::vector<int32_t> ran = Calls();
  // Comparing the address, not the contents, shows that the input buffer was not even allocated
  // anew.
  const int16_t* kept = Main().HeightInput.Data;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int16_t d[4] = {};
  struct Case {
    const int16_t* height;
    int32_t sizeX, sizeY;
    double scaleX, scaleY, scaleZ;
  };
  // Each row spoils one argument, or both sizes at once. The bounds are tight: 32768 is refused
  // while 32767 is accepted further down, and a scale of 1e-21 is refused while 1e-20 is accepted
  // in the next test.
  const Case cases[] = {
      {nullptr, 2, 2, 1, 1, 1},    {d, 1, 2, 1, 1, 1},     {d, 2, 1, 1, 1, 1},     {d, 0, 0, 1, 1, 1},
      {d, -2, 2, 1, 1, 1},         {d, 32768, 2, 1, 1, 1}, {d, 2, 32768, 1, 1, 1}, {d, 2, 2, 1e-21, 1, 1},
      {d, 2, 2, 1, -1, 1},         {d, 2, 2, 1, 1, 0},     {d, 2, 2, nan, 1, 1},   {d, 2, 2, 1, nan, 1},
      {d, 2, 2, 1, 1, nan},        {d, 2, 2, inf, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sarvel_Calculate(c.height, nullptr, c.sizeX, c.sizeY, c.scaleX, c.scaleY, c.scaleZ), -12502)
        << c.sizeX << " x " << c.sizeY << " scales " << c.scaleX << " " << c.scaleY << " " << c.scaleZ;
    EXPECT_EQ(Main().HeightInput.Data, kept);
    EXPECT_EQ(Main().Results.ImageWidth, 4);
  }
  EXPECT_EQ(Calls(), ran);  // only the first calculation ran anything
}

TEST_F(DriverTest, TinyScalesAreRaisedToTheLeastUsedScale) {
  const int16_t d[4] = {1, 2, 3, 4};
  // Both lateral scales lie below 1e-14 but are large enough to be accepted, so they are raised
  // and not refused; the height scale of 0.5 passes unchanged.
  ASSERT_EQ(Sarvel_Calculate(d, nullptr, 2, 2, 1e-16, 1e-20, 0.5), 0);
  EXPECT_EQ(Main().HeightInput.ScaleX, 1e-14);
  EXPECT_EQ(Main().HeightInput.ScaleY, 1e-14);
  EXPECT_EQ(Main().ResultProfile.ScaleZ, 0.5);
  EXPECT_EQ(GetImageBuffer(WorkImage::SourceHeight).ScaleX, 1e-14);
}

TEST_F(DriverTest, ContourStatisticsOfEachCalculation) {
  ASSERT_EQ(Sarvel_SetParameterInt(31, 32), 0);
  ASSERT_EQ(Sarvel_SetParameterInt(609, -1), 0);
  ASSERT_EQ(Sarvel_SetParameterInt(21, 1), 0);
  // The steps all succeed here; the code comes from the statistics, which need at least two cut
  // lines.
  EXPECT_EQ(Calculate(), -12501);  // one cut line: no spread

  ASSERT_EQ(Sarvel_SetParameterInt(21, 3), 0);
  ASSERT_EQ(Calculate(), 0);
  double value = 0;
  EXPECT_EQ(Sarvel_GetResult(105, &value), 0);
  EXPECT_EQ(value, 11);  // element 1 on cut lines 0 to 2: 10, 11, 12

  // A calculation that fails serves none of the last one's statistics.
  FailingStep() = 1;
  // The failure at step 1 must drop the value 11 from above, so the next query reports an error
  // instead of an old result.
  EXPECT_EQ(Calculate(), -11583);
  EXPECT_EQ(Sarvel_GetResult(105, &value), -12504);
  FailingStep() = 0;
  const int16_t d[4] = {};
  // A good calculation fills the statistics again, so that the refused call after it has something
  // to leave alone.
  ASSERT_EQ(Sarvel_Calculate(d, nullptr, 2, 2, 1, 1, 1), 0);
  EXPECT_EQ(Sarvel_GetResult(105, &value), 0);
  EXPECT_EQ(Sarvel_Calculate(nullptr, nullptr, 2, 2, 1, 1, 1), -12502);
  EXPECT_EQ(Sarvel_GetResult(105, &value), 0);  // a refused call changes nothing
}

}  // namespace

namespace {

// The library's own steps on images a host might hand over by mistake: none has an
// edge the leveling can find, so each ends in the pre-processing (-11583) with no
// result available, and nothing breaks (the sanitizer build checks the memory).
TEST_F(MainObjectTest, BadImagesGetACodeAndNeverACrash) {
  // Uses MainObjectTest and not DriverTest, so the real steps run, with every evaluation selected.
  ASSERT_EQ(Sarvel_SetParameterInt(31, -1), 0);
  struct Image {
    const char* what;
    int32_t sizeX, sizeY;
    int16_t (*digit)(int32_t i);
  };
  // The noise is a fixed formula within -1000 to 1000, so a failure can be repeated. The extremes
  // have an odd width, which turns the alternating digits into a checkerboard with full-range
  // jumps along both axes.
  const Image images[] = {
      {"smallest", 2, 2, [](int32_t) -> int16_t { return 0; }},
      {"all invalid", 64, 48, [](int32_t) -> int16_t { return -32768; }},
      {"constant", 64, 48, [](int32_t) -> int16_t { return 1234; }},
      {"noise", 64, 48, [](int32_t i) -> int16_t { return static_cast<int16_t>((i * 7919) % 2001 - 1000); }},
      {"extremes", 33, 17, [](int32_t i) -> int16_t { return i % 2 == 0 ? 32767 : -32767; }},
      {"one long row pair", 32767, 2, [](int32_t i) -> int16_t { return static_cast<int16_t>(i % 100); }},
  };
  for (const Image& image : images) {
    std::vector<int16_t> digits(static_cast<size_t>(image.sizeX) * image.sizeY);
    for (size_t i = 0; i < digits.size(); ++i) digits[i] = image.digit(static_cast<int32_t>(i));
    // Each image runs without a second image and then with its own digits as the second one, so
    // both paths through the driver meet it.
    for (const int16_t* second : {static_cast<const int16_t*>(nullptr), static_cast<const int16_t*>(digits.data())}) {
      EXPECT_EQ(Sarvel_Calculate(digits.data(), second, image.sizeX, image.sizeY, 0.001, 0.001, 0.0001), -11583)
          << image.what;
      double value = 0;
      bool valid = false;
      for (int32_t id : {11, 21, 41, 71, 81, 101, 126, 163}) {
        EXPECT_FALSE(Sarvel_ResultAvailable(id)) << image.what << ", result " << id;
        Sarvel_GetResult(id, &value);
        EXPECT_EQ(value, 0) << image.what << ", result " << id;
        // Neither the return value nor the output is checked; the call is made to show that
        // reading a line of a missing result does no harm.
        Sarvel_GetResultLine(id, 0, &value, &valid);
      }
      EXPECT_NE(Sarvel_GetLastError(), -10001) << image.what;
    }
  }
}

}  // namespace

namespace {

// The radius table is read again from the module folder before every calculation;
// without its file the table is empty.
TEST_F(DriverTest, EveryCalculationReloadsTheRadiusTable) {
  TempFolder module;
  Sarvel_SetModulePath(WideToAnsi(module.Path()).c_str());
  ASSERT_EQ(Sarvel_RadiusCorrTableInsertReference(0.05), 1);
  ASSERT_EQ(Sarvel_RadiusCorrTableInsertResolution(0.001), 1);
  ASSERT_TRUE(Sarvel_SaveRadiusCorrTable(WideToAnsi(module.Child(u"Radius.sys")).c_str()));
  // Empties the table in memory, so the one reference counted after the calculation can only have
  // come from the file.
  Sarvel_DropRadiusCorrTable();
  ASSERT_EQ(Calculate(), 0);
  EXPECT_EQ(Sarvel_GetRadiusCorrTableReferenceCount(), 1);
  EXPECT_EQ(std::string(Sarvel_GetRadiusCorrTableFilename()), Main().RadiusTablePath);

  // The table still holds its entry at this point; the count of 0 afterwards shows that a missing
  // file clears it and does not keep the last one read.
  std::filesystem::remove(module.Native(u"Radius.sys"));
  ASSERT_EQ(Calculate(), 0);
  EXPECT_EQ(Sarvel_GetRadiusCorrTableReferenceCount(), 0);
}

}  // namespace
