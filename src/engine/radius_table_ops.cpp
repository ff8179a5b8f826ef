/*
 * Puts error codes, argument checks and module state around the one table of the process. The
 * global functions work on the table directly and turn its false or negative results into calls of
 * Fail. The functions in CE wrap them: edits run in an operation frame after the dependent results
 * were invalidated, while most queries only check that the module is ready. Both axes share one
 * insert and one delete routine, which reach the table through the member pointers of a TAxis.
 */
#include "engine/radius_table_ops.h"

#include <cmath>
#include <utility>

#include "base/error.h"
#include "base/error_codes.h"
#include "engine/module.h"
#include "engine/radius_correction.h"

namespace {

struct TCodeMapping {
  int result;
  int32_t code;
};

// The TErr code of a file operation's failure result.
template <std::size_t N>
[[noreturn]] void FailWithMapped(int result, const TCodeMapping (&mapping)[N], int32_t otherwise) {
  // The first entry with this result decides; a result not listed gets the code in otherwise.
  for (const TCodeMapping& entry : mapping) {
    if (entry.result == result) Fail(entry.code);
  }
  Fail(otherwise);
}

// ShortRead and BadCount are left out on purpose of the call below, which reports both as
// RadiusFileRead.
constexpr TCodeMapping LoadFailures[] = {
    {RadiusLoad::CannotOpen, ErrorCode::RadiusFileOpen},
    {RadiusLoad::WrongHeader, ErrorCode::RadiusFileHeader},
    {RadiusLoad::OutOfMemory, ErrorCode::OutOfMemory},
};
// Covers each failure Save can return, so the fallback to Internal is reached only if a new result
// is added without an entry.
constexpr TCodeMapping SaveFailures[] = {
    {RadiusSave::CannotCreate, ErrorCode::RadiusFileCreate},
    {RadiusSave::ShortWrite, ErrorCode::RadiusFileWrite},
    {RadiusSave::NotInitialised, ErrorCode::NotInitialised},
    {RadiusSave::OutOfMemory, ErrorCode::OutOfMemory},
};

// Gives the edits and queries below one common test, so a false from the table afterwards no
// longer has to be read as a missing initialisation.
TResultRadiusCorrection& InitialisedTable() {
  TResultRadiusCorrection& table = RadiusCorrTable();
  if (!table.IsInitialised()) Fail(ErrorCode::NotInitialised);
  return table;
}

// What differs between the reference axis (rows) and the resolution axis (columns).
struct TAxis {
  // Tells InsertInto which count grows by one when it computes the new image size.
  bool rows;
  int32_t (TResultRadiusCorrection::*count)() const;
  bool (TResultRadiusCorrection::*insert)(int32_t);
  bool (TResultRadiusCorrection::*set)(int32_t, double);
  void (TResultRadiusCorrection::*sort)();
  int32_t (TResultRadiusCorrection::*indexOf)(double) const;
  bool (TResultRadiusCorrection::*erase)(int32_t);
  std::optional<double> (TResultRadiusCorrection::*value)(int32_t) const;
};

// The initialisers follow the order of the TAxis fields. Several members share a signature, so
// swapping two of them, such as insert and erase, would still compile.
constexpr TAxis References{true,
                           &TResultRadiusCorrection::RefCount,
                           &TResultRadiusCorrection::InsertReference,
                           &TResultRadiusCorrection::SetReference,
                           &TResultRadiusCorrection::SortReferences,
                           &TResultRadiusCorrection::IndexOfReference,
                           &TResultRadiusCorrection::DeleteReference,
                           &TResultRadiusCorrection::Reference};
constexpr TAxis Resolutions{false,
                            &TResultRadiusCorrection::ResCount,
                            &TResultRadiusCorrection::InsertResolution,
                            &TResultRadiusCorrection::SetResolution,
                            &TResultRadiusCorrection::SortResolutions,
                            &TResultRadiusCorrection::IndexOfResolution,
                            &TResultRadiusCorrection::DeleteResolution,
                            &TResultRadiusCorrection::Resolution};

// Negative values count as unset; NaN and infinities are no radius or pitch at all.
void RequireStorableValue(double value) {
  // Zero passes, because it may be stored in a cell; InsertInto refuses it for an axis on its own.
  if (!std::isfinite(value) || value < 0) Fail(ErrorCode::UnusableValue);
}

int32_t InsertInto(const TAxis& axis, double value) {
  TResultRadiusCorrection& table = InitialisedTable();
  RequireStorableValue(value);
  // Refusing a value already present keeps the index returned at the end unambiguous, and keeps
  // two equal axis values from being added here.
  if (value == 0 || (table.*axis.indexOf)(value) >= 0) Fail(ErrorCode::RadiusTableValue);
  const int32_t index = (table.*axis.count)();
  // The size is computed for the table with one more row or column, in 64 bits, before anything is
  // changed.
  const int64_t grownSize = RadiusImage::Size(int64_t{table.RefCount()} + (axis.rows ? 1 : 0),
                                              int64_t{table.ResCount()} + (axis.rows ? 0 : 1));
  if (grownSize < 0) Fail(ErrorCode::UnusableValue);  // the image would outgrow an int32 size
  // The table is initialised and the index is its count, so lack of memory is the one reason left
  // for a false.
  if (!(table.*axis.insert)(index)) Fail(ErrorCode::OutOfMemory);
  (table.*axis.set)(index, value);
  (table.*axis.sort)();
  // Sorting may have moved the new entry, so its index is looked up again. Inserting 20 into the
  // references 10 and 30 appends row 2 with the preset 30.01, overwrites that with 20, sorts, and
  // returns 1. The cells of the new row move with it and keep their presets, the former last row
  // plus 0.01, until they are set.
  const int32_t at = (table.*axis.indexOf)(value);
  if (at < 0) Fail(ErrorCode::Internal);
  return at;
}

void DeleteFrom(const TAxis& axis, int32_t index) {
  // A false can only mean an index outside the axis, since InitialisedTable has already ruled out
  // the other cause.
  if (!(InitialisedTable().*axis.erase)(index)) Fail(ErrorCode::IndexOutOfRange);
}

double StoredValue(std::optional<double> value) {
  // A negative entry, which a loaded file or a host image can contain, is reported like an index
  // that does not exist.
  if (!value || *value < 0) Fail(ErrorCode::IndexOutOfRange);
  return *value;
}

}  // namespace

