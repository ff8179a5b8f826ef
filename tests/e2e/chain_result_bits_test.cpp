// The whole engine through the vrk_ interface: chain 80 (every geometry step, then
// every selected evaluation) on a rough rounded edge and a rough chamfered one, and
// the bit patterns of what it leaves: the leveled heights and the cut lines (as
// hashes) and every result slot that an evaluation filled. The native and
// the Windows build run the same test, so a difference of one bit in either build,
// anywhere from the pre-processing to the statistics, fails it there. An intended
// change of a step changes the bits: the failure prints the new table; take it from
// the native build and check that the Windows build passes with it.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/profile_line.h"
#include "base/statistics.h"
#include "engine/param.h"
#include "engine/line_table.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"
#include "engine/work_images.h"
#include "imaging/valid_image.h"
#include "support/engine_state.h"
#include "tools/edge_image/edge_image.h"

namespace {

constexpr int32_t kSlots = 96;

uint64_t Bits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

struct TPinnedSlot {
  int32_t slot;
  int32_t count;
  uint64_t mean, min, max, stdDev;
};

template <class T>
void SetParam(int32_t id, int32_t type, T value) {
  TParam<T> param(type);
  param.Value = value;
  vrk_PB_SetValue(id, 0, param);
}

// A rough edge as a measurement gives it (noise of 15 digits, 0.5 % invalid pixels),
// 300 x 400 pixels of 1 um, slightly tilted both ways.
TEdgeShape RoughEdge(double radius, double chamfer) {
  TEdgeShape shape;
  shape.SizeX = 300;
  shape.SizeY = 400;
  shape.Radius = radius;
  shape.Chamfer = chamfer;
  shape.FlankAngleLo = 42;
  shape.FlankAngleHi = 47;
  shape.TiltX = 0.7;
  shape.TiltY = -0.4;
  shape.TopZ = 0.6;
  shape.Noise = 15;
  shape.InvalidShare = 0.005;
  return shape;
}

void LoadSource(const TEdgeShape& shape) {
  const TEdgeImage edge = MakeEdgeImage(shape);
  TImBufValid source;
  source.Alloc(shape.SizeX, shape.SizeY, ImageKind::Height);
  source.ScaleX = shape.ScaleX;
  source.ScaleY = shape.ScaleY;
  source.ScaleZ = shape.ScaleZ;
  source.UpdateOrigin();
  source.SetData(edge.Digits.data());
  source.Valid.Alloc(shape.SizeX, shape.SizeY, 1);
  for (size_t i = 0; i < edge.Valid.size(); ++i) source.Valid.Data[i] = edge.Valid[i];
  vrk_CE_SetSrcImages(&source, nullptr);
}

// Every evaluation selected, each with what it needs to run: a nominal circle and
// flank areas for the form deviation, every switch of the contour elements.
void SelectEveryEvaluation(int32_t edgeType) {
  SetParam<int32_t>(VRK_PID_FTy_CEdgeType, ParamType::Int, edgeType);
  SetParam<int32_t>(VRK_PID_CLn_LineCount, ParamType::Int, 12);
  SetParam<bool>(VRK_PID_FDv_useNomRad, ParamType::Bool, true);
  SetParam<double>(VRK_PID_FDv_NomRad, ParamType::Double, 0.03);
  SetParam<double>(VRK_PID_FDv_LAreaLoPos, ParamType::Double, -0.12);
  SetParam<double>(VRK_PID_FDv_LAreaHiPos, ParamType::Double, -0.06);
  SetParam<double>(VRK_PID_FDv_UAreaLoPos, ParamType::Double, 0.06);
  SetParam<double>(VRK_PID_FDv_UAreaHiPos, ParamType::Double, 0.12);
  for (int32_t id : {VRK_PID_CE1_calcAbsAng_0, VRK_PID_CE1_calcAbsAng_1, VRK_PID_CE1_calcAbsAng_2,
                     VRK_PID_CE1_calcAbsAng_3, VRK_PID_CE1_calcAbsAng_4, VRK_PID_CE1_calcContAng_0,
                     VRK_PID_CE1_calcContAng_1, VRK_PID_CE1_calcContAng_2, VRK_PID_CE1_calcContAng_3,
                     VRK_PID_CE1_calcContAng_4, VRK_PID_CE1_calcLen_1, VRK_PID_CE1_calcLen_2, VRK_PID_CE1_calcLen_3}) {
    SetParam<bool>(id, ParamType::Bool, true);
  }
  vrk_CE_SelectCalculations(1 | 2 | 4 | 8 | 16 | 32);
}

// FNV-1a over bytes, continued from hash.
uint64_t Hash(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// What the geometry chain leaves for the evaluations: the leveled heights of work
// image 3 with their mask, and every cut line's samples with their validity bytes.
struct TGeometryHashes {
  uint64_t leveled;
  uint64_t cutLines;
};

TGeometryHashes GeometryHashes() {
  const TImBufValid& leveled = *vrk_IB_GetPtr(3);
  TGeometryHashes h{Hash(leveled.Data, sizeof(int16_t) * static_cast<size_t>(leveled.Count)), 0};
  h.leveled = Hash(leveled.Valid.Data, static_cast<size_t>(leveled.Valid.Count), h.leveled);
  h.cutLines = Hash(nullptr, 0);
  for (int32_t k = 0; k < vrk_LB_GetLineCount(VRK_LID_Cut_Lines); ++k) {
    const auto& line = *static_cast<const TdLBuffer*>(vrk_LB_GetArrayPtr(VRK_LID_Cut_Lines, k));
    h.cutLines = Hash(line.GetData(), sizeof(double) * static_cast<size_t>(line.Count), h.cutLines);
    if (line.ValidEnabled && line.Valid != nullptr) h.cutLines = Hash(line.Valid, static_cast<size_t>(line.Count), h.cutLines);
  }
  return h;
}

void ExpectGeometry(const TGeometryHashes& pinned) {
  const TGeometryHashes h = GeometryHashes();
  EXPECT_EQ(h.leveled, pinned.leveled) << std::hex << "leveled heights 0x" << h.leveled;
  EXPECT_EQ(h.cutLines, pinned.cutLines) << std::hex << "cut lines 0x" << h.cutLines;
}

// The filled slots, printed as the table the test compares with.
std::vector<TPinnedSlot> FilledSlots() {
  std::vector<TPinnedSlot> filled;
  for (int32_t slot = 1; slot <= kSlots; ++slot) {
    const TStats s = vrk_RB_GetResult(slot);
    if (s.Count > 0) filled.push_back({slot, s.Count, Bits(s.Mean), Bits(s.Min), Bits(s.Max), Bits(s.StdDev)});
  }
  return filled;
}

void PrintTable(const std::vector<TPinnedSlot>& slots) {
  for (const TPinnedSlot& p : slots) {
    std::printf("      {%d, %d, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull},\n",
                p.slot, p.count, p.mean, p.min, p.max, p.stdDev);
  }
}

void ExpectSlots(const std::vector<TPinnedSlot>& pinned) {
  const std::vector<TPinnedSlot> filled = FilledSlots();
  bool same = filled.size() == pinned.size();
  for (size_t i = 0; same && i < filled.size(); ++i) {
    const TPinnedSlot& a = filled[i];
    const TPinnedSlot& b = pinned[i];
    same = a.slot == b.slot && a.count == b.count && a.mean == b.mean && a.min == b.min && a.max == b.max &&
           a.stdDev == b.stdDev;
  }
  EXPECT_TRUE(same) << "the result slots differ from the pinned ones";
  if (!same) PrintTable(filled);
}

class ChainResultBitsTest : public EngineTest {};

TEST_F(ChainResultBitsTest, RoundedEdge) {
  LoadSource(RoughEdge(0.03, 0));
  SelectEveryEvaluation(0);
  ASSERT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(80, 0); }), 0);
  for (int32_t group = 1; group <= 7; ++group) {
    // The chamfer (group 5) is not for a rounded edge; every other group ran.
    EXPECT_EQ(vrk_CE_GetFunctionState(group), group == 5 ? -1 : 0) << group;
  }
  ExpectGeometry({0x98d5be24d2e3c21aull, 0x1168d7b0069c44a8ull});
  ExpectSlots({
      {1, 12, 0x3f9fd0fd9ba82eedull, 0x3f9f39c9316e1bcbull, 0x3fa03392ac39ad1eull, 0x3f3630debd28332bull},
      {3, 12, 0x4056b96d20c62f01ull, 0x4056aa51ff1859e1ull, 0x4056d1379dac03f5ull, 0x3fc3553ae74aa446ull},
      {4, 12, 0x3ddb7cdfd9d7bdbbull, 0x3ddb7cdfd9d7bdbbull, 0x3ddb7cdfd9d7bdbbull, 0x0000000000000000ull},
      {5, 12, 0x3ddb7cdfd9d7bdbbull, 0x3ddb7cdfd9d7bdbbull, 0x3ddb7cdfd9d7bdbbull, 0x0000000000000000ull},
      {6, 24, 0x3ddb7cdfd9d7bdbdull, 0x3ddb7cdfd9d7bdbbull, 0x3ddb7cdfd9d7bdbbull, 0x3aa0000000000000ull},
      {7, 12, 0x3f4465f8d8cc3fc0ull, 0x3f42431ee72ed158ull, 0x3f47f1a227819776ull, 0x3f0bf71de2c73ab0ull},
      {8, 12, 0x3f4805ad6560d350ull, 0x3f410cbc5b880900ull, 0x3f4f80ee4411a740ull, 0x3f1fe1a2281f9865ull},
      {9, 12, 0x3f4490ff2386cc35ull, 0x3f3fdc58906b3feeull, 0x3f4c0f092787da72ull, 0x3f196fc0ea7cededull},
      {10, 12, 0x3f48c34830166decull, 0x3f43811cd44f7a70ull, 0x3f4f80ee4411a740ull, 0x3f1c6640efd5c8bcull},
      {11, 12, 0x3ff05e413253bfe3ull, 0x3fef2fa4ff731520ull, 0x3ff0e25dbf1848ebull, 0x3f942ba7820498faull},
      {12, 12, 0x3f8926f2771518ecull, 0x3f876916b4716e65ull, 0x3f8c16a8d34a4869ull, 0x3f41fa1f18b2df5cull},
      {13, 12, 0x3f9e08aa82697b83ull, 0x3f9ccbaf34bf7491ull, 0x3f9e8d3ab033fe45ull, 0x3f3acacff0daf5e0ull},
      {14, 12, 0x3f9d5cba6f84e65cull, 0x3f9ce2e5a2a6e2d6ull, 0x3f9dd8019abea36full, 0x3f3204f9c2105443ull},
      {17, 12, 0x40453180b1dc798dull, 0x40452a8e68d623b2ull, 0x404538583ad0af76ull, 0x3f9b22802a83f477ull},
      {19, 12, 0xc045ab0bad90270full, 0xc045b204bce39d6full, 0xc045a705cf20d582ull, 0x3f9bd2c71c6afc66ull},
      {21, 12, 0x4056bcc57dd9d6c0ull, 0x4056b89a503a294eull, 0x4056c186f038973cull, 0x3fa3b6688094cef5ull},
      {65, 1, 0x3f28cd0245f03929ull, 0x0000000000000000ull, 0x3f4654969312f013ull, 0xbff0000000000000ull},
  });
}

