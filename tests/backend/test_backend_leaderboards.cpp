// BackendStatistics and BackendLeaderboards through the manager, against the real service
// in-process: verified statistics, the three fetches with their failure events, fake opponents.
#include "tests/backend/test_backend_manager_fixture.h"

#include <algorithm>

namespace {

using Manager = BackendManagerFixture;

TEST_F(Manager, StatisticsAndLeaderboardsWithTheirFailureEvents) {
  build();
  loginAndSettle();
  std::vector<backend::GameResultRecord> verified;
  auto sub = BackendManager::onGameVerifiedEvent.add([&](const backend::GameResultRecord& r) { verified.push_back(r); });
  const auto game = playVerified();
  const int score = game.result.score;
  ASSERT_EQ(verified.size(), 1u);
  EXPECT_EQ(verified[0].score, score);
  EXPECT_EQ(verified[0].xp, game.result.xp);
  EXPECT_EQ(PlayerProfile::playerXP(), game.result.xp) << "the server's XP";
  std::optional<std::pair<bool, int>> got;
  manager->GetPlayerStatistic("HighScore", [&](bool ok, int v) { got = {ok, v}; });
  ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
  EXPECT_EQ(*got, std::make_pair(true, score));

  std::optional<std::pair<bool, float>> local;
  manager->GetPlayerStatisticValue("Score", [&](bool ok, float v) { local = {ok, v}; });
  // Wins: none at login, then the server's count after the verified game.
  EXPECT_EQ(*local, std::make_pair(true, game.result.won ? 1.0f : 0.0f));

  std::optional<bool> standing;
  manager->GetLeaderboardAroundCurrentUser("HighScore", 1, [&](bool ok, const auto& entries) {
    standing = ok && entries.size() == 1 && entries[0].position == 0 && entries[0].statValue == score;
  });
  ASSERT_TRUE(pumpUntil([&] { return standing.has_value(); }));
  EXPECT_TRUE(*standing);

  recorder->clear();
  recorder->failNext("leaderboard/top", 1);
  recorder->failNext("stats/update", 3);  // every try of the lane fails: the statistic is kept
  std::optional<bool> top;
  manager->GetTopPlayersLeaderboard("HighScore", 10, [&](bool ok, const auto& entries) { top = ok || !entries.empty(); });
  auto second = playVerified();
  EXPECT_EQ(top, false);
  std::map<std::string, std::string> events;
  for (const auto& b : recorder->bodies("events/title")) {
    EXPECT_EQ(b["eventName"], "GameError");
    for (auto& [k, v] : b["body"].items()) events[k] = v;
  }
  EXPECT_EQ(events["GetTopPlayersLeaderboardError"], "Injected");
  EXPECT_EQ(events["SubmitStatsError"], "Injectedkey HighScore value " + std::to_string(second.result.score));
}

TEST_F(Manager, FakeOpponentsSkipThePlayerAndFillInTheirAvatars) {
  build();
  std::vector<std::pair<int, std::string>> others;  // score, account
  for (int i = 0; i < 3; ++i) {
    auto& p = peer("device-other-" + std::to_string(i));
    others.emplace_back(peerGame(p).result.score, peerAccount);
    if (i == 1) peerWrite(p, {{"guestAvatarID", "4"}}, true);
  }
  const std::string withAvatar = others[1].second;
  // Board order: higher first, on a tie who reached it first.
  std::stable_sort(others.begin(), others.end(), [](auto& a, auto& b) { return a.first > b.first; });
  loginAndSettle();
  playVerified();
  manager->GetLeaderboardForFakeMP();
  settle();
  ASSERT_TRUE(manager->fakeProfiles());
  ASSERT_EQ(manager->fakeProfiles()->size(), 3u);
  const auto& list = *manager->fakeProfiles();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i]->accountID, others[i].second);  // in board order, without the player
    EXPECT_EQ(list[i]->guestAvatarID, others[i].second == withAvatar ? 4 : 0);
  }

  recorder->failNext("leaderboard/around", 1);
  manager->GetLeaderboardForFakeMP();
  settle();
  EXPECT_EQ(manager->fakeProfiles()->size(), 3u);  // a failed fetch keeps the list
}

}  // namespace