void InitRadiusCorrection() {
  // Clears the name with the table, so that an empty table is not listed under an old file name.
  RadiusCorrTableFilename().clear();
  RadiusCorrTable().Reset();
}

void LoadRadiusCorrTable(const std::string& path) {
  if (path.empty()) Fail(ErrorCode::RadiusFileNameEmpty);
  const int result = RadiusCorrTable().Load(path);
  if (result != RadiusLoad::Ok) FailWithMapped(result, LoadFailures, ErrorCode::RadiusFileRead);
  // Reached only after a successful load; a failed one empties the table but leaves the name as it
  // was.
  RadiusCorrTableFilename() = path;
}

void SaveRadiusCorrTable(const std::string& path) {
  if (path.empty()) Fail(ErrorCode::RadiusFileNameEmpty);
  const int result = RadiusCorrTable().Save(path);
  if (result != RadiusSave::Ok) FailWithMapped(result, SaveFailures, ErrorCode::Internal);
  RadiusCorrTableFilename() = path;
}

int32_t RadiusCorrTableInsertReference(double value) { return InsertInto(References, value); }
int32_t RadiusCorrTableInsertResolution(double value) { return InsertInto(Resolutions, value); }
void RadiusCorrTableDeleteReference(int32_t index) { DeleteFrom(References, index); }
void RadiusCorrTableDeleteResolution(int32_t index) { DeleteFrom(Resolutions, index); }

void SetRadiusCorrTableValue(int32_t ref, int32_t res, double value) {
  TResultRadiusCorrection& table = InitialisedTable();
  // Checked before the indices, so an unusable value is reported first even if the cell does not
  // exist either.
  RequireStorableValue(value);
  if (!table.SetValue(ref, res, value)) Fail(ErrorCode::IndexOutOfRange);
}

// A value that is not in the axis gives -1 and no error.
int32_t GetRadiusCorrTableReferenceID(double value) { return InitialisedTable().IndexOfReference(value); }
int32_t GetRadiusCorrTableResolutionID(double value) { return InitialisedTable().IndexOfResolution(value); }

double GetRadiusCorrTableReferenceValue(int32_t index) {
  return StoredValue((InitialisedTable().*References.value)(index));
}
double GetRadiusCorrTableResolutionValue(int32_t index) {
  return StoredValue((InitialisedTable().*Resolutions.value)(index));
}
double GetRadiusCorrTableValue(int32_t ref, int32_t res) { return StoredValue(InitialisedTable().Value(ref, res)); }

// Without a saved image this changes nothing and reports no error.
void ResetRadiusTable() { InitialisedTable().RestoreSaved(); }

