/*
 * Tests the array classes in three parts. The typed tests run the same checks on ten classes;
 * Keyed turns small integers into elements and back, so that one list of keys describes the
 * content of any of them. The owning array, whose entries are arrays themselves, is tested with
 * elements that count their destruction. Last, the factory must give the right class for each type
 * id. Failures are compared as numbers, which CodeOf takes from the failing call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/array_factory.h"
#include "base/arrays.h"
#include "base/profile_line.h"
#include "code_of.h"

namespace {

// Each element type as a key: Make(k) builds an element whose Key is k (bool: k odd),
// and a value-initialised element has key 0.
template <class T>
struct Keyed {
  static T Make(int k) { return static_cast<T>(k); }
  static double Key(const T& e) { return static_cast<double>(e); }
};
template <>
struct Keyed<bool> {
  // Only odd or even survives here, so the keys 4, 5, 6 read back as 0, 1, 0. ExpectedKeys allows
  // for that.
  static bool Make(int k) { return k % 2 != 0; }
  static double Key(bool e) { return e ? 1 : 0; }
};
template <>
struct Keyed<TdPoint2D> {
  static TdPoint2D Make(int k) { return TdPoint2D(k, -k); }
  static double Key(const TdPoint2D& e) { return e.x; }
};
template <>
struct Keyed<TdLine2D> {
  // Both ends have x = k, so the key does not depend on the end that e.x belongs to, and the line
  // has length 1 for every key.
  static TdLine2D Make(int k) { return TdLine2D(TdPoint2D(k, 0), TdPoint2D(k, 1)); }
  static double Key(const TdLine2D& e) { return e.x; }
};
template <>
struct Keyed<TCustomStats> {
  static TCustomStats Make(int k) {
    TCustomStats s;
    s.Mean = k;
    return s;
  }
  static double Key(const TCustomStats& e) { return e.Mean; }
};

// The element type is taken from what Get returns, without reference and const. The expression is
// not evaluated, so no array is needed and Get(0) cannot fail.
template <class Array>
using ElementOf = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Array>().Get(0))>>;

// Sets the size to the number of keys first, because Set refuses an index at or above Count.
// Earlier content is overwritten, so an array can be used again.
template <class Array>
void SetKeys(Array& array, const std::vector<int>& keys) {
  array.SetSize(static_cast<int>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    array.Set(static_cast<int>(i), Keyed<ElementOf<Array>>::Make(keys[i]));
  }
}

template <class Array>
std::vector<double> KeysOf(const Array& array) {
  std::vector<double> keys;
  for (int i = 0; i < array.Count; ++i) keys.push_back(Keyed<ElementOf<Array>>::Key(array.Get(i)));
  return keys;
}

// Sends the keys through Make and Key just as the array content is, so that both sides lose the
// same information. A test can then list plain integers for every class, bool included.
template <class Array>
std::vector<double> ExpectedKeys(const std::vector<int>& keys) {
  std::vector<double> expected;
  for (int k : keys) expected.push_back(Keyed<ElementOf<Array>>::Key(Keyed<ElementOf<Array>>::Make(k)));
  return expected;
}

template <class Array>
class ArrayTest : public ::testing::Test {};

using ArrayClasses = ::testing::Types<TBoolAr, TShortAr, TIntAr, TInt64Ar, TFloatAr, TDoubleAr, TdPoint2DAr,
                                      TdLine2DAr, TCuStatsAr, TdLBuffer>;
TYPED_TEST_SUITE(ArrayTest, ArrayClasses);

TYPED_TEST(ArrayTest, NewArrayIsEmpty) {
  const TypeParam array;
  EXPECT_EQ(array.Count, 0);
  EXPECT_EQ(array.TempCount, 0);
  EXPECT_FALSE(array.KeepMem);
  EXPECT_EQ(array.Capacity, 0);
  EXPECT_EQ(array.Data, nullptr);
  EXPECT_EQ(array.Temp, nullptr);
}

// Each operation must fail with its own code and leave the content, and the absence of a temporary
// block, as before. As a rule a bad index gives -123 and a bad number of elements -104. Where both
// are wrong, as in Delete(-1, -1), the index decides. Insert(0, kMaxArrayCount - 4) on five
// elements would make kMaxArrayCount + 1, one too many.
TYPED_TEST(ArrayTest, FailuresLeaveTheArrayAsItWas) {
  using Element = ElementOf<TypeParam>;
  const Element v = Keyed<Element>::Make(7);
  // This class is not among the typed ones, so its name differs from that of every array under
  // test.
  const TpArrayBaseAr otherClass;
  struct Case {
    const char* name;
    int count;  // elements before the operation, keys 1, 2, ...
    std::function<void(TypeParam&)> op;
    int32_t code;
  };
  const Case cases[] = {
      {"SetSize above the limit", 2, [](TypeParam& a) { a.SetSize(kMaxArrayCount + 1); }, -104},
      {"SetSize negative", 2, [](TypeParam& a) { a.SetSize(-1); }, -104},
      {"FillAll on empty", 0, [&](TypeParam& a) { a.FillAll(v); }, -123},
      {"Fill of none", 3, [&](TypeParam& a) { a.Fill(0, 0, v); }, -104},
      {"Fill past the end", 3, [&](TypeParam& a) { a.Fill(2, 2, v); }, -104},
      {"CheckMinCount 2 of 1", 1, [](TypeParam& a) { a.CheckMinCount(2, false); }, -27},
      {"CheckMinCount 1 of 0", 0, [](TypeParam& a) { a.CheckMinCount(1, false); }, -116},
      {"CheckRange at Count", 3, [](TypeParam& a) { a.CheckRange(3, 1); }, -123},
      {"CheckRange negative", 3, [](TypeParam& a) { a.CheckRange(-1, 1); }, -123},
      {"CheckIndex at Count", 3, [](TypeParam& a) { a.CheckIndex(3); }, -123},
      {"Get negative", 3, [](TypeParam& a) { a.Get(-1); }, -123},
      {"Set at Count", 3, [&](TypeParam& a) { a.Set(3, v); }, -123},
      {"Insert past the end", 5, [](TypeParam& a) { a.Insert(6, 1); }, -123},
      {"Insert at -2", 5, [](TypeParam& a) { a.Insert(-2, 1); }, -123},
      {"Insert none", 5, [](TypeParam& a) { a.Insert(0, 0); }, -104},
      {"Insert beyond the limit", 5, [](TypeParam& a) { a.Insert(0, kMaxArrayCount - 4); }, -104},
      {"Delete at Count", 5, [](TypeParam& a) { a.Delete(5, 1); }, -123},
      {"Delete more than there is", 5, [](TypeParam& a) { a.Delete(1, 5); }, -104},
      {"Delete none", 5, [](TypeParam& a) { a.Delete(0, 0); }, -104},
      {"Delete -1 from outside", 5, [](TypeParam& a) { a.Delete(-1, -1); }, -123},
      {"Assign null", 2, [](TypeParam& a) { a.Assign(nullptr); }, -103},
      {"Assign another class", 2, [&](TypeParam& a) { a.Assign(&otherClass); }, -124},
      {"AllocData twice", 2, [](TypeParam& a) { a.AllocData(1); }, -1},
      {"AllocData of 0", 2, [](TypeParam& a) { a.AllocData(0); }, -104},
      {"CopyToTemp without temporary block", 2, [](TypeParam& a) { a.CopyToTemp(0, 0, 1); }, -1},
  };
  for (const Case& c : cases) {
    // A new array for each case, so that one operation cannot influence the next.
    TypeParam array;
    std::vector<int> keys;
    for (int k = 1; k <= c.count; ++k) keys.push_back(k);
    SetKeys(array, keys);
    EXPECT_EQ(CodeOf([&] { c.op(array); }), c.code) << c.name;
    EXPECT_EQ(KeysOf(array), ExpectedKeys<TypeParam>(keys)) << c.name;
    // A block left behind here would show that the operation had started to move data before it
    // checked its arguments, or had not tidied up.
    EXPECT_EQ(array.Temp, nullptr) << c.name;
  }
}

// Index -1 appends, as does an index equal to Count; any lower or higher index is among the
// failures above. New elements must have key 0 and not leftover memory.
TYPED_TEST(ArrayTest, InsertKeepsOrderAndZeroesNewElements) {
  struct Case {
    std::vector<int> before;
    int index, n;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, -1, 3, {1, 2, 3, 4, 5, 0, 0, 0}},
      {{1, 2, 3}, 0, 2, {0, 0, 1, 2, 3}},
      {{1, 2, 3}, 1, 1, {1, 0, 2, 3}},
      {{1, 2, 3}, 3, 1, {1, 2, 3, 0}},
      {{}, 0, 2, {0, 0}},
      {{}, -1, 1, {0}},
  };
  for (const Case& c : cases) {
    TypeParam array;
    SetKeys(array, c.before);
    array.Insert(c.index, c.n);
    EXPECT_EQ(KeysOf(array), ExpectedKeys<TypeParam>(c.after)) << c.index << " " << c.n;
    EXPECT_EQ(array.Temp, nullptr);
    EXPECT_EQ(array.TempCount, 0);
  }
}

// The count -1 removes everything from the index on: from index 3 of five elements it leaves 1, 2,
// 3. With a plain count, Delete(1, 2) takes out keys 2 and 3.
TYPED_TEST(ArrayTest, DeleteKeepsTheRest) {
  struct Case {
    int index, n;
    std::vector<int> after;
  };
  const Case cases[] = {
      {0, -1, {}}, {1, 2, {1, 4, 5}}, {3, -1, {1, 2, 3}}, {4, 1, {1, 2, 3, 4}}, {0, 1, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    TypeParam array;
    SetKeys(array, {1, 2, 3, 4, 5});
    array.Delete(c.index, c.n);
    EXPECT_EQ(KeysOf(array), ExpectedKeys<TypeParam>(c.after)) << c.index << " " << c.n;
    EXPECT_EQ(array.Temp, nullptr);
    // The release happens because KeepMem is off by default; with it on, the block may stay.
    if (c.after.empty()) {
      EXPECT_EQ(array.Data, nullptr);  // the block is released
    }
  }
}

TYPED_TEST(ArrayTest, AssignCopiesAndSelfAssignKeeps) {
  TypeParam source, target;
  SetKeys(source, {4, 5, 6});
  // The target starts with 0, 1, 3 and 5 elements, so the assignment has to grow, keep and shrink
  // it, and nothing of the longer content may remain.
  for (const std::vector<int>& before : {std::vector<int>{}, {9}, {9, 8, 7}, {9, 8, 7, 6, 5}}) {
    SetKeys(target, before);
    target.Assign(&source);
    EXPECT_EQ(KeysOf(target), ExpectedKeys<TypeParam>({4, 5, 6})) << before.size();
  }
  // Separate blocks prove a real copy. With a shared one, both arrays would depend on the same
  // memory.
  EXPECT_NE(target.Data, source.Data);
  // Clearing the target before copying would lose the data here, because source and target are one
  // object.
  target.Assign(&target);
  EXPECT_EQ(KeysOf(target), ExpectedKeys<TypeParam>({4, 5, 6}));

  const TypeParam empty;
  target.Assign(&empty);
  EXPECT_EQ(target.Count, 0);
  EXPECT_EQ(target.Data, nullptr);
}

TYPED_TEST(ArrayTest, FillSetsTheRange) {
  using Element = ElementOf<TypeParam>;
  TypeParam array;
  SetKeys(array, {1, 2, 3, 4});
  // The arguments are start and number, not start and end, so indices 1 and 2 change. The key 9 is
  // odd, which makes the change visible in the bool array too.
  array.Fill(1, 2, Keyed<Element>::Make(9));
  EXPECT_EQ(KeysOf(array), ExpectedKeys<TypeParam>({1, 9, 9, 4}));
  array.FillAll(Keyed<Element>::Make(5));
  EXPECT_EQ(KeysOf(array), ExpectedKeys<TypeParam>({5, 5, 5, 5}));
}

// With KeepMem on, Count can fall below Capacity, and the block is replaced only when more room is
// needed. Insert and Delete are the exception: they end with a Capacity that fits exactly, 8 + 2 =
// 10 and then 10 - 3 = 7. They must also leave the flag on, even when they fail.
TYPED_TEST(ArrayTest, KeptMemoryIsReused) {
  TypeParam array;
  array.KeepMem = true;
  SetKeys(array, {1, 2, 3, 4, 5, 6});
  void* const block = array.Data;
  EXPECT_EQ(array.Capacity, 6);

  array.SetSize(4);  // same block, old values kept
  EXPECT_EQ(array.Data, block);
  EXPECT_EQ(array.Capacity, 6);
  EXPECT_EQ(array.Count, 4);
  array.Clear();
  EXPECT_EQ(array.Data, block);
  EXPECT_EQ(array.Count, 0);
  array.SetSize(6);
  EXPECT_EQ(array.Data, block);

  array.SetSize(8);  // larger: a new block
  EXPECT_EQ(array.Capacity, 8);
  array.Insert(0, 2);
  EXPECT_TRUE(array.KeepMem);
  EXPECT_EQ(array.Capacity, 10);
  array.Delete(0, 3);
  EXPECT_TRUE(array.KeepMem);
  EXPECT_EQ(array.Capacity, 7);
  EXPECT_EQ(CodeOf([&] { array.Insert(20, 1); }), -123);
  EXPECT_TRUE(array.KeepMem);

  // Unlike Clear, this gives the block back although KeepMem is set.
  array.FreeAll();
  EXPECT_EQ(array.Data, nullptr);
  EXPECT_EQ(array.Capacity, 0);
  EXPECT_EQ(array.Count, 0);
}

// CheckRange returns the number of elements asked for, CheckMinCount the actual Count even for a
// negative minimum. A range must start inside the array: (5, 0) is refused although it covers
// nothing, and (1, 5) because it would end at 6.
TYPED_TEST(ArrayTest, CheckRangeAndMinCount) {
  TypeParam array;
  SetKeys(array, {1, 2, 3, 4, 5});
  EXPECT_EQ(array.CheckRange(1, 4), 4);
  EXPECT_EQ(array.CheckRange(4, 1), 1);
  EXPECT_TRUE(array.IsRangeOk(0, 5));
  EXPECT_FALSE(array.IsRangeOk(1, 5));
  EXPECT_FALSE(array.IsRangeOk(5, 0));
  EXPECT_EQ(array.CheckMinCount(5, false), 5);
  EXPECT_EQ(array.CheckMinCount(-3, false), 5);
  EXPECT_EQ(CodeOf([&] { array.CheckMinCount(6, false); }), -27);
}

TEST(ArraysTest, SetSizeAtTheLimitPassesTheCheck) {
  TBoolAr array;
  const int32_t code = CodeOf([&] { array.SetSize(kMaxArrayCount); });
  // A refusal by the limit check would be -104. Both 0 and -2 show that the count got past it.
  EXPECT_TRUE(code == 0 || code == -2) << code;
  if (code == 0) {
    EXPECT_EQ(array.Count, kMaxArrayCount);
  }
}

TEST(ArraysTest, AssignComparesClassNames) {
  TIntAr ints;
  ints.SetSize(2);
  TDoubleAr doubles;
  EXPECT_EQ(CodeOf([&] { doubles.Assign(&ints); }), -124);
  // CopyData must check the class as well, since it can be called without going through Assign.
  EXPECT_EQ(CodeOf([&] { doubles.CopyData(ints); }), -124);

  TdLine2DAr lines, copy;
  EXPECT_STREQ(lines.ClassName(), "TdLine2D");
  lines.SetSize(1);
  // The sides are 3 and 4, so the length is 5; the copy must carry this derived value and the
  // Valid flag.
  lines.Set(0, TdLine2D(TdPoint2D(1, 1), TdPoint2D(4, 5)));
  copy.Assign(&lines);
  EXPECT_DOUBLE_EQ(copy.Get(0).Len, 5);
  EXPECT_TRUE(copy.Get(0).Valid);
}

TEST(ArraysTest, StatisticsElementsCarryNoStoredValues) {
  TCustomStats stats;
  stats.Start(3);
  stats.Add(1.5, 0);
  TCuStatsAr array;
  array.SetSize(2);
  // Zeroed memory would give 0 here; -2 shows that the element was constructed.
  EXPECT_EQ(array.Get(1).MinIndex, -2);  // new elements are constructed statistics
  array.Set(0, stats);
  EXPECT_EQ(array.Get(0).Count, 1);
  // Set copies the figures, as Count is 1, but drops the three stored values that Start(3) made
  // room for.
  EXPECT_EQ(array.GetData()[0].Values.Count, 0);
  EXPECT_EQ(stats.Values.Count, 3);  // the source keeps its own
}

// ---- TpArrayBaseAr ----

class CountedAr : public TIntAr {
 public:
  explicit CountedAr(int id) {
    SetSize(1);
    Set(0, id);
  }
  ~CountedAr() override { ++destroyed; }
  static int destroyed;
};
int CountedAr::destroyed = 0;

class OwningArrayTest : public ::testing::Test {
 protected:
  // The counter is static and outlives each test, so it must start again from zero.
  void SetUp() override { CountedAr::destroyed = 0; }

  // An owning array of n element arrays with ids 0 .. n-1.
  static void Populate(TpArrayBaseAr& array, int n) {
    array.SetSize(n);
    for (int i = 0; i < n; ++i) array.Set(i, std::make_unique<CountedAr>(i));
  }
  // The id at each position, -1 for an empty entry.
  static std::vector<int> Ids(const TpArrayBaseAr& array) {
    std::vector<int> ids;
    for (int i = 0; i < array.Count; ++i) {
      // The cast is unchecked. It holds because the tests put only CountedAr objects, which are
      // TIntAr, into these arrays.
      const auto* element = static_cast<const TIntAr*>(array.Get(i));
      ids.push_back(element ? element->Get(0) : -1);
    }
    return ids;
  }
};

TEST_F(OwningArrayTest, NotCopyable) {
  // Checked while compiling: two copies would both own the same arrays and delete them twice.
  static_assert(!std::is_copy_constructible_v<TpArrayBaseAr>);
  static_assert(!std::is_copy_assignable_v<TpArrayBaseAr>);
  static_assert(!std::is_copy_constructible_v<TIntAr>);
}

TEST_F(OwningArrayTest, NewEntriesAreEmptyAndSetReplaces) {
  TpArrayBaseAr array;
  array.SetSize(3);
  EXPECT_EQ(Ids(array), (std::vector<int>{-1, -1, -1}));
  array.Set(1, std::make_unique<CountedAr>(7));
  array.Set(1, std::make_unique<CountedAr>(8));
  EXPECT_EQ(CountedAr::destroyed, 1);
  EXPECT_EQ(Ids(array), (std::vector<int>{-1, 8, -1}));
  EXPECT_STREQ(array.ClassName(), "TpArrayBaseAr");
}

TEST_F(OwningArrayTest, DeleteDestroysExactlyTheRemoved) {
  TpArrayBaseAr array;
  Populate(array, 5);
  array.Delete(1, 2);
  EXPECT_EQ(CountedAr::destroyed, 2);
  EXPECT_EQ(Ids(array), (std::vector<int>{0, 3, 4}));
  // From index 1 to the end, ids 3 and 4 go, which brings the total to four.
  array.Delete(1, -1);
  EXPECT_EQ(CountedAr::destroyed, 4);
  EXPECT_EQ(Ids(array), (std::vector<int>{0}));
}

TEST_F(OwningArrayTest, InsertMovesWithoutDestroying) {
  TpArrayBaseAr array;
  Populate(array, 3);
  array.Insert(1, 2);
  EXPECT_EQ(CountedAr::destroyed, 0);
  EXPECT_EQ(Ids(array), (std::vector<int>{0, -1, -1, 1, 2}));
}

// The insertion puts an empty entry in front, so index 4 holds id 3, and deleting it destroys one
// array. The end of the block destroys the other three, which makes four in all and none twice.
TEST_F(OwningArrayTest, EachElementIsDestroyedOnce) {
  {
    TpArrayBaseAr array;
    Populate(array, 4);
    array.Insert(0, 1);
    array.Delete(4, 1);
    EXPECT_EQ(CountedAr::destroyed, 1);
  }
  EXPECT_EQ(CountedAr::destroyed, 4);

  CountedAr::destroyed = 0;
  TpArrayBaseAr cleared;
  Populate(cleared, 3);
  cleared.Clear();
  EXPECT_EQ(CountedAr::destroyed, 3);
  EXPECT_EQ(cleared.Count, 0);
}

// Clear with KeepMem only sets Count to 0. The destructor must therefore go by the whole block and
// not by Count, or the three arrays would leak.
TEST_F(OwningArrayTest, KeptBlockStillOwnsItsArrays) {
  {
    TpArrayBaseAr array;
    array.KeepMem = true;
    Populate(array, 3);
    array.Clear();  // the block and the arrays in it stay
    EXPECT_EQ(CountedAr::destroyed, 0);
    EXPECT_EQ(array.Count, 0);
  }
  EXPECT_EQ(CountedAr::destroyed, 3);
}

// Release leaves an empty entry and does not close the gap. The array then destroys only id 1, and
// id 0 lives until the caller lets go of it.
TEST_F(OwningArrayTest, ReleaseHandsOverOwnership) {
  std::unique_ptr<TArrayBase> released;
  {
    TpArrayBaseAr array;
    Populate(array, 2);
    released = array.Release(0);
    EXPECT_EQ(Ids(array), (std::vector<int>{-1, 1}));
  }
  EXPECT_EQ(CountedAr::destroyed, 1);
  released.reset();
  EXPECT_EQ(CountedAr::destroyed, 2);
}

// The owning array ignores Assign and CopyData, and even null raises no failure, whereas the typed
// classes answer null with -103.
TEST_F(OwningArrayTest, AssignAndCopyDataDoNothing) {
  TpArrayBaseAr source, target;
  Populate(source, 2);
  target.Assign(&source);
  target.Assign(nullptr);
  target.CopyData(source);
  EXPECT_EQ(target.Count, 0);
  EXPECT_EQ(Ids(source), (std::vector<int>{0, 1}));
}

// ---- factory ----

TEST(ArrayFactoryTest, ClassOfEveryTypeId) {
  const char* const names[] = {"TBoolAr",     "TShortAr", "TIntAr",    "TInt64Ar",  "TFloatAr",
                               "TDoubleAr",   "TdPoint2DAr", "TdLine2D", "TdLBuffer", "TCuStatsAr"};
  // The ids are consecutive, so id - 2001 is the index into names; the ids just outside the range,
  // 2000 and 2011, must fail with -114.
  for (int32_t id = 2001; id <= 2010; ++id) {
    const std::unique_ptr<TArrayBase> array = NewArrayOfType(id);
    EXPECT_STREQ(array->ClassName(), names[id - 2001]) << id;
    EXPECT_EQ(array->Count, 0);
  }
  const auto line = NewArrayOfType(ArrayTypeId::ProfileLine);
  EXPECT_EQ(static_cast<TdLBuffer&>(*line).ScaleX, 1.0);
  EXPECT_EQ(CodeOf([] { NewArrayOfType(2000); }), -114);
  EXPECT_EQ(CodeOf([] { NewArrayOfType(2011); }), -114);
}

}  // namespace
