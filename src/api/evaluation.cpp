#include "api/evaluation.h"

#include <algorithm>

#include "api/error_mapping.h"
#include "api/evaluation_par.h"
#include "api/parameter_transfer.h"
#include "api/snapshot_store.h"
#include "base/error.h"
#include "engine/form_type.h"
#include "engine/module.h"
#include "engine/step_rows.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "imaging/debug_image_dump.h"
#include "imaging/row_blocks.h"

namespace {

// The snapshot numbers of the calculation's fixed points.
namespace Snapshot {
inline constexpr int32_t AfterPrefilter = 2;
inline constexpr int32_t AfterLeveling = 3;
inline constexpr int32_t AfterCutLines = 4;
}  // namespace Snapshot

// The evaluations in the order they run, each with its bit of the evaluation mask
// and the snapshot taken after its position.
struct TEvaluationRow {
  int32_t Bit;
  int32_t Step;
  int32_t Snapshot;
};

constexpr TEvaluationRow kEvaluationRows[] = {
    {CalcBit::Radius, StepId::Radius, 5},
    {CalcBit::KFactor, StepId::KFactor, 6},
    {CalcBit::FormDeviation, StepId::FormDeviation, 7},
    {CalcBit::Chamfer, StepId::Chamfer, 8},
    {CalcBit::Chipping, StepId::Chipping, 9},
    {CalcBit::ContourElements, StepId::ContourElements, 10},
};

// Engine work images 2 to 13 start every calculation as copies of the pre-filtered
// height image.
constexpr int32_t kFirstCopiedWorkImage = WorkImage::LeveledSecond;
constexpr int32_t kLastCopiedWorkImage = WorkImage::Intermediate2;

// Invalid pixels of the result profile lie this many digits below its lowest level
// above the minimum, so a host's display shows them below the surface.
constexpr int16_t kInvalidBelowSurface = 10;
constexpr int16_t kLowestShiftedLevel = -32758;

// The height image before the pre-filter, for inspection outside the library.
void DumpRawHeights(const TImBufValid& height) {
  const auto width = static_cast<int16_t>(height.SizeX);
  const auto rows = static_cast<int16_t>(height.SizeY);
  const auto sx = static_cast<float>(height.ScaleX);
  const auto sy = static_cast<float>(height.ScaleY);
  const auto sz = static_cast<float>(height.ScaleZ);
  WriteDebugImage("ProfileDataRaw", height.Data, width, rows, sx, sy, sz);
  WriteDebugImageValid("ProfileDataRawValid", height.Valid.Data, height.Data, width, rows, sx, sy, sz);
  WriteDebugImage("ProfileDataRawXXXXX", height.Data, width, rows, sx, sy, sz);
}

// Every digit and mask byte 0: no value of an earlier image stays readable.
void ZeroImage(TImBufValid& image) {
  if (image.HasData()) std::fill_n(image.Data, image.Count, int16_t{0});
  if (image.Valid.HasData()) std::fill_n(image.Valid.Data, image.Valid.Count, uint8_t{0});
  image.MinMaxValid = false;
}

// digits[i] := digit wherever mask[i] is 0. A row kernel of its own (row_blocks.h),
// so that GCC vectorizes the pass over the whole image.
[[gnu::noinline]] void MarkInvalidDigits(int16_t* __restrict digits, const uint8_t* __restrict mask, int32_t count,
                                         int16_t digit) {
  ForEachInRow(count, [&](int32_t i) { digits[i] = mask[i] == 0 ? digit : digits[i]; });
}

// The leveled heights with their invalid pixels set below the surface.
void FillResultProfile(TImBufValid& profile) {
  profile.Assign(&GetImageBuffer(WorkImage::LeveledHeight), false);
  if (!profile.Valid.HasData() || !profile.HasData()) return;
  const int16_t level = profile.GetMinAboveMin();
  const int16_t below = level <= kLowestShiftedLevel ? level : static_cast<int16_t>(level - kInvalidBelowSurface);
  MarkInvalidDigits(profile.Data, profile.Valid.Data, std::min(profile.Count, profile.Valid.Count), below);
  profile.MinMaxValid = false;
}

}  // namespace

TSarvelsEvaluation::TSarvelsEvaluation(TModuleInitializer initialise) {
  SnapshotStore().Clear();
  initialise();
}

