// The backend manager against the real service in-process: login and loading, the gates,
// write retries, statistics and leaderboards, fake opponents, friends, news and events.
#include "tests/backend/test_backend_manager_fixture.h"

#include "player/Achievement.h"
#include "core/Game.h"
#include "runtime/Log.h"

namespace {

using Manager = BackendManagerFixture;

TEST_F(Manager, FirstLoginOfANewDeviceWritesTheDefaults) {
  build();
  manager->setGuestAvatarIndex(2);
  PlayerPreference::playerName("Anna Maria");
  manager->Login(LoginType::Guest);
  EXPECT_EQ(controller->startUp().splashScreenStatusLabel->text(), "Logging in...");
  ASSERT_TRUE(pumpUntil([&] { return !setupResults.empty(); }));
  EXPECT_EQ(setupResults, std::vector<bool>{true});
  EXPECT_EQ(controller->startUp().splashScreenStatusLabel->text(), "Fetching game progress data");
  settle();

  EXPECT_TRUE(manager->loggedInToCurrentSession());
  EXPECT_TRUE(manager->isNewAccount());
  EXPECT_EQ(PlayerPreference::launchCount(), 1);
  EXPECT_EQ(PlayerPreference::loginType(), LoginType::Guest);
  EXPECT_TRUE(PlayerPreference::isLoggedIn());
  EXPECT_EQ(writesOf("guestAvatarID"), (std::vector<std::string>{"2", "2"}));
  EXPECT_EQ(writesOf("adsRemoved"), std::vector<std::string>{"false"});
  EXPECT_TRUE(writesOf("playerXP").empty()) << "XP and wins are the server's";
  ASSERT_EQ(writesOf("achievements").size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(writesOf("achievements")[0])["achievements"].size(), DefaultAchievements().size());
  EXPECT_TRUE(recorder->bodies("stats/update").empty());
  EXPECT_EQ(manager->winCount(), 0);
  EXPECT_EQ(PlayerProfile::playerXP(), 0);
  // Signed deals held for play: one ahead and an offline batch per board.
  EXPECT_EQ(recorder->bodies("game/batch").size(), 3u);
  EXPECT_EQ(manager->HeldDeals(Difficulty::Hard), 11);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);  // the built-in starting "CN" balance: a fresh installation keeps its coins
  EXPECT_EQ(PlayerPreference::coins(), 1000);
  EXPECT_EQ(Game::remoteGameVersion, 7);
  // The display name is the first word; the accepted one becomes the name and the label.
  EXPECT_EQ(recorder->bodies("profile/display-name").at(0)["displayName"], "Anna");
  EXPECT_EQ(PlayerProfile::playerName(), "Anna");
  EXPECT_EQ(controller->hud().localPlayerNameLabel->text(), "Anna");
  ASSERT_TRUE(manager->fakeProfiles());
  EXPECT_TRUE(manager->fakeProfiles()->empty());  // no other player has a "HighScore" yet

  // The service holds what was written (the avatar is public, so it reads as "2").
  auto& p = peer("device-0000000000000000000000000001");
  auto stored = peerRead(p);
  EXPECT_EQ(stored["guestAvatarID"].value, "2");
  EXPECT_EQ(stored["guestAvatarID"].permission, backend::UserDataPermission::Public);
  EXPECT_EQ(stored["adsRemoved"].permission, backend::UserDataPermission::Private);
}

TEST_F(Manager, ReturningLoginTakesStoredAvatarXPAchievementsAndWins) {
  int xp = 0, wins = 0;
  {
    build();  // seed the account as an earlier run would have left it
    auto& p = peer("device-0000000000000000000000000001");
    peerWrite(p, {{"guestAvatarID", "5"}}, true);
    peerWrite(p, {{"adsRemoved", "true"},
                  {"achievements",
                   R"({"achievements":[{"achievementID":"add1friend","completedSteps":1,"stepsToComplete":1,"completed":true}]})"}});
    for (double skill : {0.1, 1.0, 1.0}) {
      auto g = peerGame(p, skill);
      xp += g.result.xp;
      wins += g.result.won ? 1 : 0;
    }
  }
  loginAndSettle();
  EXPECT_FALSE(manager->isNewAccount());
  EXPECT_EQ(manager->guestAvatarIndex(), 5);
  EXPECT_TRUE(writesOf("guestAvatarID").empty());
  EXPECT_TRUE(writesOf("adsRemoved").empty());
  EXPECT_EQ(PlayerProfile::playerXP(), xp) << "the server's, from the games it verified";
  EXPECT_TRUE(writesOf("playerXP").empty());
  EXPECT_EQ(manager->winCount(), wins);
  EXPECT_TRUE(recorder->bodies("stats/update").empty());
  ASSERT_TRUE(handler->achievementsData());
  ASSERT_EQ(handler->achievementsData()->achievements.size(), 1u);
  EXPECT_TRUE(handler->achievementsData()->achievements[0].completed);
  EXPECT_TRUE(writesOf("achievements").empty());
}

