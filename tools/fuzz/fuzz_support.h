#pragma once
// Shared pieces of the radius table fuzz targets.

#include <cstring>
#include <vector>

#include "engine/radius_correction.h"
#include "engine/radius_table_image.h"
#include "fuzz_check.h"

namespace fuzz {

// The image of a table in the file layout, with the header text.
inline std::vector<uint8_t> ImageOf(const TRadiusTableData& table) {
  const RadiusImage::TCounts counts{static_cast<int32_t>(table.RefRadii.size()),
                                    static_cast<int32_t>(table.Resolutions.size())};
  std::vector<uint8_t> image(static_cast<std::size_t>(RadiusImage::Size(counts.Ref, counts.Res)));
  char header[RadiusImage::HeaderSize] = {};
  std::memcpy(header, RadiusImage::HeaderText, RadiusImage::HeaderTextSize);
  RadiusImage::WritePrefix(header, counts, image.data());
  RadiusImage::WriteTable(table, image.data());
  return image;
}

inline const TRadiusTableData TableA{{0.1, 0.2}, {0.001, 0.002}, {0.12, 0.13, 0.22, 0.24}};
inline const TRadiusTableData TableB{{0.3}, {0.004}, {0.35}};

// The table's memory image (empty when an axis is empty: CopyToBuffer refuses).
inline std::vector<uint8_t> ImageOf(const TResultRadiusCorrection& table) {
  std::vector<uint8_t> image(static_cast<std::size_t>(table.ImageSize()));
  if (!table.CopyToBuffer(image.data(), static_cast<int32_t>(image.size()))) image.clear();
  return image;
}

// What must hold for every table, whatever was read into it.
inline void CheckTable(const TResultRadiusCorrection& table) {
  FUZZ_CHECK(table.IsInitialised());
  FUZZ_CHECK(static_cast<int64_t>(table.ValueCount()) ==
             static_cast<int64_t>(table.RefCount()) * table.ResCount());
  FUZZ_CHECK(table.ImageSize() >= 28);
}

// Runs the lookups and edits over a table read from outside.
inline void Exercise(TResultRadiusCorrection& table, const uint8_t* data, std::size_t size) {
  double keys[4] = {0.12, 0.0015, 1e300, -0.0};
  if (size >= sizeof keys) std::memcpy(keys, data + size - sizeof keys, sizeof keys);
  for (int i = 0; i < 4; ++i) table.GetCorrectionFactor(keys[i], keys[(i + 1) % 4]);
  table.IndexOfReference(keys[0]);
  table.Value(table.RefCount() - 1, table.ResCount() - 1);
  if (table.RefCount() < 64 && table.ResCount() < 64) {
    table.InsertReference(table.RefCount());
    table.InsertResolution(table.ResCount());
    CheckTable(table);
    table.SortReferences();
    table.SortResolutions();
    table.DeleteResolution(0);
    table.DeleteReference(table.RefCount() - 1);
    CheckTable(table);
  }
}

}  // namespace fuzz
