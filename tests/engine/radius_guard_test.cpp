/*
 * Checks the guards of the radius table's exports and the moment at which an edit announces
 * itself. AllExports lists the calls once, and three tests run that list against a module that is
 * not initialised, a busy module and an uninitialised table; CodeOf turns each outcome into a
 * code, with 0 for success. A callback records how often it ran and what the table held then,
 * which shows that calls refused by the module flags change nothing and that edits invalidate
 * before they write. The table and the flags are global, so the tests reload or restore them.
 */
#include <gtest/gtest.h>

#include <new>

#include "radius_fixture.h"

namespace {

using namespace radius_test;

// What the invalidation saw: how often it ran and the table's image at that moment.
int invalidations = 0;
std::vector<uint8_t> imageAtInvalidation;

// Taking the image inside the callback is what shows the order: bytes equal to the starting table
// mean that the edit had not written anything yet.
void RecordInvalidation() {
  ++invalidations;
  imageAtInvalidation = ImageOf(RadiusCorrTable());
}

struct TExportCall {
  const char* name;
  std::function<void()> call;
  bool needsTable;  // fails with -21 while the table object is not initialised
};

// The static buffer and image outlive this function, which the lambdas without captures depend on,
// because they run after it has returned. The callback is a local and is therefore copied into
// each lambda that uses it.
std::vector<TExportCall> AllExports() {
  static uint8_t buffer[128];
  static const std::vector<uint8_t> a = TableAImage();
  const TInvalidateResults inv = RecordInvalidation;
  return {
      {"Load", [=] { CE::LoadRadiusCorrTable("missing.sys", inv); }, false},
      {"Drop", [=] { CE::DropRadiusCorrTable(inv); }, false},
      {"Save", [] { CE::SaveRadiusCorrTable("no such folder/Radius.sys"); }, true},
      {"GetFilename", [] { CE::GetRadiusCorrTableFilename(); }, false},
      {"InsertReference", [=] { CE::RadiusCorrTableInsertReference(0.3, inv); }, true},
      {"InsertResolution", [=] { CE::RadiusCorrTableInsertResolution(0.003, inv); }, true},
      {"DeleteReference", [=] { CE::RadiusCorrTableDeleteReference(0, inv); }, true},
      {"DeleteResolution", [=] { CE::RadiusCorrTableDeleteResolution(0, inv); }, true},
      {"SetValue", [=] { CE::SetRadiusCorrTableValue(0, 0, 0.5, inv); }, true},
      {"GetReferenceID", [] { CE::GetRadiusCorrTableReferenceID(0.1); }, true},
      {"GetResolutionID", [] { CE::GetRadiusCorrTableResolutionID(0.001); }, true},
      {"GetReferenceValue", [] { CE::GetRadiusCorrTableReferenceValue(0); }, true},
      {"GetResolutionValue", [] { CE::GetRadiusCorrTableResolutionValue(0); }, true},
      {"GetValue", [] { CE::GetRadiusCorrTableValue(0, 0); }, true},
      {"GetReferenceCount", [] { CE::GetRadiusCorrTableReferenceCount(); }, true},
      {"GetResolutionCount", [] { CE::GetRadiusCorrTableResolutionCount(); }, true},
      {"GetTableSize", [] { CE::GetRadiusTableSize(); }, true},
      {"GetCorrectedRadius", [] { CE::GetCorrectedRadius(0.12, 0.001); }, true},
      {"CopyToBuffer", [] { CE::CopyToBuffer(buffer, sizeof buffer); }, true},
      {"CopyFromBuffer", [] { CE::CopyFromBuffer(a.data(), static_cast<int32_t>(a.size()), false); }, true},
      {"ResetTable", [] { CE::ResetRadiusTable(); }, true},
  };
}

// The table object as the library's loading leaves it: empty and not initialised.
void RebuildTableUninitialised() {
  // The destructor runs before the new construction in the same storage, so the old object gives
  // up what it holds and the address of the table stays the same. Without the second step, later
  // code would use a dead object.
  RadiusCorrTable().~TResultRadiusCorrection();
  new (&RadiusCorrTable()) TResultRadiusCorrection();
}

class RadiusGuardTest : public RadiusTableTest {
 protected:
  void SetUp() override {
    RadiusTableTest::SetUp();
    // The counter is a namespace variable and outlives a test.
    invalidations = 0;
  }
};

TEST_F(RadiusGuardTest, EveryExportNeedsAnInitialisedModule) {
  LoadImage(TableAImage());
  // The loaded table stays initialised, so -21 can come from the module check alone.
  ModuleFlags().Initialised = false;
  for (const TExportCall& e : AllExports()) EXPECT_EQ(CodeOf(e.call), -21) << e.name;
  ModuleFlags().Initialised = true;
  EXPECT_EQ(invalidations, 0);
  EXPECT_EQ(ImageOf(Table()), TableAImage());
}

TEST_F(RadiusGuardTest, EveryExportButTheFileNameIsRefusedWhileBusy) {
  LoadImage(TableAImage());
  ModuleFlags().Busy = true;
  // Set beforehand because an accepted operation clears the break. A refused call must stop before
  // that point, or it would cancel a request meant for the operation that is running.
  ModuleFlags().UserBreak = true;
  for (const TExportCall& e : AllExports())
    EXPECT_EQ(CodeOf(e.call), e.name == std::string("GetFilename") ? 0 : -9) << e.name;
  EXPECT_TRUE(ModuleFlags().UserBreak);  // the break belongs to the running operation
  ModuleFlags().Busy = false;
  EXPECT_EQ(invalidations, 0);
  EXPECT_EQ(ImageOf(Table()), TableAImage());
}

TEST_F(RadiusGuardTest, TableOperationsNeedAnInitialisedTable) {
  for (const TExportCall& e : AllExports()) {
    // Rebuilt for each call, because Load initialises the table and would hide the -21 expected
    // from the calls after it.
    RebuildTableUninitialised();
    EXPECT_EQ(CodeOf(e.call), e.needsTable ? -21 : (e.name == std::string("Load") ? -148 : 0)) << e.name;
    EXPECT_FALSE(ModuleFlags().Busy) << e.name;
  }
  // Load resets first, so even a failed load leaves an initialised, empty table.
  RebuildTableUninitialised();
  EXPECT_EQ(CodeOf([] { LoadRadiusCorrTable("missing.sys"); }), -148);
  EXPECT_TRUE(Table().IsInitialised());
  EXPECT_EQ(Table().ValueCount(), 0);
}

TEST_F(RadiusGuardTest, EditsInvalidateBeforeTheyChangeAnythingEvenWhenTheyFail) {
  // Table A has two references and two resolutions, so index 1 is the last valid one and 2 gives
  // -101. The value 0.2 is already a reference, which makes its insertion fail with -40.
  const struct {
    const char* name;
    std::function<void()> edit;
    int32_t code;
  } edits[] = {
      {"Load", [] { CE::LoadRadiusCorrTable("missing.sys", RecordInvalidation); }, -148},
      {"Load empty name", [] { CE::LoadRadiusCorrTable("", RecordInvalidation); }, -140},
      {"Drop", [] { CE::DropRadiusCorrTable(RecordInvalidation); }, 0},
      {"InsertReference", [] { CE::RadiusCorrTableInsertReference(0.3, RecordInvalidation); }, 0},
      {"InsertReference present", [] { CE::RadiusCorrTableInsertReference(0.2, RecordInvalidation); }, -40},
      {"InsertResolution", [] { CE::RadiusCorrTableInsertResolution(0.003, RecordInvalidation); }, 0},
      {"InsertResolution negative", [] { CE::RadiusCorrTableInsertResolution(-1, RecordInvalidation); }, -104},
      {"DeleteReference", [] { CE::RadiusCorrTableDeleteReference(1, RecordInvalidation); }, 0},
      {"DeleteReference outside", [] { CE::RadiusCorrTableDeleteReference(2, RecordInvalidation); }, -101},
      {"DeleteResolution", [] { CE::RadiusCorrTableDeleteResolution(0, RecordInvalidation); }, 0},
      {"DeleteResolution outside", [] { CE::RadiusCorrTableDeleteResolution(-1, RecordInvalidation); }, -101},
      {"SetValue", [] { CE::SetRadiusCorrTableValue(1, 1, 0.5, RecordInvalidation); }, 0},
      {"SetValue outside", [] { CE::SetRadiusCorrTableValue(2, 0, 1.0, RecordInvalidation); }, -101},
  };
  for (const auto& e : edits) {
    LoadImage(TableAImage());
    // Reset for each edit, so the expected 1 counts this edit alone.
    invalidations = 0;
    EXPECT_EQ(CodeOf(e.edit), e.code) << e.name;
    EXPECT_EQ(invalidations, 1) << e.name;
    EXPECT_EQ(imageAtInvalidation, TableAImage()) << e.name;
    EXPECT_FALSE(ModuleFlags().Busy) << e.name;
  }
}

TEST_F(RadiusGuardTest, CountsSizeAndCorrectedRadius) {
  LoadImage(TableAImage());
  EXPECT_EQ(CE::GetRadiusCorrTableReferenceCount(), 2);
  EXPECT_EQ(CE::GetRadiusCorrTableResolutionCount(), 2);
  EXPECT_EQ(CE::GetRadiusTableSize(), 92);
  EXPECT_NEAR(CE::GetCorrectedRadius(0.12, 0.001), 0.1, 1e-15);
  EXPECT_NEAR(CE::GetCorrectedRadius(0.17, 0.001), 0.15, 1e-15);
  EXPECT_EQ(CE::GetCorrectedRadius(-0.3, 0.001), -0.3);  // factor 1
  // The operation frame clears a break left over from before.
  ModuleFlags().UserBreak = true;
  CE::GetCorrectedRadius(0.12, 0.001);
  EXPECT_FALSE(ModuleFlags().UserBreak);
}

}  // namespace
