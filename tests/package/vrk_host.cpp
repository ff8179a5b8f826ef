// A host of the vrk_ interface built from the installed package alone: it builds
// a height image, hands it to the engine, runs a step and receives statistics,
// coordinate systems and the engine's TErr.

#include <cstdio>

#include "engine/param_table.h"
#include "engine/vrk_api.h"

int main() {
  TImBufValid height;
  height.Alloc(64, 48, 1);
  for (int i = 0; i < height.Count; ++i) height.Data[i] = static_cast<int16_t>(i % 97);
  height.Valid.Alloc(64, 48, 1);
  vrk_CE_SetSrcImages(&height, nullptr);
  const TImBufValid* source = vrk_IB_GetPtr(1);
  if (source == nullptr || source->SizeX != 64 || source->Data[96] != 96 % 97) return 1;

  const TStats stats = vrk_RB_GetResult(1);
  const TdCS3D cs = vrk_IB_GetCoordSystem();
  TBasicParam* param = nullptr;
  vrk_PB_CreateParamVar(vrk_PB_GetValueTypeID(VRK_PID_CLn_LineCount), &param);
  vrk_PB_GetValue(VRK_PID_CLn_LineCount, 0, *param);
  const int lines = static_cast<TParam<int32_t>*>(param)->GetValue();
  delete param;
  TArrayBase* array = nullptr;
  vrk_LB_CreateArray(2006, &array);
  array->SetSize(3);
  delete array;

  int code = 0;
  try {
    vrk_InitializeModule();  // the library did at load
  } catch (const TErr& err) {
    code = err.Code;
  }
  std::printf("vrk host: %d cut lines, result count %d, origin %g, TErr %d\n", lines, stats.Count, cs.Origin.x, code);
  return code == -22 ? 0 : 1;
}
