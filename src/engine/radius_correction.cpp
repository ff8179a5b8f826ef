/*
 * Holds a table of measured radii between two axes and turns a measured radius into a correction
 * factor. A query first blends two columns into one at the asked resolution, then looks the radius
 * up along that column and blends the two references around it. Values is stored row by row, so
 * inserts, deletes and sorts have to change the cells together with the axis. Load or Reset comes
 * first: until then edits, sorts and copies are refused and the factor is 1.0. Lookups expect
 * ascending axes, so whoever stores axis values must sort afterwards.
 */
#include "engine/radius_correction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "engine/radius_table_file.h"

namespace {

// Preset values of an appended row or column.
constexpr double FirstReference = 20.0;      // also every value of the first row
constexpr double FirstResolution = 0.001;
constexpr double FirstColumnValue = 0.02;
constexpr double ReferenceStep = 0.01;       // each new row: the last row + this
constexpr double ResolutionFactor = 2.0;     // each new resolution: the last x this
constexpr double ColumnStep = 0.01;          // each new column: the last column + this

// The index is tested while still signed, because a negative one cast to size_t would become a
// huge subscript.
std::optional<double> At(const std::vector<double>& values, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(values.size())) return std::nullopt;
  return values[static_cast<std::size_t>(index)];
}

// Compares for exact equality without a tolerance: a stored 0.1 + 0.2 is not found by 0.3, and NaN
// is never found. Of equal values the first counts.
int32_t IndexOf(const std::vector<double>& values, double value) {
  const auto found = std::find(values.begin(), values.end(), value);
  return found == values.end() ? -1 : static_cast<int32_t>(found - values.begin());
}

// Exchange sort: every pair found out of order is swapped at once, the lines of the
// table with it (`swapLines(i, j)`).
template <class SwapLines>
void ExchangeSort(std::vector<double>& axis, SwapLines swapLines) {
  // Written as i + 1 < size because size - 1 would wrap around for an empty axis. The axis 3, 1, 2
  // becomes 1, 3, 2 in the first pass and 1, 2, 3 in the second.
  for (std::size_t i = 0; i + 1 < axis.size(); ++i) {
    for (std::size_t j = i + 1; j < axis.size(); ++j) {
      if (axis[i] > axis[j]) {
        std::swap(axis[i], axis[j]);
        swapLines(i, j);
      }
    }
  }
}

// Where a key stands in an axis: the first scan runs down from the last value to one
// equal to (exact) or below (lower) the key, the second up from the first value to one
// equal to (exact, replacing the first) or above (upper) it. -1 for none.
struct TBracket {
  int64_t Exact = -1;
  int64_t Lower = -1;
  int64_t Upper = -1;
};

// In the axis 1, 2, 4 the key 3 gives Lower 1 and Upper 2, and the key 5 gives Lower 2 and no
// Upper. If both are set, the value at Upper is greater than the one at Lower even in an axis that
// does not ascend, so callers can divide by their difference. Callers must test Exact first, since
// one scan can find it after the other has set a neighbour.
TBracket FindBracket(const std::vector<double>& axis, double key) {
  TBracket bracket;
  const auto count = static_cast<int64_t>(axis.size());
  for (int64_t i = count - 1; i >= 0; --i) {
    if (axis[i] == key) { bracket.Exact = i; break; }
    if (axis[i] < key) { bracket.Lower = i; break; }
  }
  for (int64_t i = 0; i < count; ++i) {
    if (axis[i] == key) { bracket.Exact = i; break; }
    if (axis[i] > key) { bracket.Upper = i; break; }
  }
  return bracket;
}

// A measured radius of zero would make the factor infinite or NaN, so it counts as no correction.
double RatioOrOne(double reference, double measured) {
  return measured == 0 ? 1.0 : reference / measured;
}

}  // namespace

// Needs no earlier state, which is why Load can start with it. It is the one place that sets
// initialised_, and nothing sets it back.
void TResultRadiusCorrection::Reset() {
  header_[0] = '\0';
  table_ = TRadiusTableData{};
  initialised_ = true;
}

