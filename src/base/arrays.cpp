/*
 * Implements growable arrays in two layers. TArrayBase holds the algorithms for sizing, inserting,
 * deleting and assigning, and calls virtual storage operations that TTypedArray implements for
 * plain elements and TpArrayBaseAr for owned arrays. Insert and Delete fill a temporary block
 * through AllocTemp and CopyToTemp, then TempToData makes it the data block. The storage
 * operations leave Count alone, so the algorithms must keep it in step with the block.
 */
#include "base/arrays.h"

#include <algorithm>
#include <cstring>

#include "base/element_block.h"
#include "base/error.h"
#include "base/error_codes.h"

// ---- TArrayBase ----

TArrayBase::~TArrayBase() { TArrayBase::FreeAll(); }

void TArrayBase::FreeAll() {
  ResetProperties();
  FreeData();
  Capacity = 0;
  FreeTemp();
  Count = 0;
}

// An empty hook for derived classes, called by FreeAll, Clear and Assign before the contents
// change.
void TArrayBase::ResetProperties() {}

void TArrayBase::AllocData(int n) {
  if (n <= 0) Fail(ErrorCode::UnusableValue);
}

void TArrayBase::AllocTemp(int n) {
  if (n <= 0) Fail(ErrorCode::UnusableValue);
  TempCount = n;
}

void TArrayBase::FreeData() {}

void TArrayBase::FreeTemp() { TempCount = 0; }

void TArrayBase::CopyToTemp(int, int, int) {}

void TArrayBase::TempToData() { TempCount = 0; }

void TArrayBase::CopyData(const TArrayBase&) {}

const char* TArrayBase::ClassName() const { return "TArrayBase"; }

int TArrayBase::CheckRange(int index, int n) const {
  if (index < 0 || index >= Count) Fail(ErrorCode::IndexOutside);
  // Compares Count - index with n instead of index + n with Count, since that sum could overflow
  // for a large n. With Count 10 and index 7, n may be 1 to 3.
  if (n <= 0 || Count - index < n) Fail(ErrorCode::UnusableValue);
  return Count - index;
}

void TArrayBase::CheckIndex(int index) const {
  if (!TArrayBase::IsIndexOk(index)) Fail(ErrorCode::IndexOutside);
}

int TArrayBase::CheckMinCount(int n, bool validOnly) const {
  if (HasMinCount(n, validOnly)) return Count;
  Fail(n > 1 ? ErrorCode::TooFewValues : ErrorCode::NoData);
}

bool TArrayBase::IsRangeOk(int index, int n) const {
  return index >= 0 && index < Count && n > 0 && Count - index >= n;
}

bool TArrayBase::IsIndexOk(int index) const { return index >= 0 && index < Count; }

// An empty array fails even for n = 0, because at least one element is required. The base ignores
// the validOnly flag.
bool TArrayBase::HasMinCount(int n, bool) const { return Count >= 1 && Count >= n; }

void TArrayBase::CheckElement(int index) const {
  // The unsigned comparison covers both ends at once: index -1 becomes 4294967295, which is above
  // any Count.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Count)) Fail(ErrorCode::IndexOutside);
}

void TArrayBase::CheckAllocCount(int n) {
  if (n <= 0 || n > kMaxArrayCount) Fail(ErrorCode::UnusableValue);
}

void TArrayBase::Clear() {
  ResetProperties();
  // With KeepMem the block and its Capacity stay, so a later SetSize can reuse them although Count
  // is 0.
  if (!KeepMem) {
    FreeData();
    Capacity = 0;
  }
  FreeTemp();
  Count = 0;
}

void TArrayBase::SetSize(int n) {
  // The cast turns a negative n into a huge number, so one test rejects both bad ends; 0 passes
  // and leaves the array empty.
  if (static_cast<uint32_t>(n) > static_cast<uint32_t>(kMaxArrayCount)) Fail(ErrorCode::UnusableValue);
  Clear();
  if (n > 0) {
    // Data is tested as well as Capacity because a failed AllocData leaves the old Capacity with
    // no block. With Capacity 100, size 60 reuses the block, while size 150 replaces it and raises
    // Capacity to 150.
    const bool reuse = KeepMem && Capacity >= n && Data != nullptr;
    if (KeepMem && !reuse) {
      FreeData();
      AllocData(n);
      Capacity = n;
    } else if (!KeepMem) {
      AllocData(n);
    }
  }
  Count = n;
}

