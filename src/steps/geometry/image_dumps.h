#pragma once
// Debug dumps of the geometry steps' result images: the digits of an image, and the
// same digits with its invalid pixels written as 0. Like every dump they never throw
// and do nothing while the debug switch is off.

#include <string_view>

#include "imaging/valid_image.h"

// Dumps img under `name` with its sizes and X, Y and Z scales, and under `validName`
// with its mask applied; the masked dump needs a mask of the image's size and is
// left out without one. An image without digits writes nothing.
void DumpImage(std::string_view name, std::string_view validName, const TImBufValid& img) noexcept;

// Dumps an image with DumpImage when it goes out of scope, whichever way the scope
// is left: for the steps that dump their result also after a failure.
class TDumpOnExit {
 public:
  TDumpOnExit(std::string_view name, std::string_view validName, const TImBufValid& img)
      : name_(name), validName_(validName), img_(img) {}
  TDumpOnExit(const TDumpOnExit&) = delete;
  TDumpOnExit& operator=(const TDumpOnExit&) = delete;
  ~TDumpOnExit() { DumpImage(name_, validName_, img_); }

 private:
  std::string_view name_;
  std::string_view validName_;
  const TImBufValid& img_;
};
