#pragma once
// Marks a function of the library's exported interface. Only the Sarvel_ and vrk_
// functions carry it; everything else stays internal to the shared library.

#if defined(_WIN32)
#define SARVELS_EXPORT extern "C" __declspec(dllexport)
#else
#define SARVELS_EXPORT extern "C" __attribute__((visibility("default")))
#endif
