// Sarvel_ exports: the calculation, result images and switches, results, cut lines,
// centre line, chipping characteristics and the slope histogram.

#include "api/cut_line_access.h"
#include "api/export_frame.h"
#include "api/sarvel_api.h"
#include "api/snapshot_store.h"
#include "base/debug_dump.h"
#include "base/profile_line.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/vrk_api.h"

namespace {

// The length of a plain line, after the engine guard.
int32_t LineLength(int32_t line) {
  // The guard has to run before the line is looked up. It throws when the engine is not ready, and
  // WithMain in the calling export turns that into the export's failure value.
  CheckModuleReady();
  return GetLineArray(line, 0).Count;
}

int32_t SlopeHistogramLine(bool filtered) {
  // The count and the value function both choose their line here, so a host must pass the same
  // `filtered` to both; otherwise the count belongs to the other histogram.
  return filtered ? VRK_LID_Lev_YSlopeHistFlt : VRK_LID_Lev_YSlopeHist;
}

// Element `index` of an int line; 0 outside it.
int32_t IntLineElement(int32_t line, int32_t index) {
  CheckModuleReady();
  // The line is bound by reference, so reading one element does not copy the whole line. TIntAr
  // must match the type the line is kept as; the peak and valley lines hold ints, the histograms
  // do not.
  const TIntAr& values = GetLineAs<TIntAr>(line, 0);
  // A stored 0 and an index outside the line look alike, so loops should be bounded by the
  // matching count function.
  return values.IsIndexOk(index) ? values.Get(index) : 0;
}

}  // namespace

