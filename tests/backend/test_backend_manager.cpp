// The backend manager against the real service in-process: the gate across its parts, and the
// one delivery policy (the client's lane retries and keeps; the manager sends each write once).
#include "tests/backend/test_backend_manager_fixture.h"

#include <set>

#include "runtime/Log.h"

namespace {

using Manager = BackendManagerFixture;

TEST_F(Manager, NothingIsSentBeforeTheLoginOrWhileOffline) {
  build();
  int callbacks = 0;
  auto count = [&](auto&&...) { ++callbacks; };
  auto everything = [&] {
    manager->SubmitStatistic("Trophies", 120);
    manager->UpdateUserData("k", "v", true);
    manager->LogEvent(GameEvents::ShareGame, EventBody("ShareGame", "true"));
    manager->UpdateUserTitleDisplayName("Anna");
    manager->GetPlayerStatistic("HighScore", count);
    manager->GetLeaderboardAroundCurrentUser("HighScore", 1, count);
    manager->GetTopPlayersLeaderboard("HighScore", 1, count);
    manager->GetFriendsLeaderboardAroundCurrentUser("HighScore", 1, count);
    manager->GetPlayerTitleData("x", "k", count);
    manager->GetFriendsList(count);
    manager->AddFriend("x", count);
    manager->RemoveFriend("x", count);
  };
  rt::LogCapture log;
  everything();
  online(false);
  everything();
  online(true);
  settle();
  EXPECT_TRUE(recorder->sent().empty());
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(log.contains("SubmitStats"));

  loginAndSettle();
  recorder->clear();
  online(false);
  everything();
  settle();
  // The writes worth keeping go to the client, which keeps them for the server (here the
  // in-process service stays reachable); reads and friend changes wait for the network.
  std::multiset<std::string> ops;
  for (const auto& r : recorder->sent()) ops.insert(r.op);
  EXPECT_EQ(ops, (std::multiset<std::string>{"data/update", "events/title", "profile/display-name", "stats/update"}));
  EXPECT_EQ(callbacks, 0);
}

// The lane retries a user-data write (five retries at most); one that still fails, or fails
// while offline, is kept and arrives once the server answers again.
TEST_F(Manager, WriteRetries) {
  struct Case {
    int failures;
    bool offline;
    std::size_t attempts;
    bool kept;
  };
  build();
  loginAndSettle();
  const Case cases[] = {{3, false, 4, false}, {6, false, 6, true}, {1, true, 1, true}};
  for (Case c : cases) {
    SCOPED_TRACE(c.failures);
    const std::string key = "retried" + std::to_string(c.failures);
    recorder->failNext("data/update", c.failures);
    if (c.offline) {
      online(false);
      runtime->step(1.0f / 60);  // the manager tells the client of the network
    }
    manager->UpdateUserData(key, "v", true);
    settle();
    online(true);
    EXPECT_EQ(writesOf(key).size(), c.attempts);
    EXPECT_EQ(manager->playerData().UnsyncedWrites() > 0, c.kept);
  }
  recorder->failNext("data/update", 0);
  // The server answers again (the network is back, a read is answered): each kept write once more.
  std::optional<bool> read;
  runtime->step(1.0f / 60);
  manager->GetPlayerStatistic("HighScore", [&](bool ok, int) { read = ok; });
  ASSERT_TRUE(pumpUntil([&] { return read.has_value() && manager->playerData().UnsyncedWrites() == 0; }));
  settle();
  for (Case c : cases)
    EXPECT_EQ(writesOf("retried" + std::to_string(c.failures)).size(), c.attempts + (c.kept ? 1 : 0)) << c.failures;
}

}  // namespace
