/*
 * Copies the engine's cut lines, centre line and chipping curve into arrays supplied by the
 * caller, and turns a profile's mask into a byte map. A cut line is looked up together with its z
 * source and its valid samples are counted; one shared loop then skips the leading tenth and hands
 * the remaining points to the 2-D or 3-D writer. No sizes are passed in, so the count functions
 * and the copying functions must derive their numbers from the same engine lines, which have to
 * stay unchanged between the two calls.
 */
#include "api/cut_line_access.h"

#include <algorithm>

#include "api/error_mapping.h"
#include "api/results_base.h"
#include "base/arrays.h"
#include "base/profile_line.h"
#include "base/rounding.h"
#include "engine/line_registry.h"
#include "engine/line_table.h"
#include "engine/module.h"
#include "engine/param_table.h"

namespace {

// Samples of a cut line or of the z source that goes with it.
struct TSamples {
  // Borrowed from the engine's line, not copied: it must not be freed here or kept beyond the
  // call.
  const double* Data = nullptr;
  int32_t Count = 0;
};

int32_t ValidCount(const TdLBuffer& line) {
  if (line.Valid == nullptr) return 0;
  return static_cast<int32_t>(std::count_if(line.Valid, line.Valid + line.Count, [](uint8_t b) { return b != 0; }));
}

// The z source of a cut line; none when it cannot be read.
TSamples ZSource(int32_t zSource, int32_t cutLine) {
  // A failed lookup becomes an empty result, which ReadCutLineData reports as -2531 instead of
  // letting the exception through.
  try {
    if (zSource == CutLineZSource::Raw || zSource == CutLineZSource::BallFiltered) {
      const int32_t line = zSource == CutLineZSource::Raw ? VRK_LID_Cut_RawZValues : VRK_LID_RC_BallFlt;
      const TDoubleAr& samples = GetLineAs<TDoubleAr>(line, cutLine);
      return {samples.GetData(), samples.Count};
    }
    // Any other selector takes the heights from the cut line itself, so the lengths agree by
    // construction.
    const TdLBuffer& samples = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, cutLine);
    return {samples.GetData(), samples.Count};
  } catch (...) {
    return {};
  }
}

// What both cut-line bodies read: the cut line, its z source and its valid count.
struct TCutLineData {
  const TdLBuffer* Line = nullptr;
  TSamples Z;
  int32_t ValidSamples = 0;
};

// -2531 without validity array, without samples, or with a z source that does not
// cover every sample of the cut line.
int32_t ReadCutLineData(int32_t cutLine, int32_t zSource, TCutLineData* out) {
  const TdLBuffer& line = GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, cutLine);
  const TSamples z = ZSource(zSource, cutLine);
  // The z source is indexed with the cut line's own sample number, so a shorter one would be read
  // past its end.
  if (line.Valid == nullptr || line.Count <= 0 || z.Data == nullptr || z.Count < line.Count) {
    return ApiCode::NoCutLineData;
  }
  *out = {&line, z, ValidCount(line)};
  return 0;
}

// Calls emit(j, k) for the valid samples j of the cut line with running numbers
// from `first` on, k counting from 0, until `count` points are emitted or the
// samples with running numbers up to `last` (exclusive) are used.
template <class Emit>
void ForTrimmedSamples(const TdLBuffer& line, int32_t first, int32_t last, int32_t count, Emit emit) {
  // Counts valid samples only; invalid ones are passed over without using up a number. With 23
  // valid samples, first = 2 and count = 19, numbers 2 to 20 are emitted as k = 0 to 18.
  int32_t running = 0;
  int32_t k = 0;
  for (int32_t j = 0; j < line.Count && k < count && running < last; ++j) {
    if (line.Valid[j] == 0) continue;
    if (running++ < first) continue;
    emit(j, k++);
  }
}

bool HasCutLines() { return LineExists(VRK_LID_Cut_Lines); }

// Integer division drops a fifth: 23 valid samples give 23 - 4 = 19, and fewer than 5 are all
// kept.
int32_t TrimmedCount(int32_t validSamples) { return validSamples - validSamples / 5; }

}  // namespace

