// Stops the process's PostgreSQL server after the last test.
#include <gtest/gtest.h>

#include "tests/server/support/TestPostgres.h"

namespace {

class PostgresEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { testsupport::TestPostgres::shutdown(); }
};

// gtest owns registered environments.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

}  // namespace
