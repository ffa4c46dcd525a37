// A test that needs a server the test command installs (PostgreSQL, Redis): where that command
// runs (MEMORY_TESTS_NEED_SERVICES=1), a server that cannot start fails the test; elsewhere (a
// developer's machine without them) the test is skipped with the reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testsupport {

inline bool servicesRequired() {
  const char* v = std::getenv("MEMORY_TESTS_NEED_SERVICES");
  return v && std::string_view(v) == "1";
}

}  // namespace testsupport

// Returns from the test (skipped or failed) when `available` is false.
#define MEMORY_NEED_SERVICE(available, what)                           \
  if (available) {                                                     \
  } else if (::testsupport::servicesRequired())                        \
    GTEST_FAIL() << what << " (the test command installs and needs it)"; \
  else                                                                 \
    GTEST_SKIP() << what