int32_t GetNumCutLines() {
  CheckModuleReady();
  // The -1 makes every non-negative index fail the callers' range test, so they need no separate
  // check for it.
  if (!GetLineIsArray(VRK_LID_Cut_Lines)) return -1;
  return GetLineArrayOfArrays(VRK_LID_Cut_Lines).Count;
}

int32_t GetNumCutLineValues(int32_t cutLine) {
  CheckModuleInitialised();
  if (!HasCutLines() || cutLine < 0) return 0;
  if (cutLine >= GetNumCutLines()) return 0;
  return TrimmedCount(ValidCount(GetLineAs<TdLBuffer>(VRK_LID_Cut_Lines, cutLine)));
}

int32_t GetCutLine(int32_t cutLine, double* x, double* z, int32_t zSource) {
  if (x == nullptr || z == nullptr) return ApiCode::UnusableArgument;
  CheckModuleInitialised();
  if (!HasCutLines()) return ApiCode::NoCutLineData;
  if (cutLine < 0 || cutLine >= GetNumCutLines()) return ApiCode::NoCutLineData;
  TCutLineData data;
  if (const int32_t code = ReadCutLineData(cutLine, zSource, &data); code != 0) return code;
  const int32_t n = data.ValidSamples;
  // Unlike the 3-D variant, which returns 0 and writes nothing, a line without valid samples is an
  // error here.
  if (n == 0) return ApiCode::NoCutLineData;
  const TdLBuffer& line = *data.Line;
  ForTrimmedSamples(line, n / 10, n, TrimmedCount(n), [&](int32_t j, int32_t k) {
    x[k] = line.OffsetX + j * line.ScaleX;
    z[k] = data.Z.Data[j];
  });
  return 0;
}

int32_t GetCutLine3D(const TImBufValid& profile, int32_t cutLine, int32_t origin, double* x, double* y, double* z,
                     int32_t zSource) {
  double ox = 0;
  double oy = 0;
  // Every origin value except 1 shifts the points by half the extent: 2000 pixels of 0.002 give
  // 2.0 in x.
  if (origin != 1) {
    ox = profile.SizeX * 0.5 * profile.ScaleX;
    oy = profile.SizeY * 0.5 * profile.ScaleY;
  }
  if (x == nullptr || y == nullptr || z == nullptr) return ApiCode::UnusableArgument;
  if (cutLine < 0) return ApiCode::CutLineOutside;
  if (cutLine >= GetNumCutLines()) return ApiCode::CutLineOutside;
  TCutLineData data;
  if (const int32_t code = ReadCutLineData(cutLine, zSource, &data); code != 0) return code;
  const int32_t count = GetNumCutLineValues(cutLine);
  std::fill_n(x, count, 0.0);
  std::fill_n(y, count, 0.0);
  std::fill_n(z, count, 0.0);
  const int32_t n = data.ValidSamples;
  if (n == 0) return 0;
  const TdLBuffer& line = *data.Line;
  // The upper limit leaves at least `count` samples, as n / 5 is never less than twice n / 10. For
  // n = 19 it allows 17 while count is 16, so the count ends the loop and the points match those
  // of GetCutLine.
  ForTrimmedSamples(line, n / 10, n - n / 10, count, [&](int32_t j, int32_t k) {
    const TdPoint3D p = CutLinePointTo3D(cutLine, line.OffsetX + j * line.ScaleX, data.Z.Data[j]);
    // When the conversion fails, p is (0, 0, 0) and the shift is still added, so such a point
    // lands on (ox, oy, 0).
    x[k] = p.x + ox;
    y[k] = p.y + oy;
    z[k] = p.z;
  });
  return 0;
}

