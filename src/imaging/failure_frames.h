#pragma once
// The failure frames of the image and profile functions. A frame passes every
// failure of its body on as a TErr: a TErr keeps all its fields, any other exception
// becomes -1, and the frame's module number is written only into an error that has
// none yet, so the innermost frame's stamp reaches the host. Temporary arrays and
// masks of a framed function are owned by objects (unique_ptr, TValidField), so they
// are released on every way out of the frame.

#include <utility>

#include "base/error_codes.h"
#include "base/failure_frame.h"

// Module 9: the image functions (histogram, slopes, filters, resampling, ...).
template <class Body>
decltype(auto) RunImageFunction(Body&& body) {
  return RunInFailureFrame(ErrorModule::ImageFunctions, std::forward<Body>(body));
}

// Module 20: the regression lines over profile data and the peak finder.
template <class Body>
decltype(auto) RunRegressionFunction(Body&& body) {
  return RunInFailureFrame(ErrorModule::RegressionLines, std::forward<Body>(body));
}
