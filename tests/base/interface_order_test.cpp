// The order of the virtual operations of the classes that vrk_ hosts call through
// their virtual tables. Under the Itanium C++ ABI (GCC and Clang, Linux and mingw
// alike) a pointer to a virtual member holds 1 + its byte offset in the table, and a
// virtual destructor takes two entries (complete and deleting).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/arrays.h"
#include "base/profile_line.h"
#include "base/spatial_geometry.h"
#include "base/statistics.h"

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// Reads the position in the virtual table out of the bits of a member pointer. With 8-byte
// entries, a function at byte offset 16 is held as 17, and (17 - 1) / 8 gives entry 2.
template <class Member>
int64_t TableEntry(Member member) {
  struct Representation {
    uintptr_t pointer;
    intptr_t adjustment;
  };
  // The copy below is meaningful only if a member pointer is exactly these two words; another
  // layout stops the build here.
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation r;
  std::memcpy(&r, &member, sizeof r);
  // An adjustment other than 0 means the object pointer has to be shifted to another base, whose
  // table is not the one counted here. The -1 equals no expected entry, so an operation that stops
  // being virtual fails its test.
  if (r.pointer % 2 != 1 || r.adjustment != 0) return -1;  // not virtual
  return static_cast<int64_t>((r.pointer - 1) / sizeof(void*));
}

// Table entry of the operation numbered k (1-based) of a list whose destructor is
// number d.
int64_t EntryOfOperation(int k, int d) { return k < d ? k - 1 : k; }

// The destructor is operation 10 here, so operations 1 to 9 have entries 0 to 8, the destructor
// takes 9 and 10, and operations 11 to 22 have entries equal to their numbers. Adding, removing or
// moving a virtual function shifts the entries after it, and a host that calls by position would
// then reach the wrong function.
TEST(InterfaceOrderTest, ArrayBase) {
  // Listed in the order of the operation numbers, so operation k stands at index k - 1. The -2
  // only keeps the place of the destructor and is skipped by the loop.
  const int64_t entries[] = {
      TableEntry(&TArrayBase::FreeAll),      TableEntry(&TArrayBase::ResetProperties),
      TableEntry(&TArrayBase::AllocData),    TableEntry(&TArrayBase::AllocTemp),
      TableEntry(&TArrayBase::FreeData),     TableEntry(&TArrayBase::FreeTemp),
      TableEntry(&TArrayBase::CopyToTemp),   TableEntry(&TArrayBase::TempToData),
      TableEntry(&TArrayBase::CopyData),     -2,  // destructor
      TableEntry(&TArrayBase::ClassName),    TableEntry(&TArrayBase::CheckRange),
      TableEntry(&TArrayBase::CheckIndex),   TableEntry(&TArrayBase::CheckMinCount),
      TableEntry(&TArrayBase::IsRangeOk),    TableEntry(&TArrayBase::IsIndexOk),
      TableEntry(&TArrayBase::HasMinCount),  TableEntry(&TArrayBase::Clear),
      TableEntry(&TArrayBase::SetSize),      TableEntry(&TArrayBase::Insert),
      TableEntry(&TArrayBase::Delete),       TableEntry(&TArrayBase::Assign),
  };
  for (int k = 1; k <= 22; ++k) {
    if (k == 10) continue;  // the destructor has no member pointer
    EXPECT_EQ(entries[k - 1], EntryOfOperation(k, 10)) << "operation " << k;
  }
}

// The base ends with Assign at entry 22, so the first functions that a typed array adds come at 23
// and 24. A new virtual function at the end of the base would push both of them back.
TEST(InterfaceOrderTest, TypedArraysAppendFillAndFillAll) {
  EXPECT_EQ(TableEntry(&TIntAr::Fill), 23);
  EXPECT_EQ(TableEntry(&TIntAr::FillAll), 24);
  EXPECT_EQ(TableEntry(&TCuStatsAr::FillAll), 24);
  EXPECT_EQ(TableEntry(&TIntAr::AllocData), 2);  // overrides keep the base's entries
  EXPECT_EQ(TableEntry(&TpArrayBaseAr::Assign), 22);
}

