// The exports that a host may call from a second thread while a step runs: the user
// break, the busy answer of the guarded exports, and the readers of what a step
// writes (the last executed step, the function states, the result slots, the
// registry parameters, the leveling coordinate system). The
// ThreadSanitizer suite of the test script runs this program, so these tests also
// show that no such export races with the step.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/spatial_geometry.h"
#include "engine/engine_state.h"
#include "engine/module.h"
#include "engine/param.h"
#include "engine/param_registry.h"
#include "engine/param_table.h"
#include "engine/result_buffer.h"
#include "engine/vrk_api.h"
#include "support/engine_state.h"
#include "tools/edge_image/edge_image.h"

namespace {

using namespace std::chrono_literals;

// An operation frame on a thread of its own. The constructor returns once the frame
// runs (busy is set); the body then does `work`, waits until the test lets it end,
// and finally tests the user break. The code the frame leaves with is kept.
class TOperationThread {
 public:
  explicit TOperationThread(std::function<void()> work = [] {})
      : thread_([this, work = std::move(work)] {
          code_ = ErrorCodeOf([&] {
            RunOperationFrame([&] {
              started_.set_value();
              work();
              release_.get_future().wait();
              CheckUserBreak();
            });
          });
        }) {
    started_.get_future().wait();
  }
  TOperationThread(const TOperationThread&) = delete;
  TOperationThread& operator=(const TOperationThread&) = delete;
  ~TOperationThread() {
    if (thread_.joinable()) Finish();
  }

  // Lets the body end and returns the frame's code.
  int32_t Finish() {
    release_.set_value();
    thread_.join();
    return code_;
  }

 private:
  std::promise<void> started_;
  std::promise<void> release_;
  int32_t code_ = 0;
  std::thread thread_;
};

class ConcurrencyTest : public EngineTest {};

TEST_F(ConcurrencyTest, WhileAnOperationRunsOnlyTheInitGuardedExportsWork) {
  TOperationThread operation;
  EXPECT_TRUE(vrk_IsModulBusy());
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(1, 0); }), -9);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_GetFunctionState(1); }), -9);
  EXPECT_EQ(ErrorCodeOf([] { vrk_RB_SetNominal(1, 0.02, true); }), -9);
  EXPECT_EQ(ErrorCodeOf([] { vrk_CE_SetRatingExclude(0, 1); }), -9);
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 0);
  EXPECT_EQ(vrk_RB_GetResult(1).Count, 0);
  EXPECT_EQ(vrk_CE_GetCalculationSelection(), 0);
  EXPECT_EQ(vrk_CE_GetRatingExclude(1), 0);
  vrk_RB_SetDispUnit(1, "um");
  // The refused operations left the break alone; the running one stops at its test.
  vrk_CE_SetUserBreak();
  EXPECT_EQ(operation.Finish(), -3);
  EXPECT_FALSE(vrk_IsModulBusy());
  EXPECT_EQ(vrk_RB_GetResult(1).DispUnit, "um");
}

TImBufValid* NewSourceImage(const TEdgeShape& shape) {
  const TEdgeImage edge = MakeEdgeImage(shape);
  auto* img = new TImBufValid;
  img->Alloc(shape.SizeX, shape.SizeY, 1);
  img->ScaleX = shape.ScaleX;
  img->ScaleY = shape.ScaleY;
  img->ScaleZ = shape.ScaleZ;
  img->UpdateOrigin();
  img->SetData(edge.Digits.data());
  img->Valid.Alloc(shape.SizeX, shape.SizeY, 1);
  return img;
}

// A height image that step 1 takes long enough over for a break to land inside it.
const TImBufValid& EdgeSource() {
  static const TImBufValid* image = [] {
    TEdgeShape shape;
    shape.SizeX = 800;
    shape.SizeY = 600;
    return NewSourceImage(shape);
  }();
  return *image;
}

// A small tilted edge that the leveling steps level: 300 x 240 pixels of 1 um, flanks
// at 30 degrees with a roughness of 20 digits (the slope histogram then reaches past
// the flanks' slopes), tilted about both axes so that step 15 builds a coordinate
// system other than the identity.
const TImBufValid& TiltedEdgeSource() {
  static const TImBufValid* image = [] {
    TEdgeShape shape;
    shape.SizeX = 200;
    shape.SizeY = 160;
    shape.Radius = 0.01;
    shape.FlankAngleLo = shape.FlankAngleHi = 30;
    shape.TopZ = 0.1;
    shape.Noise = 20;
    shape.TiltX = 1;
    shape.TiltY = 0.5;
    return NewSourceImage(shape);
  }();
  return *image;
}

