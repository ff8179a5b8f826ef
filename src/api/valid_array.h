#pragma once
// The result-valid map handed to hosts by Sarvel_PtrToResultProfileValidData: one
// byte per pixel of the result profile, owned by the main object.

#include <cstdint>
#include <memory>

struct TValidArray {
  TValidArray() = default;
  TValidArray(const TValidArray&) = delete;
  TValidArray& operator=(const TValidArray&) = delete;
  virtual ~TValidArray() = default;

  // Keeps the buffer when it exists and holds width x height bytes already;
  // otherwise frees it and allocates width x height bytes (contents not
  // initialised). False, with no buffer and both sizes 0, when a side is below 1,
  // the byte count exceeds int32, or memory runs out.
  bool Resize(int32_t width, int32_t height) noexcept;

  std::unique_ptr<uint8_t[]> Data;
  int32_t Width = 0;
  int32_t Height = 0;
};
