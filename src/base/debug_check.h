#pragma once
// Debug checks of preconditions that callers guarantee and hot loops rely on (an odd
// divisor, a block size, an index inside a kernel). They are compiled in when
// SARVELS_DEBUG_CHECKS is defined (the sanitizer build defines it) and compiled out
// otherwise, so release code pays nothing for them. A failed check is a bug of the
// library, not bad input: input from outside is refused with an error code instead.
//
// SARVELS_DCHECK(cond) aborts with the condition, file and line when cond is false.
// In release builds the condition is still parsed (so it cannot rot) but never
// evaluated.

#if defined(SARVELS_DEBUG_CHECKS)
#include <cstdio>
#include <cstdlib>

namespace debug_check {
[[noreturn]] inline void Failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: debug check failed: %s\n", file, line, condition);
  std::abort();
}
}  // namespace debug_check

#define SARVELS_DCHECK(cond) ((cond) ? static_cast<void>(0) : ::debug_check::Failed(#cond, __FILE__, __LINE__))
#else
#define SARVELS_DCHECK(cond) static_cast<void>(sizeof(!(cond)))
#endif
