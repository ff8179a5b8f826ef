// A host of the vrk_ interface as a customer writes one, compiled with the warnings
// hosts commonly turn on (-Wall -Wextra -Werror) and none of the library's own
// options: the build fails when a public header warns its host. It is compiled,
// never linked or run; the function uses the classes a host handles so that their
// inline members and templates are compiled too.

#include "base/profile_line.h"
#include "engine/line_table.h"
#include "engine/param_table.h"
#include "engine/vrk_api.h"

double ReadHostResults() {
  TBasicParam* param = nullptr;
  vrk_PB_CreateParamVar(ParamType::Double, &param);
  vrk_PB_GetValue(VRK_PID_Rad_FitLength, 0, *param);
  auto& fitLength = static_cast<TParam<double>&>(*param);
  double sum = fitLength.GetValue();
  delete param;

  TParam<bool> valid(ParamType::Bool);
  vrk_PB_GetValue(VRK_PID_RadRes_ResValid, 0, valid);

  TArrayBase* line = vrk_LB_GetArrayPtr(VRK_LID_Cut_Lines, 0);
  if (auto* profile = dynamic_cast<TdLBuffer*>(line)) sum += profile->Count;

  const TStats radius = vrk_RB_GetResult(1);
  const TImBufValid* leveled = vrk_IB_GetPtr(3);
  const TdCS3D coordinates = vrk_IB_GetCoordSystem();
  const TdPoint3D apex = vrk_IB_PointToSrc(TdPoint3D(0, 0, 0));
  try {
    vrk_CE_RunFunction(30, 0);
  } catch (const TErr& err) {
    sum += err.Code;
  }
  return sum + radius.Mean + leveled->ScaleX + apex.z + (coordinates.InvValid ? 1 : 0) + (valid.Value ? 1 : 0);
}