TEST_F(Manager, TheAvatarChosenInThisRunWinsOverTheStoredOne) {
  struct Case {
    const char* stored;  // nullptr: the account has none
    int chosen;          // -1: none chosen in this run
    int index;
    std::vector<std::string> writes;
  } cases[] = {
      {"5", -1, 5, {}},             // a returning player's avatar is taken as stored
      {"5", 3, 3, {"3", "3"}},      // one picked at the sign-up of this run replaces it (sent
      {nullptr, 2, 2, {"2", "2"}},  // with the sign-up and again by the login's rule)
      {nullptr, -1, 0, {"0"}},      // nothing at all: the first avatar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " / " + std::to_string(c.chosen));
    TearDown();
    SetUp();
    build();
    auto& p = peer("device-0000000000000000000000000001");
    if (c.stored) peerWrite(p, {{"guestAvatarID", c.stored}}, true);
    else peerWrite(p, {{"adsRemoved", "false"}});  // an account that exists, without an avatar
    manager->setGuestAvatarIndex(c.chosen);
    loginAndSettle();
    EXPECT_EQ(manager->guestAvatarIndex(), c.index);
    EXPECT_EQ(writesOf("guestAvatarID"), c.writes);
    EXPECT_EQ(peerRead(p)["guestAvatarID"].value, std::to_string(c.index));
  }
}

TEST_F(Manager, StoredValuesThatDoNotReadAsNumbersBecomeZero) {
  for (const char* avatar : {"-3", "abc", "12abc", ""}) {
    SCOPED_TRACE(avatar);
    TearDown();
    SetUp();
    build();
    auto& p = peer("device-0000000000000000000000000001");
    peerWrite(p, {{"guestAvatarID", avatar}});
    loginAndSettle();
    EXPECT_EQ(manager->guestAvatarIndex(), 0);
  }
}

TEST_F(Manager, LoginErrorTexts) {
  using backend::BackendErrorCode;
  struct Case {
    BackendErrorCode code;
    const char* detail;
    const char* text;
  };
  const Case cases[] = {
      {BackendErrorCode::InvalidParams, "Password", "Invalid Password"},
      {BackendErrorCode::InvalidParams, "Username", "Invalid Username"},
      {BackendErrorCode::InvalidParams, "", "Error 400: Bad"},
      {BackendErrorCode::AccountNotFound, "",
       "Account not found. Register a new account, or log in with this device's identifier"},
      {BackendErrorCode::AccountBanned, "", "Account Banned"},
      {BackendErrorCode::InvalidUsernameOrPassword, "", "Invalid Username or Password"},
      {BackendErrorCode::InvalidUsername, "", "Invalid Username"},
      {BackendErrorCode::InternalError, "", "Error 400: Bad"},
  };
  build();
  for (const auto& c : cases) {
    backend::BackendError e;
    e.error = c.code;
    e.httpCode = 400;
    e.errorMessage = "Bad";
    if (*c.detail) e.errorDetails[c.detail] = {"wrong"};
    rt::LogCapture log;
    manager->OnLoginEvent(false, LoginType::None, false, e);
    EXPECT_TRUE(log.has(std::string("OnLoginError : ") + c.text)) << c.text;
    EXPECT_FALSE(manager->loggedInToCurrentSession());
  }
}

TEST_F(Manager, OfflineLoginShowsNoInternetAndGoesOnWithoutTheBackend) {
  build();
  online(false);
  rt::LogCapture log;
  manager->Login(LoginType::Guest);
  EXPECT_EQ(setupResults, std::vector<bool>{false});
  EXPECT_TRUE(DialogBox::showingDialog());
  EXPECT_TRUE(log.has("Show No Internet Check your Internet connection OK autoClose? False"));
  online(true);
  manager->Login(LoginType::None);
  settle();
  EXPECT_TRUE(recorder->sent().empty());
}