TdPoint3D CutLinePointTo3D(int32_t cutLine, double x, double z) noexcept {
  try {
    if (!IsParamTrue(VRK_PID_CutRes_FineCenterValid)) return TdPoint3D();
    const TdPoint2D origin = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgPt, 0).Get(cutLine);
    const TdPoint2D slope = GetLineAs<TdPoint2DAr>(VRK_LID_Cut_OrgSlope, 0).Get(cutLine);
    const int32_t move = GetLineAs<TIntAr>(VRK_LID_Cut_ZeroMove, 0).Get(cutLine);
    double step = 0;
    GetParamAsDouble(VRK_PID_CutRes_CutXInc, &step);
    // The zero move is a number of steps, converted to a length before it is taken off. With x =
    // 10, move = 3 and step = 0.5, u is 8.5; origin (1, 2) and slope (0, 1) then give (1, 10.5),
    // with z unchanged.
    const double u = x - move * step;
    return TdPoint3D(origin.x + u * slope.x, origin.y + u * slope.y, z);
  } catch (...) {
    return TdPoint3D();
  }
}

namespace {

const TDoubleAr& DoubleLine(int32_t id) { return GetLineAs<TDoubleAr>(id, 0); }

}  // namespace

int32_t GetNumCenterLinePoints() {
  CheckModuleReady();
  // The shortest of the three lines decides, so that copying this many samples stays inside each
  // of them.
  return std::min({DoubleLine(VRK_LID_CLn_CenterX).Count, DoubleLine(VRK_LID_CLn_CenterY).Count,
                   DoubleLine(VRK_LID_CLn_CenterZ).Count});
}

bool GetCenterLine(double* x, double* y, double* z) {
  if (x == nullptr || y == nullptr || z == nullptr) return false;
  const int32_t n = GetNumCenterLinePoints();
  if (n <= 0) return false;
  std::copy_n(DoubleLine(VRK_LID_CLn_CenterX).GetData(), n, x);
  std::copy_n(DoubleLine(VRK_LID_CLn_CenterY).GetData(), n, y);
  std::copy_n(DoubleLine(VRK_LID_CLn_CenterZ).GetData(), n, z);
  return true;
}

bool GetChippingCharacteristics(double* x, double* z) {
  if (x == nullptr || z == nullptr) return false;
  // Needed before the lookups below, which come ahead of the check inside GetNumCenterLinePoints.
  CheckModuleReady();
  const TDoubleAr& centerX = DoubleLine(VRK_LID_CLn_CenterX);
  const TDoubleAr& chipping = DoubleLine(VRK_LID_CLn_CH_CenterZFlt);
  // Never more than the count the host sized its arrays with.
  const int32_t n = std::min({centerX.Count, chipping.Count, GetNumCenterLinePoints()});
  if (n <= 0) return false;
  std::copy_n(centerX.GetData(), n, x);
  std::copy_n(chipping.GetData(), n, z);
  return true;
}

uint8_t* PtrToResultProfileValidData(const TImBufValid& profile, TValidArray& map) noexcept {
  const TValidField& mask = profile.Valid;
  if (!mask.HasData() || profile.SizeX <= 0 || profile.SizeY <= 0 || mask.Count != profile.Count) return nullptr;
  if (!map.Resize(profile.SizeX, profile.SizeY)) return nullptr;
  // The bytes remain the property of `map`; the returned pointer must not be freed by the caller.
  uint8_t* bytes = map.Data.get();
  for (int32_t i = 0; i < mask.Count; ++i) bytes[i] = mask.Data[i] != 0 ? 255 : 0;
  double left = 0;
  double right = 0;
  GetParamAsDouble(VRK_PID_PreRes_LeftBorder, &left);
  GetParamAsDouble(VRK_PID_PreRes_RightBorder, &right);
  // Columns in 64 bits: a border far outside the image must not wrap around.
  const int64_t half = profile.SizeX / 2;
  // Borders are lengths measured from the middle column. With SizeX 100, ScaleX 0.5 and borders
  // -10 and 10, first is 30 and last is 70, and both of these columns count as inside.
  const int64_t first = static_cast<int64_t>(TruncToInt(left / profile.ScaleX)) + half;
  const int64_t last = half + TruncToInt(right / profile.ScaleX);
  for (int32_t row = 0; row < profile.SizeY; ++row) {
    uint8_t* line = bytes + static_cast<int64_t>(row) * profile.SizeX;
    for (int32_t j = 0; j < profile.SizeX; ++j) {
      // Lowers only the 255 entries, so invalid pixels outside the borders stay 0.
      if ((j < first || j > last) && line[j] > 1) line[j] = 1;
    }
  }
  return bytes;
}