// Step 1 runs on another thread; once it is busy, this thread sets the user break.
// The step stops at its next test with -3, unless it had passed its last one (then
// it ends normally and the attempt is made again).
TEST_F(ConcurrencyTest, AUserBreakFromAnotherThreadStopsARunningStep) {
  vrk_CE_SetSrcImages(&EdgeSource(), nullptr);
  int32_t stopped = 0;
  for (int attempt = 0; attempt < 20 && stopped == 0; ++attempt) {
    std::atomic<bool> done{false};
    int32_t code = 0;
    std::thread step([&] {
      code = ErrorCodeOf([] { vrk_CE_RunFunction(1, 0); });
      done = true;
    });
    while (!vrk_IsModulBusy() && !done) std::this_thread::yield();
    vrk_CE_SetUserBreak();
    step.join();
    ASSERT_TRUE(code == 0 || code == -3) << code;
    if (code == -3) {
      ++stopped;
      EXPECT_FALSE(vrk_IsModulBusy());
      EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 1);  // started, though stopped
      EXPECT_EQ(vrk_CE_GetFunctionState(1), 32);  // step 1's running code: where it stopped
    }
  }
  EXPECT_EQ(stopped, 1);
}

// Two complete versions of one statistic: every result field holds v.
TCustomStats Version(int32_t v) {
  TCustomStats stats;
  stats.Count = v;
  stats.Min = stats.Max = stats.Mean = stats.StdDev = v;
  stats.MinIndex = stats.MaxIndex = stats.MeanIndex = v;
  return stats;
}

bool IsWhole(const TStats& copy) {
  const double v = copy.Count;
  return copy.Min == v && copy.Max == v && copy.Mean == v && copy.StdDev == v && copy.MinIndex == copy.Count &&
         copy.MaxIndex == copy.Count && copy.MeanIndex == copy.Count;
}

// The step's thread rewrites a result slot, a function state and the last executed
// step as fast as it can; the host's thread reads them through the exports (and sets
// the slot's display) meanwhile. Every copy is one version or the other.
TEST_F(ConcurrencyTest, ReadersSeeWholeValuesWhileAStepWritesThem) {
  constexpr int kWrites = 20000;
  auto write = [](int i) {
    const int32_t v = 1 + i % 2;
    StoreRatedResult(1, Version(v));
    SetFunctionState(2, 50 + v);
    EngineState().LastExecutedStep = 30 + v;
  };
  write(0);
  std::atomic<bool> writing{true};
  TOperationThread operation([&] {
    for (int i = 1; i < kWrites; ++i) write(i);
    writing = false;
  });
  int reads = 0;
  do {
    const TStats copy = vrk_RB_GetResult(1);
    ASSERT_TRUE(IsWhole(copy)) << "count " << copy.Count << ", mean " << copy.Mean;
    ASSERT_TRUE(copy.Count == 1 || copy.Count == 2) << copy.Count;
    const int32_t last = vrk_CE_GetLastExecutedFunction();
    ASSERT_TRUE(last == 31 || last == 32) << last;
    const int32_t state = GetFunctionState(2);
    ASSERT_TRUE(state == 51 || state == 52) << state;
    vrk_RB_SetDispUnit(1, ++reads % 2 ? "mm" : "um");
  } while (writing);
  EXPECT_EQ(operation.Finish(), 0);
  EXPECT_EQ(vrk_RB_GetResult(1).Count, 2);
}