int TResultRadiusCorrection::Load(const std::string& path) {
  Reset();
  const int result = LoadFile(path);
  // LoadFile may already have copied a foreign header into header_ when it fails, so the table is
  // emptied a second time.
  if (result != RadiusLoad::Ok) Reset();
  return result;
}

// The counts are checked against the file's length before anything is allocated, so
// a hostile file cannot make the reader allocate more than the file holds.
int TResultRadiusCorrection::LoadFile(const std::string& path) {
  TRadiusFileReader file(path);
  if (!file.IsOpen()) return RadiusLoad::CannotOpen;
  uint8_t prefix[RadiusImage::PrefixSize];
  // The header is read and compared before the counts, so a foreign file of 20 to 27 bytes is
  // reported as WrongHeader and not as ShortRead.
  if (!file.Read(prefix, RadiusImage::HeaderSize)) return RadiusLoad::ShortRead;
  std::memcpy(header_, prefix, RadiusImage::HeaderSize);
  if (!RadiusImage::HeaderTextMatches(header_)) return RadiusLoad::WrongHeader;
  if (!file.Read(prefix + RadiusImage::HeaderSize, RadiusImage::PrefixSize - RadiusImage::HeaderSize))
    return RadiusLoad::ShortRead;
  const RadiusImage::TCounts counts = RadiusImage::ReadCounts(prefix);
  const int64_t size = RadiusImage::Size(counts.Ref, counts.Res);
  if (size < 0) return RadiusLoad::BadCount;
  // Only a file that is too short is refused; bytes after the image are ignored.
  if (size > file.Size()) return RadiusLoad::ShortRead;
  try {
    std::vector<uint8_t> image(static_cast<std::size_t>(size));
    // ReadTable finds the doubles by their offset in a whole image, so the prefix already read is
    // put back in front of them.
    std::memcpy(image.data(), prefix, RadiusImage::PrefixSize);
    if (!file.Read(image.data() + RadiusImage::PrefixSize, image.size() - RadiusImage::PrefixSize))
      return RadiusLoad::ShortRead;
    table_ = RadiusImage::ReadTable(image.data(), counts);
  } catch (const std::bad_alloc&) {
    return RadiusLoad::OutOfMemory;
  }
  return RadiusLoad::Ok;
}

int TResultRadiusCorrection::Save(const std::string& path) {
  if (!initialised_) return RadiusSave::NotInitialised;
  // Both sorts change the table itself and stay in effect even if the write fails afterwards.
  SortReferences();
  SortResolutions();
  std::vector<uint8_t> image;
  try {
    image = Image();
  } catch (const std::bad_alloc&) {
    return RadiusSave::OutOfMemory;
  }
  // After a Reset the header field is an empty text, and LoadFile would refuse a file written with
  // it. The text and its NUL overwrite the first 13 bytes of the image; the other 7 keep what
  // header_ holds.
  std::memcpy(image.data(), RadiusImage::HeaderText, RadiusImage::HeaderTextSize);
  const TFileWriteResult written = ReplaceFile(path, image.data(), image.size());
  if (written == TFileWriteResult::CannotCreate) return RadiusSave::CannotCreate;
  std::memcpy(header_, RadiusImage::HeaderText, RadiusImage::HeaderTextSize);
  return written == TFileWriteResult::Written ? RadiusSave::Ok : RadiusSave::ShortWrite;
}

