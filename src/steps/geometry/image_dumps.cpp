/*
 * Hands an image's digits to the debug writer twice, plain and then together with the mask, both
 * times with the same narrowed sizes and scales.
 */
#include "steps/geometry/image_dumps.h"

#include <cstdint>

#include "imaging/debug_image_dump.h"
#include "ovel/float_narrowing.h"

void DumpImage(std::string_view name, std::string_view validName, const TImBufValid& img) noexcept {
  // Sides are at most 32767, so they fit the dump's 16-bit fields.
  const auto width = static_cast<int16_t>(img.SizeX);
  const auto height = static_cast<int16_t>(img.SizeY);
  const float scaleX = NarrowToFloat(img.ScaleX), scaleY = NarrowToFloat(img.ScaleY);
  const float scaleZ = NarrowToFloat(img.ScaleZ);
  WriteDebugImage(name, img.Data, width, height, scaleX, scaleY, scaleZ);
  // The masked dump takes a single width and height for digits and mask alike, so a mask of
  // another size is passed as null.
  const bool maskFits = img.Valid.SizeX == img.SizeX && img.Valid.SizeY == img.SizeY;
  WriteDebugImageValid(validName, maskFits ? img.Valid.Data : nullptr, img.Data, width, height, scaleX, scaleY,
                       scaleZ);
}
