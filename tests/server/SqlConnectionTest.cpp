// Statements sent together (one round trip on PostgreSQL): results in order, a failure stops
// the rest, and the connection and its transaction stay usable afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/PgConnection.h"
#include "server/SqliteConnection.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/support/NeededService.h"

namespace {

void checkBatches(srv::SqlConnection& c) {
  ASSERT_TRUE(c.run("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)", {}).ok());
  std::vector<srv::SqlStatement> batch = {
      {"INSERT INTO t (k, v) VALUES ($1, $2)", {std::int64_t{1}, std::string("a'b")}},
      {"INSERT INTO t (k, v) VALUES ($1, $2)", {std::int64_t{2}, std::string("c")}},
      {"SELECT k, v FROM t ORDER BY k", {}},
  };
  auto ok = c.runAll(batch);
  ASSERT_EQ(ok.size(), 3u);
  ASSERT_TRUE(ok[2].ok()) << ok[2].message;
  ASSERT_EQ(ok[2].rows.size(), 2u);
  EXPECT_EQ(ok[2].rows[0].str(1), "a'b");

  batch[0].params = {std::int64_t{3}, std::string("d")};
  batch[1].params = {std::int64_t{1}, std::string("duplicate")};
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  auto failed = c.runAll(batch);
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_TRUE(failed[0].ok());
  EXPECT_EQ(failed[1].failure, srv::SqlFailure::Constraint);
  EXPECT_FALSE(failed[2].ok()) << "not run after a failure";
  ASSERT_TRUE(c.run("ROLLBACK", {}).ok());
  auto after = c.run("SELECT COUNT(*) FROM t", {});
  ASSERT_TRUE(after.ok()) << after.message;
  EXPECT_EQ(after.rows.at(0).i64(0), 2);

  // One statement at a time in a transaction (PostgreSQL sends BEGIN along with the first one):
  // a rollback undoes it, a commit keeps it, an empty transaction is fine.
  auto count = [&] { return c.run("SELECT COUNT(*) FROM t", {}).rows.at(0).i64(0); };
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  ASSERT_TRUE(c.run("INSERT INTO t (k, v) VALUES ($1, $2)", std::vector<srv::SqlParam>{std::int64_t{5}, std::string("e")}).ok());
  ASSERT_TRUE(c.run("ROLLBACK", {}).ok());
  EXPECT_EQ(count(), 2);
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  ASSERT_TRUE(c.run("INSERT INTO t (k, v) VALUES ($1, $2)", std::vector<srv::SqlParam>{std::int64_t{6}, std::string("f")}).ok());
  ASSERT_TRUE(c.run("COMMIT", {}).ok());
  EXPECT_EQ(count(), 3);
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  ASSERT_TRUE(c.run("COMMIT", {}).ok());
  EXPECT_EQ(count(), 3);

  // Statements sent with their commit: several, or a lone one (PostgreSQL runs it as its own
  // transaction), kept; after a failure nothing is kept, the commit is not tried, and the
  // rollback that follows leaves the connection usable.
  auto insert = [](std::int64_t k) {
    return srv::SqlStatement{"INSERT INTO t (k, v) VALUES ($1, $2)", {k, std::string("g")}};
  };
  std::vector<srv::SqlStatement> two = {insert(7), insert(8)}, lone = {insert(9)}, loneFirst = {insert(11)},
                                 clash = {insert(10), insert(1)}, loneClash = {insert(2)};
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  auto kept = c.runAllAndCommit(two);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(kept[0].ok() && kept[1].ok() && kept[2].ok()) << kept[2].message;
  EXPECT_EQ(count(), 5);
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  ASSERT_TRUE(c.run("SELECT COUNT(*) FROM t", {}).ok());  // the transaction is under way
  EXPECT_TRUE(c.runAllAndCommit(lone).back().ok());
  EXPECT_EQ(count(), 6);
  ASSERT_TRUE(c.run("BEGIN", {}).ok());
  EXPECT_TRUE(c.runAllAndCommit(loneFirst).back().ok());
  EXPECT_EQ(count(), 7);
  for (auto* failing : {&clash, &loneClash}) {
    ASSERT_TRUE(c.run("BEGIN", {}).ok());
    auto undone = c.runAllAndCommit(*failing);
    ASSERT_EQ(undone.size(), failing->size() + 1);
    EXPECT_EQ(undone[failing->size() - 1].failure, srv::SqlFailure::Constraint);
    EXPECT_FALSE(undone.back().ok());
    ASSERT_TRUE(c.run("ROLLBACK", {}).ok());
    EXPECT_EQ(count(), 7);
  }
}

TEST(SqlConnectionTest, SqliteBatches) {
  std::string dir = testsupport::makeTempDir("memory-sql-");
  {
    srv::SqliteConnection c(dir + "/t.sqlite");
    checkBatches(c);
  }
  std::filesystem::remove_all(dir);
}

TEST(SqlConnectionTest, PostgresPipelines) {
  auto* pg = testsupport::TestPostgres::get();
  MEMORY_NEED_SERVICE(pg, "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
  srv::PgConnection c(pg->newDatabase());
  ASSERT_TRUE(c.healthy()) << c.error();
  checkBatches(c);
}

}  // namespace