TEST_F(Manager, UnreachableServiceOnANewDeviceAsksAgainThroughTheGuestWindow) {
  // A transport whose service is down: nothing answers, as with no server at all.
  struct Down : backend::Transport {
    void send(backend::TransportRequest, Done done) override {
      backend::TransportReply r;
      r.failure = "connection refused";
      done(r);
    }
    std::string describe() const override { return "down"; }
  };
  build(std::make_unique<Down>());
  rt::LogCapture log;
  manager->Login(LoginType::Guest);
  ASSERT_TRUE(pumpUntil([&] { return DialogBox::showingDialog(); }));
  EXPECT_TRUE(log.contains("Show Alert Could not connect to game server. \nCheck your Internet connection OK"));
  EXPECT_TRUE(setupResults.empty());
  EXPECT_FALSE(manager->loggedInToCurrentSession());
  DialogBox::ForceCloseDialogWithCancelCallback();
  EXPECT_TRUE(log.has("Show login screen again"));
  EXPECT_EQ(recorder->sent().size(), 1u);  // the failed login's error event is not sent

  // A device that logged in before goes on without the backend and sees no dialog.
  PlayerPreference::isLoggedIn(true);
  manager->Login(LoginType::Guest);
  ASSERT_TRUE(pumpUntil([&] { return !setupResults.empty(); }));
  EXPECT_EQ(setupResults, std::vector<bool>{false});
  EXPECT_TRUE(log.has("Already logged in allow player to play the game"));
  EXPECT_FALSE(DialogBox::showingDialog());
}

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
    EXPECT_EQ(manager->UnsyncedWrites() > 0, c.kept);
  }
  recorder->failNext("data/update", 0);
  // The server answers again (the network is back, a read is answered): each kept write once more.
  std::optional<bool> read;
  runtime->step(1.0f / 60);
  manager->GetPlayerStatistic("HighScore", [&](bool ok, int) { read = ok; });
  ASSERT_TRUE(pumpUntil([&] { return read.has_value() && manager->UnsyncedWrites() == 0; }));
  settle();
  for (Case c : cases)
    EXPECT_EQ(writesOf("retried" + std::to_string(c.failures)).size(), c.attempts + (c.kept ? 1 : 0)) << c.failures;
}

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

TEST_F(Manager, AddingFriendsAdvancesTheFriendAchievementsAndRefreshesTheList) {
  build();
  auto& other = peer("device-friend-1");
  (void)other;
  const std::string friendId = peerAccount;
  loginAndSettle();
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
  EXPECT_EQ(PlayerProfile::totalCoins(), coinsBefore + 50);
  EXPECT_EQ(recorder->bodies("currency/add").at(0)["amount"], 50);

  recorder->clear();
  manager->AddFriend(friendId, [&](bool ok, const std::string& text) { added = {ok, text}; });
  settle();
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
  manager->client()->addFriend({friendId}, [&](const auto&) { made = true; }, nullptr);  // unheard by the game
  ASSERT_TRUE(pumpUntil([&] { return made; }));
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
  manager->GetFriendsList({});
  settle();
  EXPECT_EQ(records[1].completedSteps, 1) << "paid once";
}

TEST_F(Manager, NewsEventsAndOtherPlayersData) {
  build();
  std::optional<bool> news;
  manager->FetchTitleNews([&](bool ok, const std::string& t, const std::string& b) { news = ok || !t.empty() || !b.empty(); });
  settle();
  EXPECT_EQ(news, false);  // no items; and no gate: sent before the login

  auto& other = peer("device-other-data");
  peerWrite(other, {{"guestAvatarID", "6"}}, true);
  peerWrite(other, {{"secret", "x"}});
  const std::string otherId = peerAccount;
  loginAndSettle();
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
  EXPECT_EQ(reads, (std::vector<std::pair<bool, std::string>>{{true, "6"}, {false, ""}}));
  EXPECT_EQ(images.size(), 1u);
  EXPECT_EQ(EventBody("ShareGame", "true").BeautyString(), "\nkey : ShareGame\nvalue : true");
}

TEST(ManagerText, FirstWordAndParseInt) {
  EXPECT_EQ(BackendManager::FirstWord("Anna Maria"), "Anna");
  EXPECT_EQ(BackendManager::FirstWord(" Anna"), "");
  EXPECT_EQ(BackendManager::FirstWord("Anna\tB"), "Anna");
  EXPECT_EQ(BackendManager::FirstWord("Solo"), "Solo");
  // Any Unicode white space ends the word: no-break, em and ideographic spaces.
  EXPECT_EQ(BackendManager::FirstWord("Anna\xC2\xA0Maria"), "Anna");
  EXPECT_EQ(BackendManager::FirstWord("Anna\xE2\x80\x83Maria"), "Anna");
  EXPECT_EQ(BackendManager::FirstWord("\xE5\xB1\xB1\xE7\x94\xB0\xE3\x80\x80\xE5\xA4\xAA"), "\xE5\xB1\xB1\xE7\x94\xB0");
  EXPECT_EQ(BackendManager::FirstWord("J\xC3\xBCrg"), "J\xC3\xBCrg") << "letters are not white space";
  EXPECT_EQ(BackendManager::ParseInt("42"), 42);
  EXPECT_EQ(BackendManager::ParseInt("-3"), -3);
  for (const char* bad : {"", "x", "4x", " 4", "99999999999"}) EXPECT_EQ(BackendManager::ParseInt(bad), 0) << bad;
}

}  // namespace
