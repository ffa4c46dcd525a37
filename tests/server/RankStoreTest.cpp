// The two rank stores answer the same windows for the same changes: many ties, replayed older
// changes, players without a value, windows at both edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "server/RankBoard.h"
#include "server/RedisRanks.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/server/support/TestRedis.h"

namespace {

TEST(RankStoreTest, RedisAndTheInProcessIndexAnswerTheSameWindows) {
  srv::setServerLogEnabled(false);
  testsupport::TestRedis redisServer;
  if (!redisServer.started()) GTEST_SKIP() << "Redis unavailable: " << redisServer.unavailableReason();
  std::string dir = testsupport::makeTempDir("memory-ranks-");
  {
    srv::SqliteStorage storage(dir + "/ranks.sqlite");  // empty: both stores learn only from apply()
    ASSERT_TRUE(storage.open());
    srv::RankBoard local(storage, 0);
    srv::RedisRanksSettings rs;
    rs.upkeepMs = 0;
    srv::RedisRanks redis(storage, *srv::parseRedisUrl(redisServer.url()), rs);
    ASSERT_TRUE(local.start());
    ASSERT_TRUE(redis.start());

    std::mt19937 rng(11);
    std::vector<srv::StatChange> changes;
    for (std::int64_t seq = 1; seq <= 400; ++seq) {
      std::int64_t row = 1 + rng() % 60, value = static_cast<std::int64_t>(rng() % 12) - 3;
      changes.push_back({row, seq % 5 == 0 ? "Other" : "HighScore", value, seq});
      if (seq % 37 == 0) changes.push_back({row, "HighScore", 1000, seq - 20});  // a late replay of an old change
    }
    for (std::size_t i = 0; i < changes.size(); i += 7) {
      std::vector<srv::StatChange> batch(changes.begin() + i, changes.begin() + std::min(i + 7, changes.size()));
      local.apply(batch);
      redis.apply(batch);
    }
    ASSERT_EQ(redis.pending(), 0u);

    std::vector<std::int64_t> rows;
    for (std::int64_t r = 1; r <= 65; ++r) rows.push_back(r);  // 61..65 have no value
    for (const std::string stat : {"HighScore", "Other", "Missing"}) {
      for (std::int64_t start : {0, 5, 58, 200}) {
        EXPECT_EQ(*local.top(stat, start, 10), *redis.top(stat, start, 10)) << stat << " top from " << start;
      }
      for (std::int64_t row : rows) {
        for (std::int64_t count : {1, 4, 11, 100}) {
          auto expected = local.around(stat, row, count);
          ASSERT_TRUE(expected);
          EXPECT_EQ(*expected, *redis.around(stat, row, count)) << stat << " around " << row << " x" << count;
        }
      }
      EXPECT_EQ(*local.keysOf(stat, rows), *redis.keysOf(stat, rows)) << stat;
    }
    EXPECT_FALSE(local.around("HighScore", 1, 10)->empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
