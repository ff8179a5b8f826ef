/*
 * Checks MapErrorCode as a pure function of a code and the caller's default. A table pins single
 * codes to their results, and a sweep then shows that a mapped code passes through a second
 * mapping unchanged. Together they let a code be mapped at more than one level of the API.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "api/error_mapping.h"

namespace {

// One call and its result; the default varies between rows so that a fallback can be told from a
// fixed mapping.
struct MapCase {
  int32_t code;
  int32_t defaultCode;
  int32_t expected;
};

// Every rule in its order, with the ends of each range and the codes just outside.
TEST(MapErrorCodeTest, RulesInTheirOrder) {
  // Two rows show the difference: -2531 becomes -2531 - 10000 = -12531 whatever the default, while
  // -2524 gives -12531 only because that is its row's default.
  const MapCase cases[] = {
      {0, -11580, 0},
      {-1, -11580, -10103},
      {-20, -11580, -10001},
      {-21, -12531, -10001},
      {-22, -11580, -11580},
      {-103, -12506, -10102},
      // Lowered by 10000.
      {-2531, -11580, -12531},
      {-2530, -11580, -11580},
      {-2532, -11580, -11580},
      {-2523, -11580, -12523},
      {-2521, -11580, -12521},
      {-2524, -12531, -12531},  // -2527 to -2524 are not lowered
      {-2527, -12531, -12531},
      {-2520, -11580, -11580},
      {-2507, -11580, -12507},
      {-2502, -11580, -12502},
      {-2501, -11580, -12501},
      {-2508, -11580, -11580},
      {-2500, -11580, -11580},
      {-2000, -11580, -12000},
      {-1589, -11580, -11589},
      {-1583, -11580, -11583},
      {-1590, -11580, -11580},
      {-1582, -11580, -11580},
      {-1579, -11580, -11579},
      {-1571, -11580, -11571},
      {-1580, -12506, -12506},
      {-1570, -11580, -11580},
      // Already mapped: unchanged.
      {-12603, -11580, -12603},
      {-12602, -11580, -11580},
      {-12601, -11580, -12601},
      {-12531, -11580, -12531},
      {-12527, -12531, -12527},
      {-12524, -12531, -12524},
      {-12521, -11580, -12521},
      {-12507, -11580, -12507},
      {-12502, -11580, -12502},
      {-12501, -11580, -12501},
      {-12000, -11580, -12000},
      {-11589, -11580, -11589},
      {-11583, -11580, -11583},
      {-11579, -11580, -11579},
      {-11571, -11580, -11571},
      {-11580, -12506, -12506},  // the default itself is no mapped code
      {-10103, -11580, -10103},
      {-10102, -11580, -10102},
      {-10001, -11580, -10001},
      {-10002, -11580, -11580},
      // Any other code: the caller's default when negative, else -10103.
      {-27, -11580, -11580},
      {-27, 0, -10103},
      {-27, 7, -10103},
      {5, -10103, -10103},
      {-9, -10103, -10103},
      {-100, -11580, -11580},
  };
  for (const MapCase& c : cases) {
    EXPECT_EQ(MapErrorCode(c.code, c.defaultCode), c.expected) << c.code << " default " << c.defaultCode;
  }
}

TEST(MapErrorCodeTest, MappingTwiceChangesNothing) {
  // The range reaches below the lowest mapped code of the table, -12603, and above 0. A code that
  // falls back gives -11580, which falls back to itself the second time.
  for (int32_t code = -13000; code <= 10; ++code) {
    const int32_t once = MapErrorCode(code, -11580);
    EXPECT_EQ(MapErrorCode(once, -11580), once) << code;
  }
}

}  // namespace