// Insert and Delete clear KeepMem while they rebuild the block and set it again
// afterwards, also when they fail; a temporary block never outlives them.
void TArrayBase::Insert(int index, int n) {
  if (index == -1) index = Count;
  if (index < 0 || index > Count) Fail(ErrorCode::IndexOutside);
  // Subtracting from the maximum avoids an overflow in Count + n.
  if (n < 1 || n > kMaxArrayCount - Count) Fail(ErrorCode::UnusableValue);
  const bool keep = KeepMem;
  KeepMem = false;
  try {
    if (Count > 0) {
      AllocTemp(Count + n);
      CopyToTemp(0, 0, index);
      // Moves the tail up to leave a gap of n new elements. With Count 5, Insert(2, 3) keeps 0 and
      // 1 in place, moves 2 to 4 to places 5 to 7, and leaves 2 to 4 as new elements.
      CopyToTemp(index, index + n, Count - index);
      TempToData();
    } else {
      // An empty array may still hold a kept block, and AllocData of the element classes refuses
      // to run while Data is set.
      if (keep) FreeData();
      AllocData(n);
    }
  } catch (...) {
    FreeTemp();
    KeepMem = keep;
    throw;
  }
  Count += n;
  KeepMem = keep;
  // The rebuilt block has exactly Count elements, so any spare room of the earlier block is gone.
  if (keep) Capacity = Count;
}

void TArrayBase::Delete(int index, int n) {
  // With a bad index, n stays -1 and CheckRange reports the index.
  if (n == -1 && IsIndexOk(index)) n = Count - index;
  CheckRange(index, n);
  const bool keep = KeepMem;
  KeepMem = false;
  try {
    // Removing everything needs its own branch because AllocTemp rejects a size of 0.
    if (n == Count) {
      FreeData();
    } else {
      AllocTemp(Count - n);
      CopyToTemp(0, 0, index);
      // Closes the gap: with Count 8, Delete(2, 3) moves elements 5 to 7 to places 2 to 4 and
      // leaves 5 elements.
      CopyToTemp(index + n, index, Count - n - index);
      TempToData();
    }
  } catch (...) {
    FreeTemp();
    KeepMem = keep;
    throw;
  }
  Count -= n;
  KeepMem = keep;
  if (keep) Capacity = Count;
}

// Where the block is replaced, Count drops to 0 first: a failed allocation leaves
// an empty array, never a count without a block.
void TArrayBase::Assign(const TArrayBase* src) {
  if (src == nullptr) Fail(ErrorCode::NullPointer);
  if (std::strcmp(src->ClassName(), ClassName()) != 0) Fail(ErrorCode::WrongType);
  if (src == this) return;
  ResetProperties();
  FreeTemp();
  const int32_t n = src->Count;
  if (KeepMem) {
    if (Capacity < n || (Data == nullptr && n > 0)) {
      FreeData();
      Count = 0;
      Capacity = 0;
      if (n > 0) AllocData(n);
      Capacity = n;
    }
    // Count has to be set before CopyData, which copies Count elements.
    Count = n;
  } else if (Count != n) {
    FreeData();
    Count = 0;
    if (n >= 1) AllocData(n);
    Count = n;
  }
  if (Count != 0) CopyData(*src);
}

// ---- TTypedArray ----

template <class T>
TTypedArray<T>::~TTypedArray() {
  // Must run in this destructor: once the base destructor runs, virtual calls reach the base
  // versions of FreeData and FreeTemp, which release no blocks.
  TTypedArray::FreeAll();
}

template <class T>
void TTypedArray<T>::AllocData(int n) {
  CheckAllocCount(n);
  // Overwriting Data would lose the old block, so callers must call FreeData first.
  if (Data != nullptr) Fail(ErrorCode::Internal);
  Data = element_block::New<T>(n);
}

template <class T>
void TTypedArray<T>::AllocTemp(int n) {
  CheckAllocCount(n);
  TempCount = n;
  if (Temp != nullptr) Fail(ErrorCode::Internal);
  Temp = element_block::New<T>(n);
}

template <class T>
void TTypedArray<T>::FreeData() {
  element_block::Delete(GetData());
  Data = nullptr;
}

template <class T>
void TTypedArray<T>::FreeTemp() {
  element_block::Delete(static_cast<T*>(Temp));
  Temp = nullptr;
  TempCount = 0;
}

template <class T>
void TTypedArray<T>::CopyToTemp(int src, int dst, int n) {
  T* const data = GetData();
  T* const temp = static_cast<T*>(Temp);
  if (data == nullptr || temp == nullptr) Fail(ErrorCode::Internal);
  // The ranges are tested against the blocks themselves, not against Count, which Insert and
  // Delete update only after the move.
  if (!element_block::Holds(data, src, n) || !element_block::Holds(temp, dst, n)) Fail(ErrorCode::IndexOutside);
  std::copy_n(data + src, n, temp + dst);
}

template <class T>
void TTypedArray<T>::TempToData() {
  FreeData();
  // The temporary block changes owner without a copy; clearing Temp keeps FreeTemp from releasing
  // it a second time.
  Data = Temp;
  Temp = nullptr;
  TempCount = 0;
}

