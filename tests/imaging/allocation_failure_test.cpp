// A failed allocation of an image or a mask is reported as -2 and leaves no block
// behind that a later call could use or free again. Memory is limited in a child
// process, so the test needs fork and runs only where the sanitizers do not
// reserve the address space themselves.

#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "imaging/height_image.h"
#include "imaging/valid_field.h"

namespace {

void LimitAddressSpace() {
  const rlim_t limit = rlim_t{1} << 30;  // 1 GiB: far below the 2 GiB asked for below
  const rlimit bounds = {limit, limit};
  if (setrlimit(RLIMIT_AS, &bounds) != 0) std::exit(2);
}

void FailImageAllocation() {
  LimitAddressSpace();
  TImBuf img;
  img.Alloc(100, 100, 1);
  const bool failed = CodeOf([&] { img.Alloc(32767, 32767, 1); }) == -2;
  const bool clean = img.Data == nullptr && img.KeepBuffer == nullptr && img.KeepCapacity == 0 && img.Count == 0;
  img.Alloc(10, 10, 1);  // still usable afterwards
  std::exit(failed && clean && img.KeepCapacity == 100 ? 0 : 1);
}

void FailMaskAllocation() {
  LimitAddressSpace();
  TValidField mask;
  mask.Alloc(100, 100, 1);
  const bool failed = CodeOf([&] { mask.Alloc(46000, 46000, 1); }) == -2;
  const bool clean = mask.Data == nullptr && mask.Count == 0 && mask.SizeX == 0;
  std::exit(failed && clean ? 0 : 1);
}

TEST(AllocationFailureDeathTest, ImageReportsOutOfMemoryAndDropsItsKeptBlock) {
  EXPECT_EXIT(FailImageAllocation(), testing::ExitedWithCode(0), "");
}

TEST(AllocationFailureDeathTest, MaskReportsOutOfMemoryAndStaysEmpty) {
  EXPECT_EXIT(FailMaskAllocation(), testing::ExitedWithCode(0), "");
}

}  // namespace
#endif