namespace CE {
namespace {

// An edit inside the operation frame: the dependent results go first, so they are
// invalid even when the edit fails.
template <class Edit>
auto RunEdit(TInvalidateResults invalidate, Edit edit) {
  // Whatever the edit returns is passed on, and an edit without a result works as well, because
  // the return type is deduced.
  return RunOperationFrame([&] {
    invalidate();
    return edit();
  });
}

template <class Query>
auto RunReady(Query query) {
  // Queries change nothing that other results depend on, so they need neither the frame nor an
  // invalidation. The buffer functions below use this path too.
  CheckModuleReady();
  return query();
}

}  // namespace

void LoadRadiusCorrTable(const std::string& path, TInvalidateResults invalidate) {
  // The leading :: is needed throughout this namespace: an unqualified name would find the CE
  // function, and one with the same parameters would call itself without end.
  RunEdit(invalidate, [&] { ::LoadRadiusCorrTable(path); });
}

void DropRadiusCorrTable(TInvalidateResults invalidate) {
  RunEdit(invalidate, [] {
    // Goes to the table directly and not through InitialisedTable, since Reset also works on a
    // table that was never initialised.
    RadiusCorrTable().Reset();
    RadiusCorrTableFilename().clear();
  });
}

void SaveRadiusCorrTable(const std::string& path) {
  // Saving sorts both axes, so an index obtained earlier may stand for another row or column
  // afterwards.
  RunOperationFrame([&] { ::SaveRadiusCorrTable(path); });
}

std::string GetRadiusCorrTableFilename() {
  // Depends on the flag of the module and not on the table; the name may be empty when no file was
  // loaded or saved.
  if (!ModuleFlags().Initialised.load()) Fail(ErrorCode::NotInitialised);
  return RadiusCorrTableFilename();
}

int32_t RadiusCorrTableInsertReference(double value, TInvalidateResults invalidate) {
  return RunEdit(invalidate, [&] { return ::RadiusCorrTableInsertReference(value); });
}

int32_t RadiusCorrTableInsertResolution(double value, TInvalidateResults invalidate) {
  return RunEdit(invalidate, [&] { return ::RadiusCorrTableInsertResolution(value); });
}

void RadiusCorrTableDeleteReference(int32_t index, TInvalidateResults invalidate) {
  RunEdit(invalidate, [&] { ::RadiusCorrTableDeleteReference(index); });
}

void RadiusCorrTableDeleteResolution(int32_t index, TInvalidateResults invalidate) {
  RunEdit(invalidate, [&] { ::RadiusCorrTableDeleteResolution(index); });
}

void SetRadiusCorrTableValue(int32_t ref, int32_t res, double value, TInvalidateResults invalidate) {
  RunEdit(invalidate, [&] { ::SetRadiusCorrTableValue(ref, res, value); });
}

int32_t GetRadiusCorrTableReferenceID(double value) {
  return RunReady([&] { return ::GetRadiusCorrTableReferenceID(value); });
}
int32_t GetRadiusCorrTableResolutionID(double value) {
  return RunReady([&] { return ::GetRadiusCorrTableResolutionID(value); });
}
double GetRadiusCorrTableReferenceValue(int32_t index) {
  return RunReady([&] { return ::GetRadiusCorrTableReferenceValue(index); });
}
double GetRadiusCorrTableResolutionValue(int32_t index) {
  return RunReady([&] { return ::GetRadiusCorrTableResolutionValue(index); });
}
double GetRadiusCorrTableValue(int32_t ref, int32_t res) {
  return RunReady([&] { return ::GetRadiusCorrTableValue(ref, res); });
}

int32_t GetRadiusCorrTableReferenceCount() {
  return RunReady([] { return InitialisedTable().RefCount(); });
}
int32_t GetRadiusCorrTableResolutionCount() {
  return RunReady([] { return InitialisedTable().ResCount(); });
}
int32_t GetRadiusTableSize() {
  // The number of bytes CopyToBuffer asks for at least; it changes with every row or column added
  // or removed.
  return RunReady([] { return static_cast<int32_t>(InitialisedTable().ImageSize()); });
}

double GetCorrectedRadius(double radius, double resolution) {
  // Where the table gives no correction the factor is 1.0 and the radius comes back unchanged. An
  // uninitialised table is an error instead.
  return RunOperationFrame([&] { return radius * InitialisedTable().GetCorrectionFactor(radius, resolution); });
}

bool CopyToBuffer(uint8_t* buffer, int32_t size) {
  // A buffer that is null or too small gives false and no error code, unlike the edits above.
  return RunReady([&] { return InitialisedTable().CopyToBuffer(buffer, size); });
}

bool CopyFromBuffer(const uint8_t* image, int32_t size, bool keep) {
  // With keep set, a later ResetRadiusTable brings back the table as it stood before this call,
  // provided it had cells.
  return RunReady([&] { return InitialisedTable().CopyFromBuffer(image, size, keep); });
}

void ResetRadiusTable() {
  RunReady([] { ::ResetRadiusTable(); });
}

}  // namespace CE