template <class T>
void TTypedArray<T>::CopyData(const TArrayBase& src) {
  const auto* source = dynamic_cast<const TTypedArray*>(&src);
  if (source == nullptr) Fail(ErrorCode::WrongType);
  if (source == this) return;
  if (!element_block::Holds(GetData(), 0, Count) || !element_block::Holds(source->GetData(), 0, Count)) {
    Fail(ErrorCode::Internal);
  }
  std::copy_n(source->GetData(), Count, GetData());
}

template <class T>
const char* TTypedArray<T>::ClassName() const {
  return kArrayClassOf<T>.name;
}

template <class T>
void TTypedArray<T>::Fill(int index, int n, T value) {
  // The range check also makes FillAll fail on an empty array, since index 0 is not below a Count
  // of 0.
  CheckRange(index, n);
  std::fill_n(GetData() + index, n, value);
}

template <class T>
void TTypedArray<T>::FillAll(T value) {
  Fill(0, Count, value);
}

// The header declares these instantiations extern, and the member bodies are defined only here, so
// a new element type needs a line in this list.
template class TTypedArray<bool>;
template class TTypedArray<int16_t>;
template class TTypedArray<int32_t>;
template class TTypedArray<int64_t>;
template class TTypedArray<float>;
template class TTypedArray<double>;
template class TTypedArray<TdPoint2D>;
template class TTypedArray<TdLine2D>;
template class TTypedArray<TCustomStats>;

// ---- TpArrayBaseAr ----

namespace {

// Destroys every element array of a block, then the block.
void DeleteOwningBlock(TArrayBase** block) {
  // Goes by the block's length instead of Count, so arrays beyond Count in a kept block are
  // destroyed too. Null entries are harmless to delete.
  const int64_t length = element_block::Length(block);
  for (int64_t i = 0; i < length; ++i) delete block[i];
  element_block::Delete(block);
}

}  // namespace

TpArrayBaseAr::~TpArrayBaseAr() { TpArrayBaseAr::FreeAll(); }

void TpArrayBaseAr::AllocData(int n) {
  CheckAllocCount(n);
  if (Data != nullptr) Fail(ErrorCode::Internal);
  Data = element_block::New<TArrayBase*>(n);
}

void TpArrayBaseAr::AllocTemp(int n) {
  CheckAllocCount(n);
  TempCount = n;
  if (Temp != nullptr) Fail(ErrorCode::Internal);
  Temp = element_block::New<TArrayBase*>(n);
}

void TpArrayBaseAr::FreeData() {
  DeleteOwningBlock(GetData());
  Data = nullptr;
}

void TpArrayBaseAr::FreeTemp() {
  DeleteOwningBlock(static_cast<TArrayBase**>(Temp));
  Temp = nullptr;
  TempCount = 0;
}

// Moves the pointers: the source entries become null, so each array keeps one owner.
void TpArrayBaseAr::CopyToTemp(int src, int dst, int n) {
  TArrayBase** const data = GetData();
  TArrayBase** const temp = static_cast<TArrayBase**>(Temp);
  if (data == nullptr || temp == nullptr) Fail(ErrorCode::Internal);
  if (!element_block::Holds(data, src, n) || !element_block::Holds(temp, dst, n)) Fail(ErrorCode::IndexOutside);
  for (int i = 0; i < n; ++i) {
    TArrayBase*& from = data[src + i];
    TArrayBase*& to = temp[dst + i];
    if (to != from) delete to;
    to = from;
    from = nullptr;
  }
}

void TpArrayBaseAr::TempToData() {
  // Arrays still in the old block are destroyed here. In a Delete these are the removed ones,
  // because CopyToTemp has set the moved entries to null.
  FreeData();
  Data = Temp;
  Temp = nullptr;
  TempCount = 0;
}

void TpArrayBaseAr::CopyData(const TArrayBase&) {}

const char* TpArrayBaseAr::ClassName() const { return "TpArrayBaseAr"; }

void TpArrayBaseAr::Assign(const TArrayBase*) {}

TArrayBase* TpArrayBaseAr::Get(int index) const {
  CheckElement(index);
  return GetData()[index];
}

void TpArrayBaseAr::Set(int index, std::unique_ptr<TArrayBase> array) {
  CheckElement(index);
  TArrayBase*& entry = GetData()[index];
  if (entry == array.get()) {
    // The array is already stored here, so the caller's pointer must give it up; otherwise its
    // destructor would delete an array that the entry still points to.
    array.release();
    return;
  }
  delete entry;
  entry = array.release();
}

std::unique_ptr<TArrayBase> TpArrayBaseAr::Release(int index) {
  CheckElement(index);
  TArrayBase*& entry = GetData()[index];
  std::unique_ptr<TArrayBase> released(entry);
  // Clearing the entry leaves the caller as sole owner, so freeing the block later does not delete
  // the array again.
  entry = nullptr;
  return released;
}
