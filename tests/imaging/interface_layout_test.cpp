// Hosts call the virtual operations of images through their own copy of the class
// definitions, so the slot of every operation in the table is interface. The field
// offsets are pinned by static_assert in the headers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "imaging/height_image.h"
#include "imaging/valid_field.h"
#include "imaging/valid_image.h"

namespace {

static_assert(!std::is_copy_constructible_v<TImBuf> && !std::is_copy_assignable_v<TImBuf>);
static_assert(!std::is_copy_constructible_v<TImBufValid> && !std::is_copy_assignable_v<TImBufValid>);
static_assert(!std::is_copy_constructible_v<TValidField> && !std::is_copy_assignable_v<TValidField>);
static_assert(std::has_virtual_destructor_v<TImBuf> && std::has_virtual_destructor_v<TValidField>);

// Slot of a virtual operation in its class's table. Both builds use the Itanium C++
// ABI, where a pointer to a virtual member holds 1 + the byte offset of its slot.
template <class Member>
std::ptrdiff_t SlotOf(Member member) {
  struct Representation {
    std::uintptr_t ptr;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation rep;
  std::memcpy(&rep, &member, sizeof rep);
  EXPECT_EQ(rep.ptr % sizeof(void*), 1u) << "not a virtual operation";
  return static_cast<std::ptrdiff_t>(rep.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The destructor takes slots 1 and 2 (complete and deleting) between UpdateOrigin
// and Reset.
template <class Image>
void ExpectImageSlots() {
  EXPECT_EQ(SlotOf(&Image::UpdateOrigin), 0);
  EXPECT_EQ(SlotOf(&Image::Reset), 3);
  EXPECT_EQ(SlotOf(&Image::Changed), 4);
  EXPECT_EQ(SlotOf(&Image::Assign), 5);
  EXPECT_EQ(SlotOf(&Image::MirrorX), 6);
  EXPECT_EQ(SlotOf(&Image::MirrorY), 7);
  EXPECT_EQ(SlotOf(&Image::Transpose), 8);
  EXPECT_EQ(SlotOf(&Image::PixelToCoord), 9);
  EXPECT_EQ(SlotOf(&Image::PixelToCoordI), 10);
  EXPECT_EQ(SlotOf(&Image::DigitToZ), 11);
  EXPECT_EQ(SlotOf(&Image::CoordToPixel), 12);
  EXPECT_EQ(SlotOf(&Image::CoordToPixelI), 13);
  EXPECT_EQ(SlotOf(&Image::ZToDigit), 14);
  EXPECT_EQ(SlotOf(&Image::GetMinAboveMin), 15);
  EXPECT_EQ(SlotOf(&Image::SetCentered), 16);
}

TEST(InterfaceLayoutTest, ImageOperationsKeepTheirSlots) { ExpectImageSlots<TImBuf>(); }

TEST(InterfaceLayoutTest, ValidatedImageReplacesOperationsInTheirSlots) { ExpectImageSlots<TImBufValid>(); }

}  // namespace
