/*
 * Builds the registry of typed arrays from static table rows and hands out the arrays by line ID.
 * CreateLineRegistry has to run once before the lookups; until then the count is 0 and no ID is
 * found. The getters go through one helper that checks the ID and then the array, and the
 * per-cut-line functions build on it. Changing the number of cut lines or clearing a per-cut-line
 * line deletes sub-arrays, so references to them taken earlier no longer hold.
 */
#include "engine/line_registry.h"

#include <new>

#include "base/array_factory.h"
#include "engine/line_table.h"
#include "engine/registry_table.h"

TLineArrayElem::~TLineArrayElem() { delete Array; }

void CreateLineArray(int32_t typeID, bool perCutLine, TArrayBase** target) {
  if (target == nullptr) Fail(ErrorCode::NullPointer);
  // Overwriting a held array would leak it, as the target is a plain owning pointer.
  if (*target != nullptr) Fail(ErrorCode::InvalidArgument);
  if (typeID < ArrayTypeId::First || typeID > ArrayTypeId::Last) Fail(ErrorCode::UnknownTypeId);
  if (!perCutLine) {
    *target = NewArrayOfType(typeID).release();
    return;
  }
  *target = new (std::nothrow) TpArrayBaseAr();
  if (*target == nullptr) Fail(ErrorCode::OutOfMemory);
}

namespace {

// Line IDs lie in 0..119.
constexpr int32_t kMaxLineRows = 120;

TLineArrayElem& LineElement(int32_t id) {
  TLineRegistry& registry = LineRegistry();
  if (id < 0 || id >= registry.Count) Fail(ErrorCode::IndexOutside);
  return registry.Items[id];
}

TLineArrayElem& LineWithArray(int32_t id) {
  TLineArrayElem& line = LineElement(id);
  // IDs missing from the table still have an element, only without array: rows for IDs 0 and 3
  // give four elements, with 1 and 2 absent.
  if (line.Array == nullptr) Fail(ErrorCode::IndexOutOfRange);
  return line;
}

// Drops the entries from `kept` on without touching the ones before. The entries
// from `kept` on are empty or hold old sub-arrays that the block still owns, so
// shortening the count is enough; an array with no entry left releases its block.
void KeepFirstSubArrays(TpArrayBaseAr& subArrays, int32_t kept) {
  if (kept == 0) {
    subArrays.Clear();
  } else {
    subArrays.Count = kept;
  }
}

}  // namespace

void BuildLineRegistry(TLineRegistry& registry, const TLineTableRow* table) {
  // Items is set before the elements are filled in, so a build that failed midway also counts as
  // built.
  if (registry.Items != nullptr) Fail(ErrorCode::RegistryBuiltTwice);
  const int32_t count = RegistryCountOf(table, &TLineTableRow::ArrayTypeId, kMaxLineRows);
  registry.Items.reset(new (std::nothrow) TLineArrayElem[count]);
  if (registry.Items == nullptr) Fail(ErrorCode::OutOfMemory);
  registry.Count = count;
  for (const TLineTableRow* row = table; row->ArrayTypeId != 0; ++row) {
    TLineArrayElem& line = registry.Items[row->Id];
    if (line.Array != nullptr) Fail(ErrorCode::IndexOutOfRange);
    line.ArrayTypeID = row->ArrayTypeId;
    line.IsArray = row->PerCutLine;
    line.Kind = row->Kind;
    line.Name = row->Name;
    // Created last: if it throws, the element has a name but no array, and LineExists stays false
    // for it.
    CreateLineArray(row->ArrayTypeId, row->PerCutLine, &line.Array);
  }
}

void CreateLineRegistry() { BuildLineRegistry(LineRegistry(), LineTable); }

TArrayBase& GetLineArray(int32_t id, int32_t cutLine) {
  TLineArrayElem& line = LineWithArray(id);
  if (!line.IsArray) return *line.Array;
  TArrayBase* subArray = static_cast<TpArrayBaseAr*>(line.Array)->Get(cutLine);
  if (subArray == nullptr) Fail(ErrorCode::IndexOutOfRange);
  return *subArray;
}

TpArrayBaseAr& GetLineArrayOfArrays(int32_t id) {
  TLineArrayElem& line = LineWithArray(id);
  if (!line.IsArray) Fail(ErrorCode::WrongType);
  return *static_cast<TpArrayBaseAr*>(line.Array);
}

void SetLineSubArrayCount(int32_t id, int32_t n) {
  if (n < 0) Fail(ErrorCode::InvalidArgument);
  TpArrayBaseAr& subArrays = GetLineArrayOfArrays(id);
  const int32_t typeID = LineElement(id).ArrayTypeID;
  subArrays.SetSize(n);
  for (int32_t i = 0; i < n; ++i) {
    TArrayBase* made = nullptr;
    try {
      CreateLineArray(typeID, false, &made);
    } catch (...) {
      // Failing at i = 2 of 5 keeps entries 0 and 1; failing at i = 0 empties the line.
      KeepFirstSubArrays(subArrays, i);
      throw;
    }
    // Ownership passes to the array of sub-arrays here; until then it rests with the raw pointer.
    subArrays.Set(i, std::unique_ptr<TArrayBase>(made));
  }
}

int32_t GetLineArrayTypeID(int32_t id) { return LineWithArray(id).ArrayTypeID; }
bool GetLineIsArray(int32_t id) { return LineWithArray(id).IsArray; }
std::string GetLineName(int32_t id) { return LineWithArray(id).Name; }

bool LineExists(int32_t id) {
  const TLineRegistry& registry = LineRegistry();
  return id >= 0 && id < registry.Count && registry.Items[id].Array != nullptr;
}

int32_t FindLineByName(const std::string& name) {
  if (name.empty()) Fail(ErrorCode::InvalidArgument);
  const TLineRegistry& registry = LineRegistry();
  for (int32_t id = 0; id < registry.Count; ++id) {
    if (registry.Items[id].Array != nullptr && name == registry.Items[id].Name) return id;
  }
  return -1;
}

namespace {
constexpr int32_t kUsedPeakIdCount = 5;
}  // namespace

void ClearLine(int32_t id) {
  TLineArrayElem& line = LineWithArray(id);
  // Clear empties the array object but does not delete it, so the line goes on existing.
  if (id != VRK_LID_Lev_YSlopeHistUsedPeakIDs) return line.Array->Clear();
  // The histogram analysis reads five peak slots; -1 marks a slot without a peak.
  TIntAr& usedPeaks = GetLineAs<TIntAr>(id, 0);
  // A freshly built line is empty, so it gets its five elements here at the first clear.
  if (usedPeaks.Count != kUsedPeakIdCount) usedPeaks.SetSize(kUsedPeakIdCount);
  usedPeaks.FillAll(-1);
}