TEST_F(ChainResultBitsTest, ChamferedEdge) {
  LoadSource(RoughEdge(0, 0.05));
  SelectEveryEvaluation(2);
  ASSERT_EQ(ErrorCodeOf([] { vrk_CE_RunFunction(80, 0); }), 0);
  for (int32_t group : {1, 2, 5, 7}) EXPECT_EQ(vrk_CE_GetFunctionState(group), 0) << group;
  ExpectGeometry({0xaf84b0ca156c70f1ull, 0xf298505d813687b2ull});
  ExpectSlots({
      {1, 12, 0x3f6b7d29bc2adfabull, 0x3f63aac4f8e03d8full, 0x3f768b0236eba6b5ull, 0x3f50e167f7997650ull},
      {15, 12, 0x3faa12a99d6fafb5ull, 0x3fa988103bca82e2ull, 0x3fab2410c8a7745full, 0x3f4a499e90a563d7ull},
      {17, 12, 0x40453164aa21269bull, 0x40452e1d57a3bac8ull, 0x4045355e49cd542cull, 0x3f91e844c44879c2ull},
      {18, 12, 0x3fe8338983a64485ull, 0xbfc37179987682c8ull, 0x3ff9d36ae391a54aull, 0x3fdf14e2746d1450ull},
      {19, 12, 0xc045aab92d836e27ull, 0xc045b10e1e593addull, 0xc045a75dc481e35dull, 0x3f99475f02c8b195ull},
      {23, 12, 0x4044d09684128d89ull, 0x4044602599f8a218ull, 0x4045418ed13c314aull, 0x3fdf1446d0802294ull},
      {24, 12, 0x4047b614f88b2aebull, 0x40474504005fec59ull, 0x4048273d929aa9cdull, 0x3fdeecf24e3cfbe9ull},
      {28, 12, 0x3fa9903639120e20ull, 0x3fa9561bccfcee83ull, 0x3fa9b90599f3a700ull, 0x3f2f890a49031384ull},
      {33, 12, 0x3f7164e10a12a510ull, 0x3f6ac3ac5a8d8e01ull, 0x3f77d120d2d08754ull, 0x3f48825862ffd2b0ull},
  });
}

}  // namespace