extern "C" {

int32_t Sarvel_Calculate(const int16_t* height, const int16_t* second, int32_t sizeX, int32_t sizeY, double scaleX,
                         double scaleY, double scaleZ) {
  // Calculate answers with an internal code, and WithMainCode gives the host its public one.
  // CalculateDefault is this function's own default; the result and cut-line functions pass theirs
  // in the same way.
  return WithMainCode(ReturnCode::CalculateDefault, [&](TSarvelsMain& main) {
    return main.Calculate(height, second, sizeX, sizeY, scaleX, scaleY, scaleZ);
  });
}

int16_t* Sarvel_PtrToResultProfileData(void) {
  // The host receives the main object's own buffer, not a copy. It must not free it, and should
  // fetch the pointer again after each calculation because the image may have been replaced.
  return WithMain<int16_t*>(nullptr, nullptr, [](TSarvelsMain& main) { return main.ResultProfile.Data; });
}

int16_t* Sarvel_PtrToResultCameraData(void) {
  return WithMain<int16_t*>(nullptr, nullptr, [](TSarvelsMain& main) { return main.ResultCamera.Data; });
}

unsigned char* Sarvel_PtrToResultProfileValidData(void) {
  return WithMain<unsigned char*>(nullptr, nullptr, [](TSarvelsMain& main) {
    // Validity depends on two members, the profile image and the separate ResultValidMap, so the
    // helper is given both.
    return PtrToResultProfileValidData(main.ResultProfile, main.ResultValidMap);
  });
}

void Sarvel_ClearAllData(bool keepSourceImages) {
  WithMain([&](TSarvelsMain&) { vrk_CE_ClearAllData(keepSourceImages); });
}

int32_t Sarvel_GetLastError(void) {
  // WithMainCode is not used here because positive results must reach the host unmapped. The test
  // for the missing object is therefore written out by hand.
  TSarvelsMain* main = MainObject();
  if (main == nullptr) return ReturnCode::MissingObject;
  // The engine guard inside GetLastError can throw. InternalCodeOf turns that into a code, so no
  // exception crosses the C interface, and the code then takes the same way through MapErrorCode
  // as the -1 for "nothing computed".
  const int32_t state = InternalCodeOf([&] { return main->GetLastError(); });
  // A stopping point, (group - 1) x 10000 + state, passes as it is.
  return state > 0 ? state : MapErrorCode(state, ReturnCode::Unexpected);
}

void Sarvel_WriteDataInFile(bool on) {
  // DebugDumpEnabled() returns a reference to a flag outside the main object, and the assignment
  // writes straight to it. The switch still has no effect while the main object is missing.
  WithMain([&](TSarvelsMain&) { DebugDumpEnabled() = on; });
}

void Sarvel_UseImageBuffer(bool on) {
  WithMain([&](TSarvelsMain& main) {
    // The switch is held in three places: the main object, the evaluation and the snapshot store.
    // They are set together so that they agree; code that changes one must change the others too.
    main.UseSnapshots = on;
    main.Evaluation.SnapshotFlag = on;
    SnapshotStore().Enabled = on;
  });
}

int32_t Sarvel_GetResult(int32_t resultId, double* value) {
  return WithMainCode(ReturnCode::ResultDefault, [&](TSarvelsMain& main) {
    // The test sits inside the lambda so that the refusal is turned into a host code like every
    // other result. A missing main object is reported before a null pointer is.
    if (value == nullptr) return ApiCode::UnusableArgument;
    return main.Results.GetResult(resultId, value);
  });
}

int32_t Sarvel_GetResultLine(int32_t resultId, int32_t cutLine, double* value, bool* valid) {
  return WithMainCode(ReturnCode::ResultDefault, [&](TSarvelsMain& main) {
    // Both targets are required, since `valid` tells whether `value` may be used. If either is
    // null, the function returns before anything is written.
    if (value == nullptr || valid == nullptr) return ApiCode::UnusableArgument;
    return main.Results.GetResultLine(resultId, cutLine, value, valid);
  });
}

bool Sarvel_ResultAvailable(int32_t resultId) {
  return WithMain(false, false, [&](TSarvelsMain& main) { return main.Results.ResultAvailable(resultId); });
}

bool Sarvel_ResultAvailableLine(int32_t resultId, int32_t cutLine) {
  return WithMain(false, false,
                  [&](TSarvelsMain& main) { return main.Results.ResultAvailableLine(resultId, cutLine); });
}

int32_t Sarvel_GetNumCutLines(void) {
  return WithMain(0, 0, [](TSarvelsMain&) { return GetNumCutLines(); });
}

int32_t Sarvel_GetNumCutLineValues(int32_t cutLine) {
  return WithMain(0, 0, [&](TSarvelsMain&) { return GetNumCutLineValues(cutLine); });
}

int32_t Sarvel_GetCutLine(int32_t cutLine, double* x, double* z, int32_t zSource) {
  // The arrays come without sizes and are passed on as they are. The host must size them for this
  // very cut line, as another line may have a different number of values.
  return WithMainCode(ReturnCode::CutLineDefault,
                      [&](TSarvelsMain&) { return GetCutLine(cutLine, x, z, zSource); });
}

int32_t Sarvel_GetCutLine3D(int32_t cutLine, int32_t origin, double* x, double* y, double* z, int32_t zSource) {
  return WithMainCode(ReturnCode::CutLineDefault, [&](TSarvelsMain& main) {
    // Unlike the two-dimensional form, this one also needs the result profile image. Cut lines and
    // image should therefore come from the same calculation.
    return GetCutLine3D(main.ResultProfile, cutLine, origin, x, y, z, zSource);
  });
}

// One body serves both names: the chipping characteristics run along the centre line.
int32_t Sarvel_GetNumCenterLinePoints(void) {
  return WithMain(0, 0, [](TSarvelsMain&) { return GetNumCenterLinePoints(); });
}

// Delegating to the other export keeps both counts equal, so one pair of array sizes serves the
// centre line and the chipping characteristics.
int32_t Sarvel_GetNumChippingCharacteristicsPoints(void) { return Sarvel_GetNumCenterLinePoints(); }

bool Sarvel_GetCenterLine(double* x, double* y, double* z) {
  return WithMain(false, false, [&](TSarvelsMain&) { return GetCenterLine(x, y, z); });
}

bool Sarvel_GetChippingCharacteristics(double* x, double* z) {
  return WithMain(false, false, [&](TSarvelsMain&) { return GetChippingCharacteristics(x, z); });
}

int32_t Sarvel_GetNumSlopeYHistogramPoints(bool filtered) {
  // -1 reports a failure and 0 an empty histogram. A loop that runs while its index is below the
  // count does nothing in either case.
  return WithMain(-1, -1, [&](TSarvelsMain&) { return LineLength(SlopeHistogramLine(filtered)); });
}

double Sarvel_GetSlopeYHistogramValue(int32_t index, bool filtered) {
  return WithMain(0.0, 0.0, [&](TSarvelsMain&) {
    CheckModuleReady();
    // Histogram values are read through TdLBuffer as floating-point numbers, while the peak and
    // valley lines go through TIntAr. An index outside the line gives 0.0, which an empty bin may
    // give as well.
    const TdLBuffer& histogram = GetLineAs<TdLBuffer>(SlopeHistogramLine(filtered), 0);
    return histogram.IsIndexOk(index) ? histogram.Get(index) : 0.0;
  });
}

int32_t Sarvel_GetNumSlopeYHistogramPeaks(void) {
  return WithMain(-1, -1, [](TSarvelsMain&) { return LineLength(VRK_LID_Lev_YSlopeHistPeaks); });
}

int32_t Sarvel_GetNumSlopeYHistogramValleys(void) {
  return WithMain(-1, -1, [](TSarvelsMain&) { return LineLength(VRK_LID_Lev_YSlopeHistValleys); });
}

int32_t Sarvel_GetSlopeYHistogramPeakValue(int32_t index) {
  return WithMain(0, 0, [&](TSarvelsMain&) { return IntLineElement(VRK_LID_Lev_YSlopeHistPeaks, index); });
}

int32_t Sarvel_GetSlopeYHistogramValleyValue(int32_t index) {
  return WithMain(0, 0, [&](TSarvelsMain&) { return IntLineElement(VRK_LID_Lev_YSlopeHistValleys, index); });
}

int32_t Sarvel_GetImageBufferSize(int32_t number, int32_t slot) {
  // This and the following snapshot functions read the snapshot store, whose Enabled flag
  // Sarvel_UseImageBuffer sets. They only require the main object to exist and do not use its
  // members. Failed size and scale queries give -1, which cannot be mistaken for a real size.
  return WithMain(-1, -1, [&](TSarvelsMain&) { return GetImageBufferSize(number, slot); });
}

int32_t Sarvel_GetImageBufferSizeX(int32_t number, int32_t slot) {
  return WithMain(-1, -1, [&](TSarvelsMain&) { return GetImageBufferSizeX(number, slot); });
}

int32_t Sarvel_GetImageBufferSizeY(int32_t number, int32_t slot) {
  return WithMain(-1, -1, [&](TSarvelsMain&) { return GetImageBufferSizeY(number, slot); });
}

double Sarvel_GetImageBufferScaleX(int32_t number, int32_t slot) {
  return WithMain(-1.0, -1.0, [&](TSarvelsMain&) { return GetImageBufferScaleX(number, slot); });
}

double Sarvel_GetImageBufferScaleY(int32_t number, int32_t slot) {
  return WithMain(-1.0, -1.0, [&](TSarvelsMain&) { return GetImageBufferScaleY(number, slot); });
}

double Sarvel_GetImageBufferScaleZ(int32_t number, int32_t slot) {
  return WithMain(-1.0, -1.0, [&](TSarvelsMain&) { return GetImageBufferScaleZ(number, slot); });
}

bool Sarvel_ImageBufferExists(int32_t number, int32_t slot) {
  return WithMain(false, false, [&](TSarvelsMain&) { return ImageBufferExists(number, slot); });
}

bool Sarvel_ImageBufferHasValidField(int32_t number, int32_t slot) {
  return WithMain(false, false, [&](TSarvelsMain&) { return ImageBufferHasValidField(number, slot); });
}

bool Sarvel_GetImageBufferData(int32_t number, int32_t slot, int16_t* dst) {
  // `dst` must already have room for the image, so ask for the size of the same number and slot
  // first. After false, its contents should not be used.
  return WithMain(false, false, [&](TSarvelsMain&) { return GetImageBufferData(number, slot, dst); });
}

bool Sarvel_GetImageBufferValid(int32_t number, int32_t slot, unsigned char* dst) {
  // A snapshot may lack a valid field; Sarvel_ImageBufferHasValidField tells this before memory is
  // set aside for it.
  return WithMain(false, false, [&](TSarvelsMain&) { return GetImageBufferValid(number, slot, dst); });
}

}  // extern "C"
