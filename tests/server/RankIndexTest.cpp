// The order-statistic index against a brute-force ranking of the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "server/RankIndex.h"

namespace {

// Every update goes both to the index and to a plain map, where assigning to a row replaces its
// older value. On every hundredth step, starting with step 0, the map is sorted and compared with
// the index. The seed is fixed, so a failing step fails again on the next run.
TEST(RankIndexTest, MatchesBruteForceRankingUnderRandomUpdates) {
  srv::RankIndex index;
  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> truth;  // row -> (value, seq)
  std::mt19937 rng(7);
  std::int64_t seq = 0;
  for (int step = 0; step < 3000; ++step) {
    std::int64_t row = rng() % 200, value = rng() % 50;  // many ties
    index.upsert(row, value, ++seq);
    truth[row] = {value, seq};
    if (step % 100 != 0) continue;
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> sorted;
    // The negated value puts high values first, and among ties the lower seq wins: value 7 with
    // seq 3 sorts before 7 with seq 9, and both before value 5.
    for (auto& [r, vs] : truth) sorted.emplace_back(-vs.first, vs.second, r);
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(index.size(), sorted.size());
    for (std::size_t pos = 0; pos < sorted.size(); ++pos) {
      auto e = index.entryOf(std::get<2>(sorted[pos]));
      ASSERT_TRUE(e);
      ASSERT_EQ(e->position, static_cast<std::int64_t>(pos));
    }
    auto window = index.range(10, 5);
    // At step 0 one row exists, so the window must be empty; with 12 rows it would hold 2.
    ASSERT_EQ(window.size(), std::min<std::size_t>(5, sorted.size() > 10 ? sorted.size() - 10 : 0));
    for (std::size_t i = 0; i < window.size(); ++i) EXPECT_EQ(window[i].rowId, std::get<2>(sorted[10 + i]));
  }
}

TEST(RankIndexTest, OlderChangesAreIgnoredAndEdgesAreSafe) {
  srv::RankIndex index;
  index.upsert(1, 50, 10);
  index.upsert(1, 99, 5);  // replayed older change
  EXPECT_EQ(index.entryOf(1)->value, 50);
  EXPECT_FALSE(index.entryOf(2));
  EXPECT_TRUE(index.range(1, 5).empty());
  EXPECT_EQ(index.range(-3, 5).size(), 1u);
}

}  // namespace