// The numbering goes on from the 22 operations of TArrayBase, so this list starts at 23.
TEST(InterfaceOrderTest, ProfileLine) {
  const int64_t entries[] = {
      TableEntry(&TdLBuffer::Fill),          TableEntry(&TdLBuffer::FillAll),
      TableEntry(&TdLBuffer::CheckValid),    TableEntry(&TdLBuffer::CreateValid),
      TableEntry(&TdLBuffer::AllocValid),    TableEntry(&TdLBuffer::DeleteValid),
      TableEntry(&TdLBuffer::SetValidRange), TableEntry(&TdLBuffer::SetValidAll),
      TableEntry(&TdLBuffer::GetValidAr),    TableEntry(&TdLBuffer::SetValidAr),
      TableEntry(&TdLBuffer::SetScaleX),     TableEntry(&TdLBuffer::SetOffsetX),
      TableEntry(&TdLBuffer::SetScaleZ),     TableEntry(&TdLBuffer::SetOffsetZ),
      TableEntry(&TdLBuffer::ApplyScaleZ),   TableEntry(&TdLBuffer::GetMinMaxRange),
      TableEntry(&TdLBuffer::GetMinMax),     TableEntry(&TdLBuffer::XToIndex),
  };
  // Subtracting 23 turns the operation number into an index of the list: 23 reads element 0 and 40
  // the last one, element 17. All these numbers lie beyond the destructor, so entry and number are
  // equal.
  for (int k = 23; k <= 40; ++k) EXPECT_EQ(entries[k - 23], EntryOfOperation(k, 10)) << "operation " << k;
  // HasMinCount has to stay at the number it has in TArrayBase, even when named through the
  // derived class.
  EXPECT_EQ(TableEntry(&TdLBuffer::HasMinCount), EntryOfOperation(17, 10));
}

// In these classes the destructor comes first and takes entries 0 and 1. Operation 2 is therefore
// at entry 2, and from there on number and entry agree.
TEST(InterfaceOrderTest, ValueListAndStatistics) {
  EXPECT_EQ(TableEntry(&TCustomDAr::Clear), EntryOfOperation(2, 1));
  EXPECT_EQ(TableEntry(&TCustomDAr::Alloc), EntryOfOperation(3, 1));
  EXPECT_EQ(TableEntry(&TCustomDAr::Add), EntryOfOperation(4, 1));
  EXPECT_EQ(TableEntry(&TCustomDAr::Grow), EntryOfOperation(5, 1));
  EXPECT_EQ(TableEntry(&TCustomDAr::Fill), EntryOfOperation(6, 1));

  const int64_t entries[] = {
      TableEntry(&TCustomStats::Reset),         TableEntry(&TCustomStats::ClearValues),
      TableEntry(&TCustomStats::ClearLimits),   TableEntry(&TCustomStats::ClearRating),
      TableEntry(&TCustomStats::Start),         TableEntry(&TCustomStats::Add),
      TableEntry(&TCustomStats::Calc),          TableEntry(&TCustomStats::AssignResults),
      TableEntry(&TCustomStats::Rate),
  };
  // Counting starts at 2 because operation 1 is the destructor, which is left out of the list.
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(entries[k - 2], EntryOfOperation(k, 1)) << "operation " << k;
  // Reset reached through TStats must share the entry of TCustomStats, or calls through a base
  // pointer would miss it.
  EXPECT_EQ(TableEntry(&TStats::Reset), EntryOfOperation(2, 1));
}

// Here one operation stands before the destructor: IsIdentity has entry 0, the destructor takes 1
// and 2, and Reset follows at 3.
TEST(InterfaceOrderTest, CoordinateSystem) {
  using SetThree = void (TdCS3D::*)(double, double, double);
  using SetPoint = void (TdCS3D::*)(const TdPoint3D&);
  EXPECT_EQ(TableEntry(&TdCS3D::IsIdentity), EntryOfOperation(1, 2));
  EXPECT_EQ(TableEntry(&TdCS3D::Reset), EntryOfOperation(3, 2));
  // SetOrigin and SetAngles are overloaded, so the cast has to choose which one is meant. The
  // order within each pair counts too: the version with three numbers comes before the one with a
  // point.
  EXPECT_EQ(TableEntry(static_cast<SetThree>(&TdCS3D::SetOrigin)), EntryOfOperation(4, 2));
  EXPECT_EQ(TableEntry(static_cast<SetPoint>(&TdCS3D::SetOrigin)), EntryOfOperation(5, 2));
  EXPECT_EQ(TableEntry(static_cast<SetThree>(&TdCS3D::SetAngles)), EntryOfOperation(6, 2));
  EXPECT_EQ(TableEntry(static_cast<SetPoint>(&TdCS3D::SetAngles)), EntryOfOperation(7, 2));
  EXPECT_EQ(TableEntry(&TdCS3D::SetMatrix), EntryOfOperation(8, 2));
}

}  // namespace

#endif
