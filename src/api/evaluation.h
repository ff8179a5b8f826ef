#pragma once
// The evaluation driver of Sarvel_Calculate: sends the parameter set to the engine,
// reduces the evaluation mask to what the form type allows, pre-processes the
// height image (pre-filter, steps 1, 10 and 20) and runs the six evaluations, with
// snapshots and debug dumps along the way.

#include <cstdint>

#include "imaging/valid_image.h"

class TSarvelsEvaluationPar;
class TSarvelsEvaluationParameterAdmin;

// The engine module's one-time initialisation, run by the evaluation's constructor.
using TModuleInitializer = void (*)();

class TSarvelsEvaluation {
 public:
  // Empties the snapshot store and initialises the engine module; the module's
  // TErr leaves the constructor (-22 when it is initialised already).
  explicit TSarvelsEvaluation(TModuleInitializer initialise);
  TSarvelsEvaluation(const TSarvelsEvaluation&) = delete;
  TSarvelsEvaluation& operator=(const TSarvelsEvaluation&) = delete;
  virtual ~TSarvelsEvaluation() = default;

  // One calculation on the main object's buffers; second may be null. 0 also when
  // an evaluation stopped the chain (its function state tells where); -103 for a
  // missing image, set or admin; the transfer's group code; the pre-processing's
  // code. The engine guard's TErr (-21, -9) leaves it.
  int32_t Calculate(TImBufValid* height, TImBufValid* second, TImBufValid* profile, TImBufValid* camera,
                    bool snapshots);
  // Pre-filter, source and work images, steps 1 and 10 (the leveling) and step 20
  // (the cut lines). 0; -1583 when step 1, 10 or 20 failed; -103; the code of a
  // failure before the steps (the engine's results are invalidated first, so none
  // of an earlier image survives).
  int32_t Preprocess(TImBufValid* height, TImBufValid* second, TImBufValid* profile, TImBufValid* camera);

  TSarvelsEvaluationParameterAdmin* TransferAdmin = nullptr;
  TSarvelsEvaluationPar* EvaluationPar = nullptr;
  // Snapshots are taken only while set; overwritten by every Calculate.
  bool SnapshotFlag = false;

 private:
  void TakeSnapshot(int32_t number) const;
  void RunEvaluations();
};

// Rebuilds the image's mask from the pre-filter settings of the fixed-parameter
// file (LoadMode, ZRangeLow, ZRangeHigh) and writes -32768 into every pixel it
// leaves invalid. Nothing for a null image or one without samples.
void PrefilterHeightImage(TImBufValid* image);
// Work image `slot` := a copy of image, mask included; nothing for a null image or
// a slot without image.
void CopyToWorkImage(int32_t slot, const TImBufValid* image);