// A host thread that polls the function states while another runs steps gets -9 or
// a state; it never races with the step's writes.
TEST_F(ConcurrencyTest, FunctionStatesAreBusyOrWholeWhileStepsRun) {
  vrk_CE_SetSrcImages(&EdgeSource(), nullptr);
  std::atomic<bool> running{true};
  std::thread steps([&] {
    for (int run = 0; run < 3; ++run) vrk_CE_RunFunction(1, 0);
    running = false;
  });
  int busy = 0;
  while (running) {
    const int32_t code = ErrorCodeOf([&] {
      const int32_t state = vrk_CE_GetFunctionState(1);
      EXPECT_TRUE(state >= -1) << state;
    });
    if (code == -9) ++busy;
    EXPECT_TRUE(code == 0 || code == -9) << code;
    const TStats copy = vrk_RB_GetResult(1);
    EXPECT_EQ(copy.Count, 0);
    const int32_t last = vrk_CE_GetLastExecutedFunction();
    EXPECT_TRUE(last == 0 || last == 1) << last;
  }
  steps.join();
  EXPECT_EQ(vrk_CE_GetLastExecutedFunction(), 1);
  EXPECT_EQ(vrk_CE_GetFunctionState(1), 0);
}

// What a host reads of the leveling through the init-guarded exports: result
// parameters of steps 1 to 15 (vrk_PB_GetValue), each a value of its own, and the
// leveling coordinate system (vrk_IB_GetCoordSystem) as one record.
struct TLevelingRead {
  std::vector<double> Params;
  std::vector<double> Cs;  // origin, angles, both matrices, inverse valid
};

constexpr int32_t kLevelingResults[] = {VRK_PID_PreRes_LeftBorder,    VRK_PID_PreRes_RightBorder,
                                        VRK_PID_LevRes_LoFlankAngle,  VRK_PID_LevRes_HiFlankAngle,
                                        VRK_PID_LevRes_LeftBorderLev, VRK_PID_LevRes_RightBorderLev};

TLevelingRead ReadLeveling() {
  TLevelingRead read;
  for (int32_t id : kLevelingResults) {
    TParam<double> value(ParamType::Double);
    vrk_PB_GetValue(id, 0, value);
    read.Params.push_back(value.Value);
  }
  TParam<bool> valid(ParamType::Bool);
  vrk_PB_GetValue(VRK_PID_LevRes_LevelingValid, 0, valid);
  read.Params.push_back(valid.Value);
  const TdCS3D cs = vrk_IB_GetCoordSystem();
  for (const TdPoint3D& p : {cs.Origin, cs.Angles}) read.Cs.insert(read.Cs.end(), {p.x, p.y, p.z});
  for (const T3DMatrix* m : {&cs.Rot, &cs.Inv}) read.Cs.insert(read.Cs.end(), &m->m[0][0], &m->m[0][0] + 9);
  read.Cs.push_back(cs.InvValid);
  return read;
}

// Every parameter of `now` holds its value of `before` or of `after`, and the
// coordinate system is one of the two whole.
bool IsBeforeOrAfter(const TLevelingRead& now, const TLevelingRead& before, const TLevelingRead& after) {
  for (size_t k = 0; k < now.Params.size(); ++k) {
    if (now.Params[k] != before.Params[k] && now.Params[k] != after.Params[k]) return false;
  }
  return now.Cs == before.Cs || now.Cs == after.Cs;
}

void RunLeveling() {
  vrk_CE_RunFunction(1, 0);
  vrk_CE_RunFunction(10, 0);
}

// Steps 1 to 15 run on another thread: the invalidation at the start of each step
// resets the result parameters and the coordinate system, the steps write them
// again. This thread reads them meanwhile, and reads only what the invalidation left
// or what the steps wrote.
TEST_F(ConcurrencyTest, LevelingResultsAreWholeWhileTheLevelingRuns) {
  vrk_CE_SetSrcImages(&TiltedEdgeSource(), nullptr);
  vrk_CE_RunFunction(1, -1);
  const TLevelingRead cleared = ReadLeveling();
  RunLeveling();
  ASSERT_TRUE(ParamValue<bool>(VRK_PID_LevRes_LevelingValid));
  ASSERT_FALSE(vrk_IB_GetCoordSystem().IsIdentity());
  const TLevelingRead leveled = ReadLeveling();

  std::atomic<bool> running{true};
  std::thread steps([&] {
    RunLeveling();
    running = false;
  });
  int reads = 0, mixed = 0;
  do {
    ++reads;
    if (!IsBeforeOrAfter(ReadLeveling(), cleared, leveled)) ++mixed;
  } while (running);
  steps.join();
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  const TLevelingRead last = ReadLeveling();
  EXPECT_EQ(last.Params, leveled.Params);
  EXPECT_EQ(last.Cs, leveled.Cs);
}

}  // namespace