void TSarvelsEvaluation::TakeSnapshot(int32_t number) const {
  if (SnapshotFlag) SnapshotStore().TakeSnapshot(number);
}

int32_t TSarvelsEvaluation::Calculate(TImBufValid* height, TImBufValid* second, TImBufValid* profile,
                                      TImBufValid* camera, bool snapshots) {
  SnapshotFlag = snapshots;
  if (height == nullptr || profile == nullptr || !height->HasData() || EvaluationPar == nullptr ||
      TransferAdmin == nullptr) {
    return ErrorCode::NullPointer;
  }
  if (const int32_t code = TransferAdmin->TransferAll(); code != 0) return code;
  int32_t mask = EvaluationPar->EvalOpt.Value;
  CheckModuleReady();
  // -1 stands for every evaluation: nothing is selected, nothing rejected, and each
  // evaluation step tests the form type itself.
  const int32_t rejected = SelectCalculations(mask == -1 ? 0 : mask);
  mask &= ~rejected;
  if (SnapshotFlag) {
    CSarvelsBuffer3D& store = SnapshotStore();
    store.SetInputImage(WorkImage::SourceHeight, height);
    // Without a second image its slot must not show the last calculation's.
    const TImBufValid none;
    store.SetInputImage(WorkImage::SourceSecond, second != nullptr ? second : &none);
  }
  DumpRawHeights(*height);
  EvaluationPar->EvalOpt.Value = mask;
  try {
    if (const int32_t code = Preprocess(height, second, profile, camera); code != 0) return code;
    RunEvaluations();
  } catch (...) {
    // An evaluation that fails ends the chain; its function state and result-valid
    // parameter tell the host where it stopped.
  }
  return 0;
}

void TSarvelsEvaluation::RunEvaluations() {
  for (const TEvaluationRow& row : kEvaluationRows) {
    if ((EvaluationPar->EvalOpt.Value & row.Bit) != 0) vrk_CE_RunFunction(row.Step, StepMode::Compute);
    TakeSnapshot(row.Snapshot);
  }
}

int32_t TSarvelsEvaluation::Preprocess(TImBufValid* height, TImBufValid* second, TImBufValid* profile,
                                       TImBufValid* camera) {
  // Everything before the steps: a failure here returns its code, and the engine's
  // results have been invalidated before the new images replace the old ones.
  try {
    if (height == nullptr || profile == nullptr || camera == nullptr || !height->HasData() ||
        vrk_IB_GetPtr(WorkImage::SourceHeight) == nullptr || vrk_IB_GetPtr(WorkImage::LeveledHeight) == nullptr) {
      return ErrorCode::NullPointer;
    }
    vrk_CE_ClearAllData(true);
    PrefilterHeightImage(height);
    GetImageBuffer(WorkImage::SourceHeight).Assign(height, false);
    TImBufValid& sourceSecond = GetImageBuffer(WorkImage::SourceSecond);
    if (second != nullptr) {
      sourceSecond.Assign(second, false);
    } else {
      sourceSecond.Reset();
      sourceSecond.FreeValid();
    }
    for (int32_t k = kFirstCopiedWorkImage; k <= kLastCopiedWorkImage; ++k) CopyToWorkImage(k, height);
  } catch (const TErr& err) {
    return err.IsError() ? err.Code : ErrorCode::Internal;
  } catch (...) {
    return ErrorCode::Internal;
  }

  int32_t code = 0;
  try {
    vrk_CE_RunFunction(StepId::Prefilter, StepMode::Compute);
    TakeSnapshot(Snapshot::AfterPrefilter);
    vrk_CE_RunFunction(StepId::Leveling, StepMode::Compute);
    TakeSnapshot(Snapshot::AfterLeveling);
    FillResultProfile(*profile);
    camera->Assign(&GetImageBuffer(WorkImage::LeveledSecond), false);
  } catch (...) {
    ZeroImage(*profile);
    ZeroImage(*camera);
    code = ApiCode::Preprocessing;
  }
  try {
    vrk_CE_RunFunction(StepId::CutLineChain, StepMode::Compute);
    TakeSnapshot(Snapshot::AfterCutLines);
  } catch (...) {
    code = ApiCode::Preprocessing;
  }
  return code;
}

void CopyToWorkImage(int32_t slot, const TImBufValid* image) {
  if (image == nullptr) return;
  if (TImBufValid* work = vrk_IB_GetPtr(slot)) work->Assign(image, false);
}