// Inserts build the enlarged table aside and take it over only when complete.
bool TResultRadiusCorrection::InsertReference(int32_t index) {
  // An uninitialised table is refused, and so is any position but the end; a caller wanting
  // another place overwrites the preset axis value and sorts.
  if (!initialised_ || index != RefCount()) return false;
  try {
    TRadiusTableData grown = table_;
    const bool first = grown.RefRadii.empty();
    grown.RefRadii.push_back(first ? FirstReference : grown.RefRadii.back() + ReferenceStep);
    const std::size_t columns = grown.Resolutions.size();
    // Offset of the first cell of the old last row: 3 rows of 2 columns hold 6 cells, so it is 4.
    // In an empty table there is no row to step back over, and subtracting would wrap below zero.
    // The offset stays fixed while cells are appended, so each new cell builds on the old row and
    // not on the new one. Without columns only the axis grows.
    const std::size_t lastRow = grown.Values.size() - (first ? 0 : columns);
    for (std::size_t col = 0; col < columns; ++col)
      grown.Values.push_back(first ? FirstReference : grown.Values[lastRow + col] + ReferenceStep);
    table_ = std::move(grown);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TResultRadiusCorrection::InsertResolution(int32_t index) {
  if (!initialised_ || index != ResCount()) return false;
  try {
    TRadiusTableData grown;
    const bool first = table_.Resolutions.empty();
    grown.RefRadii = table_.RefRadii;
    grown.Resolutions = table_.Resolutions;
    // Starting from an empty axis, repeated calls give 0.001, 0.002, 0.004 and so on.
    grown.Resolutions.push_back(first ? FirstResolution : grown.Resolutions.back() * ResolutionFactor);
    const std::size_t columns = table_.Resolutions.size();
    grown.Values.reserve(table_.RefRadii.size() * (columns + 1));
    for (std::size_t row = 0; row < table_.RefRadii.size(); ++row) {
      // Cell still counts with the old number of columns here, because table_ is replaced only
      // after the loop.
      const auto begin = table_.Values.begin() + static_cast<std::ptrdiff_t>(Cell(row, 0));
      grown.Values.insert(grown.Values.end(), begin, begin + static_cast<std::ptrdiff_t>(columns));
      // The last value in grown is the old last cell of this same row, just copied. With no old
      // column it would belong to the row before, or not exist at all, hence the preset.
      grown.Values.push_back(first ? FirstColumnValue : grown.Values.back() + ColumnStep);
    }
    table_ = std::move(grown);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TResultRadiusCorrection::DeleteReference(int32_t index) {
  if (!initialised_ || index < 0 || index >= RefCount()) return false;
  const auto row = static_cast<std::size_t>(index);
  table_.RefRadii.erase(table_.RefRadii.begin() + index);
  // Cell depends on the number of columns alone, so the offset is still right although the axis
  // value has already been removed.
  const auto first = table_.Values.begin() + static_cast<std::ptrdiff_t>(Cell(row, 0));
  table_.Values.erase(first, first + static_cast<std::ptrdiff_t>(table_.Resolutions.size()));
  return true;
}

bool TResultRadiusCorrection::DeleteResolution(int32_t index) {
  if (!initialised_ || index < 0 || index >= ResCount()) return false;
  const std::size_t columns = table_.Resolutions.size();
  std::size_t kept = 0;
  // Closes the gaps in place; kept never runs ahead of cell, so no value is overwritten before it
  // is read. With 3 columns and index 1, cells 0, 2, 3 and 5 of two rows move to places 0 to 3.
  for (std::size_t cell = 0; cell < table_.Values.size(); ++cell) {
    if (cell % columns != static_cast<std::size_t>(index)) table_.Values[kept++] = table_.Values[cell];
  }
  table_.Values.resize(kept);
  table_.Resolutions.erase(table_.Resolutions.begin() + index);
  return true;
}

void TResultRadiusCorrection::SortReferences() {
  if (!initialised_) return;
  const std::size_t columns = table_.Resolutions.size();
  ExchangeSort(table_.RefRadii, [&](std::size_t i, std::size_t j) {
    // References without any resolution have no cells, so only the axis values are exchanged.
    if (table_.Values.empty()) return;
    const auto rowI = table_.Values.begin() + static_cast<std::ptrdiff_t>(Cell(i, 0));
    const auto rowJ = table_.Values.begin() + static_cast<std::ptrdiff_t>(Cell(j, 0));
    std::swap_ranges(rowI, rowI + static_cast<std::ptrdiff_t>(columns), rowJ);
  });
}

void TResultRadiusCorrection::SortResolutions() {
  if (!initialised_) return;
  // The two cells of a row are swapped one pair at a time because a column is not contiguous in
  // Values.
  ExchangeSort(table_.Resolutions, [&](std::size_t i, std::size_t j) {
    for (std::size_t row = 0; row < table_.RefRadii.size() && !table_.Values.empty(); ++row)
      std::swap(table_.Values[Cell(row, i)], table_.Values[Cell(row, j)]);
  });
}

// The measured radii of every reference at `resolution`: an exact column, the nearest
// column when the resolution lies outside the axis, or the linear interpolation of the
// two columns around it. The preset 10, 20, 30, ... stays only when no resolution
// compares with the key (all of them NaN).
std::vector<double> TResultRadiusCorrection::WorkingColumn(double resolution) const {
  // The bracket is the same for every row, so it is looked up once and only the cells differ.
  const TBracket col = FindBracket(table_.Resolutions, resolution);
  std::vector<double> column(table_.RefRadii.size());
  for (std::size_t row = 0; row < column.size(); ++row) {
    const auto value = [&](int64_t c) { return table_.Values[Cell(row, static_cast<std::size_t>(c))]; };
    if (col.Exact >= 0) {
      column[row] = value(col.Exact);
    } else if (col.Lower >= 0 && col.Upper < 0) {
      column[row] = value(col.Lower);
    } else if (col.Lower < 0 && col.Upper >= 0) {
      column[row] = value(col.Upper);
    } else if (col.Lower >= 0 && col.Upper >= 0) {
      // Share of the upper column, strictly between 0 and 1 for ordinary values. With columns at
      // 0.001 and 0.002, a resolution of 0.0015 gives about 0.5, and cells 10 and 12 blend to
      // about 11.
      const double u = (resolution - table_.Resolutions[col.Lower]) /
                       (table_.Resolutions[col.Upper] - table_.Resolutions[col.Lower]);
      column[row] = u * value(col.Upper) + (1 - u) * value(col.Lower);
    } else {
      column[row] = 10.0 * static_cast<double>(row + 1);
    }
  }
  return column;
}

double TResultRadiusCorrection::GetCorrectionFactor(double radius, double resolution) const {
  // Written as !(radius > 0) so that NaN is turned away together with zero and negative radii;
  // past this line the division by radius is defined.
  if (!initialised_ || table_.Values.empty() || !(radius > 0)) return 1.0;
  if (!std::isfinite(radius) || !std::isfinite(resolution)) return 1.0;
  std::vector<double> measured;
  try {
    measured = WorkingColumn(resolution);
  } catch (const std::bad_alloc&) {
    return 1.0;
  }
  const std::vector<double>& refs = table_.RefRadii;
  // The column of measured radii now serves as the axis, and the row found in it leads to the
  // reference radius.
  const TBracket row = FindBracket(measured, radius);
  if (row.Exact >= 0) return RatioOrOne(refs[row.Exact], measured[row.Exact]);
  // Beyond either end of the measured radii the factor of the nearest row is used as it is;
  // nothing is extrapolated.
  if (row.Lower >= 0 && row.Upper < 0) return RatioOrOne(refs[row.Lower], measured[row.Lower]);
  if (row.Lower < 0 && row.Upper >= 0) return RatioOrOne(refs[row.Upper], measured[row.Upper]);
  // The cases above leave either both neighbours or neither, so testing one is enough.
  if (row.Lower < 0) return 1.0;
  // With references 10 and 20 measured as 12 and 24, a radius of 18 gives t = 0.5 and a reference
  // of 15. The factor is 15 / 18, about 0.833, because the caller multiplies it by the radius
  // again.
  const double t = (radius - measured[row.Lower]) / (measured[row.Upper] - measured[row.Lower]);
  return ((1 - t) * refs[row.Lower] + t * refs[row.Upper]) / radius;
}

// Copies header_ as it stands, and lets std::bad_alloc through to the caller. ImageSize() must not
// be -1 here, so an insert may not grow the table past the int32 limit; InsertInto checks this
// beforehand.
std::vector<uint8_t> TResultRadiusCorrection::Image() const {
  std::vector<uint8_t> image(static_cast<std::size_t>(ImageSize()));
  RadiusImage::WritePrefix(header_, {RefCount(), ResCount()}, image.data());
  RadiusImage::WriteTable(table_, image.data());
  return image;
}

bool TResultRadiusCorrection::CopyToBuffer(uint8_t* buffer, int32_t size) const {
  if (!initialised_ || buffer == nullptr || size < ImageSize()) return false;
  // Written before the test for empty axes, so the counts reach the host even when the result is
  // false.
  RadiusImage::WritePrefix(header_, {RefCount(), ResCount()}, buffer);
  if (RefCount() <= 0 || ResCount() <= 0) return false;
  RadiusImage::WriteTable(table_, buffer);
  return true;
}

// The whole image is checked, and the new table and the saved image are built aside,
// before the table changes: a refused image or a lack of memory changes nothing.
bool TResultRadiusCorrection::CopyFromBuffer(const uint8_t* image, int32_t size, bool keep) {
  // The prefix size is cast to a signed type so that a negative size compares as too small and not
  // as a huge unsigned number.
  if (!initialised_ || image == nullptr || size < static_cast<int32_t>(RadiusImage::PrefixSize)) return false;
  const RadiusImage::TCounts counts = RadiusImage::ReadCounts(image);
  // Stricter than a file load, which accepts a table with an empty axis.
  if (counts.Ref <= 0 || counts.Res <= 0) return false;
  const int64_t needed = RadiusImage::Size(counts.Ref, counts.Res);
  if (needed < 0 || size < needed) return false;
  try {
    TRadiusTableData table = RadiusImage::ReadTable(image, counts);
    // Must run before header_ is overwritten, since Image() writes the old header. Without keep,
    // or with no cells to save, the result is empty and an earlier saved image is dropped below.
    std::vector<uint8_t> saved = keep && !table_.Values.empty() ? Image() : std::vector<uint8_t>{};
    std::memcpy(header_, image, RadiusImage::HeaderSize);
    table_ = std::move(table);
    saved_ = std::move(saved);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TResultRadiusCorrection::RestoreSaved() {
  if (!initialised_ || saved_.empty()) return;
  // Taken out of the member because CopyFromBuffer assigns saved_ itself. Passing false keeps the
  // table being replaced from becoming the next saved image, so one save can be restored once.
  const std::vector<uint8_t> saved = std::move(saved_);
  saved_.clear();
  CopyFromBuffer(saved.data(), static_cast<int32_t>(saved.size()), false);
}

std::optional<double> TResultRadiusCorrection::Reference(int32_t index) const { return At(table_.RefRadii, index); }
std::optional<double> TResultRadiusCorrection::Resolution(int32_t index) const { return At(table_.Resolutions, index); }

std::optional<double> TResultRadiusCorrection::Value(int32_t ref, int32_t res) const {
  // Both indices need their own test: with 3 columns, row 0 and column 3 would give cell 3, which
  // belongs to row 1.
  if (ref < 0 || ref >= RefCount() || res < 0 || res >= ResCount()) return std::nullopt;
  return At(table_.Values, static_cast<int64_t>(Cell(ref, res)));
}

int32_t TResultRadiusCorrection::IndexOfReference(double value) const { return IndexOf(table_.RefRadii, value); }
int32_t TResultRadiusCorrection::IndexOfResolution(double value) const { return IndexOf(table_.Resolutions, value); }

// Leaves the order of the axis alone, so the caller has to sort. An uninitialised table is empty
// and therefore fails the index test.
bool TResultRadiusCorrection::SetReference(int32_t index, double value) {
  if (!At(table_.RefRadii, index)) return false;
  table_.RefRadii[index] = value;
  return true;
}

bool TResultRadiusCorrection::SetResolution(int32_t index, double value) {
  if (!At(table_.Resolutions, index)) return false;
  table_.Resolutions[index] = value;
  return true;
}

bool TResultRadiusCorrection::SetValue(int32_t ref, int32_t res, double value) {
  if (!Value(ref, res)) return false;
  table_.Values[Cell(ref, res)] = value;
  return true;
}
