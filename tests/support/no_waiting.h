#pragma once
// For operations that must never wait on what they find at a path (a FIFO, a
// device): the body runs in a child process that an alarm ends after a few
// seconds, so a body that blocks fails the test instead of hanging it (Linux).

#ifndef _WIN32

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

// Expects the body to return true, and to return at all.
template <class Body>
void ExpectNoWaiting(Body body) {
  EXPECT_EXIT(
      {
        ::alarm(10);
        std::_Exit(body() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

#endif
