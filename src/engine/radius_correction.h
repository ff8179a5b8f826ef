#pragma once
// The radius correction table: rows of reference radii, columns of resolutions (the
// lateral pixel pitch), and in each cell the radius measured for that reference at
// that resolution. It turns a measured radius into a factor that maps it onto the
// reference radius, interpolated over the measured radii of the (interpolated) column.
//
// One table exists per process. It is stored in a file of fixed-width binary fields
// and handed to and taken from the host as a memory image of the same layout
// (radius_table_image.h); both come from outside and are validated completely before
// anything is allocated or changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/radius_table_image.h"

// Results of TResultRadiusCorrection::Load.
namespace RadiusLoad {
inline constexpr int Ok = 0;
inline constexpr int CannotOpen = -1;
inline constexpr int ShortRead = -2;     // also: counts that need more bytes than the file has
inline constexpr int WrongHeader = -3;
inline constexpr int BadCount = -4;      // negative, or a table too large for an image
inline constexpr int OutOfMemory = -5;
}  // namespace RadiusLoad

// Results of TResultRadiusCorrection::Save.
namespace RadiusSave {
inline constexpr int Ok = 0;
inline constexpr int CannotCreate = -1;
inline constexpr int ShortWrite = -2;
inline constexpr int NotInitialised = -3;
inline constexpr int OutOfMemory = -5;
}  // namespace RadiusSave

class TResultRadiusCorrection {
 public:
  TResultRadiusCorrection() = default;
  TResultRadiusCorrection(const TResultRadiusCorrection&) = delete;
  TResultRadiusCorrection& operator=(const TResultRadiusCorrection&) = delete;
  virtual ~TResultRadiusCorrection() = default;

  // Empties the table (the first header byte cleared) and marks it initialised; the
  // saved image stays.
  void Reset();
  // Resets, then reads the file; a table read keeps the order it was stored in. On
  // failure the table is left as after Reset. Runs on an uninitialised table too.
  int Load(const std::string& path);
  // Sorts both axes, then replaces the file with the table's image.
  int Save(const std::string& path);

  // Append a reference (a row) or a resolution (a column) with preset values; the
  // only supported index is the current count. False when not initialised, for any
  // other index, or when memory runs out (the table then stays as it was).
  bool InsertReference(int32_t index);
  bool InsertResolution(int32_t index);
  // Remove an axis value with its row or column; false for an index outside.
  bool DeleteReference(int32_t index);
  bool DeleteResolution(int32_t index);
  // Exchange sorts into ascending order; rows (columns) move with their axis values.
  void SortReferences();
  void SortResolutions();

  // Factor f such that radius x f is the reference radius for `radius` measured at
  // `resolution`; 1.0 where the table cannot tell.
  double GetCorrectionFactor(double radius, double resolution) const;

  // Writes the table's image; false when it does not fit (nothing written) or when an
  // axis is empty (only the first 28 bytes written).
  bool CopyToBuffer(uint8_t* buffer, int32_t size) const;
  // Replaces the table from a host's image; with `keep`, the table as it stood
  // becomes the saved image. A refused image (false) changes nothing.
  bool CopyFromBuffer(const uint8_t* image, int32_t size, bool keep);
  // Replaces the table from the saved image, when there is one, and releases it.
  void RestoreSaved();

  bool IsInitialised() const { return initialised_; }
  int32_t RefCount() const { return static_cast<int32_t>(table_.RefRadii.size()); }
  int32_t ResCount() const { return static_cast<int32_t>(table_.Resolutions.size()); }
  int32_t ValueCount() const { return static_cast<int32_t>(table_.Values.size()); }
  int32_t SavedSize() const { return static_cast<int32_t>(saved_.size()); }
  // Byte size of the table's image; at most INT32_MAX by construction.
  int64_t ImageSize() const { return RadiusImage::Size(RefCount(), ResCount()); }
  const char* Header() const { return header_; }

  // The stored values; nullopt for an index outside.
  std::optional<double> Reference(int32_t index) const;
  std::optional<double> Resolution(int32_t index) const;
  std::optional<double> Value(int32_t ref, int32_t res) const;
  // The first index holding exactly `value`; -1 when none.
  int32_t IndexOfReference(double value) const;
  int32_t IndexOfResolution(double value) const;
  // Store one value; false for an index outside.
  bool SetReference(int32_t index, double value);
  bool SetResolution(int32_t index, double value);
  bool SetValue(int32_t ref, int32_t res, double value);

 private:
  int LoadFile(const std::string& path);
  std::vector<double> WorkingColumn(double resolution) const;
  std::vector<uint8_t> Image() const;
  std::size_t Cell(std::size_t ref, std::size_t res) const { return ref * table_.Resolutions.size() + res; }

  char header_[RadiusImage::HeaderSize] = {};
  TRadiusTableData table_;  // Values holds RefCount x ResCount entries
  std::vector<uint8_t> saved_;
  bool initialised_ = false;
};

// The process-wide table and the name of the file it was last loaded from or saved to.
TResultRadiusCorrection& RadiusCorrTable();
std::string& RadiusCorrTableFilename();
