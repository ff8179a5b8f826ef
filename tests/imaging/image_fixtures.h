#pragma once
// Small helpers shared by the image tests: error codes of a body, images built from
// written-out digits, and a subclass that records the change bits it is sent.

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "base/error.h"
#include "imaging/height_image.h"
#include "imaging/roi.h"
#include "imaging/valid_field.h"

// Regions print as {Left, Top, Right, Bottom} in failure messages.
inline std::ostream& operator<<(std::ostream& os, const TRoi& r) {
  return os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}

// The TErr the body throws, code 0 when it throws none.
template <class Body>
TErr ErrorOf(Body&& body) {
  try {
    body();
  } catch (const TErr& err) {
    return err;
  }
  return TErr(0);
}

// The code of the TErr the body throws, 0 when it throws none.
template <class Body>
int32_t CodeOf(Body&& body) {
  return ErrorOf(body).Code;
}

// Fills an allocated image with digits given row by row.
template <class Image>
void AllocWith(Image& img, int sizeX, int sizeY, std::initializer_list<int16_t> digits, int kind = 1) {
  img.Alloc(sizeX, sizeY, kind);
  const std::vector<int16_t> values(digits);
  img.SetData(values.data());
}

// An image whose digits are first, first + 1, ... in row order.
template <class Image>
void FillRamp(Image& img, int sizeX, int sizeY, int16_t first) {
  img.Alloc(sizeX, sizeY, 1);
  std::vector<int16_t> digits(static_cast<size_t>(sizeX) * sizeY);
  for (size_t i = 0; i < digits.size(); ++i) digits[i] = static_cast<int16_t>(first + i);
  img.SetData(digits.data());
}

inline std::vector<int16_t> DigitsOf(const TImBuf& img) {
  return std::vector<int16_t>(img.Data, img.Data + img.Count);
}

inline void FillMask(TValidField& mask, int sizeX, int sizeY, std::initializer_list<uint8_t> bytes) {
  mask.Alloc(sizeX, sizeY, -1);
  int i = 0;
  for (uint8_t b : bytes) mask.Data[i++] = b;
}

inline std::vector<uint8_t> BytesOf(const TValidField& mask) {
  return std::vector<uint8_t>(mask.Data, mask.Data + mask.Count);
}

// Records every Changed notification.
template <class Base>
class ChangeSpy : public Base {
 public:
  void Changed(unsigned bits) override { calls.push_back(bits); }
  std::vector<unsigned> calls;
};
