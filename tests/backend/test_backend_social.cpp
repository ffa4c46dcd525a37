// BackendSocial, BackendAnalytics and other players' data through the manager, against the real
// service in-process: friends and their achievements, news, events.
#include "tests/backend/test_backend_manager_fixture.h"

#include "player/Achievement.h"

namespace {

using Manager = BackendManagerFixture;

// Checks what the manager does around friends, news, events and other players' data, beyond
// passing the calls on. Peers create the accounts and data first, and their ids are copied from
// peerAccount before the player logs in. Each manager call is then settled, and the test compares
// the callback, the local profile and achievements, and the recorded requests.
TEST_F(Manager, AddingFriendsAdvancesTheFriendAchievementsAndRefreshesTheList) {
  build();
  auto& other = peer("device-friend-1");
  (void)other;
  const std::string friendId = peerAccount;
  loginAndSettle();
  // Read after the login, which may change the balance, so the difference below is the reward
  // alone.
  const int coinsBefore = PlayerProfile::totalCoins();

  std::optional<std::pair<bool, std::string>> added;
  manager->AddFriend(friendId, [&](bool ok, const std::string& text) { added = {ok, text}; });
  settle();
  EXPECT_EQ(added, std::make_pair(true, std::string("success")));
  ASSERT_TRUE(manager->friends());
  EXPECT_EQ(manager->friends()->size(), 1u);
  const auto& records = handler->achievementsData()->achievements;
  EXPECT_TRUE(records[0].completed);         // add1friend
  EXPECT_EQ(records[1].completedSteps, 1);   // add10friends
  EXPECT_EQ(records[2].completedSteps, 1);   // add25friends
  // One friend completes only the first achievement, which pays 50; the other two advance a step
  // and pay nothing yet.
  EXPECT_EQ(PlayerProfile::totalCoins(), coinsBefore + 50);
  // The reward must also reach the server, not just the local balance.
  EXPECT_EQ(recorder->bodies("currency/add").at(0)["amount"], 50);

  // Drops the earlier requests so that the single event counted below belongs to the repeated add.
  recorder->clear();
  manager->AddFriend(friendId, [&](bool ok, const std::string& text) { added = {ok, text}; });
  settle();
  // The value left from the first add was true, so false also proves that the second callback ran.
  EXPECT_FALSE(added->first);
  EXPECT_FALSE(added->second.empty());
  ASSERT_EQ(recorder->bodies("events/title").size(), 1u);
  EXPECT_TRUE(recorder->bodies("events/title")[0]["body"].contains("AddFriendError"));

  manager->RemoveFriend(friendId, [&](bool ok, const std::string& text) { added = {ok, text}; });
  settle();
  EXPECT_EQ(added, std::make_pair(true, std::string("success")));
}

// The server made the friend but its answer never came: adding again answers "already a
// friend", and the reward is paid from the friend list, once.
TEST_F(Manager, AFriendWhoseAddAnswerWasLostIsRewardedFromTheFriendList) {
  build();
  peer("device-friend-2");
  const std::string friendId = peerAccount;
  loginAndSettle();
  bool made = false;
  // Goes straight to the client, past the manager, so the friend exists on the server while no
  // achievement has moved.
  manager->link().client()->addFriend({friendId}, [&](const auto&) { made = true; }, nullptr);  // unheard by the game
  ASSERT_TRUE(pumpUntil([&] { return made; }));
  // Taken once the friendship is made, so the 50 coins can only come from the manager's own
  // AddFriend() below.
  const int coinsBefore = PlayerProfile::totalCoins();
  std::optional<std::pair<bool, std::string>> added;
  manager->AddFriend(friendId, [&](bool ok, const std::string& text) { added = {ok, text}; });
  settle();
  ASSERT_TRUE(added);
  EXPECT_FALSE(added->first);
  const auto& records = handler->achievementsData()->achievements;
  EXPECT_TRUE(records[0].completed);        // add1friend
  EXPECT_EQ(records[1].completedSteps, 1);  // add10friends
  EXPECT_EQ(PlayerProfile::totalCoins(), coinsBefore + 50);
  // Reads the list again with the friend still in it; records refers to the live data, so a second
  // payment would show as another step.
  manager->GetFriendsList({});
  settle();
  EXPECT_EQ(records[1].completedSteps, 1) << "paid once";
}

TEST_F(Manager, NewsEventsAndOtherPlayersData) {
  build();
  std::optional<bool> news;
  // Folds three checks into one: false means the callback came with ok false and both texts empty.
  // If it never came, news stays empty and the comparison fails.
  manager->FetchTitleNews([&](bool ok, const std::string& t, const std::string& b) { news = ok || !t.empty() || !b.empty(); });
  settle();
  EXPECT_EQ(news, false);  // no items; and no gate: sent before the login

  auto& other = peer("device-other-data");
  // Two writes, because each carries one permission: the avatar is public and the secret stays
  // private.
  peerWrite(other, {{"guestAvatarID", "6"}}, true);
  peerWrite(other, {{"secret", "x"}});
  const std::string otherId = peerAccount;
  loginAndSettle();
  // Removes the login's own requests, so the event count below covers only LogEvent().
  recorder->clear();
  manager->LogEvent(GameEvents::ShareGame, EventBody("ShareGame", "true"));
  std::vector<std::pair<bool, std::string>> reads;
  for (const char* key : {"guestAvatarID", "secret"})
    manager->GetPlayerTitleData(otherId, key, [&](bool ok, const std::string& v) { reads.emplace_back(ok, v); });
  std::vector<std::string> images;
  manager->GetProfileImage(otherId, 3, [&](const std::string& s) { images.push_back(s); });  // known: no call
  manager->GetProfileImage(otherId, -1, [&](const std::string& s) { images.push_back("looked up " + s); });
  settle();
  auto events = recorder->bodies("events/title");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["eventName"], "ShareGame");
  EXPECT_EQ(events[0]["body"], nlohmann::json({{"ShareGame", "true"}}));
  // The private key gives the reader a plain failure with no value, while the public one arrives
  // as text.
  EXPECT_EQ(reads, (std::vector<std::pair<bool, std::string>>{{true, "6"}, {false, ""}}));
  // Number 3 stays silent, so the one entry comes from the lookup with -1.
  EXPECT_EQ(images.size(), 1u);
  EXPECT_EQ(EventBody("ShareGame", "true").BeautyString(), "\nkey : ShareGame\nvalue : true");
}

}  // namespace
