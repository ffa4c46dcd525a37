// BackendLogin through the manager, against the real service in-process: the first and a
// returning login, what each side keeps (the reconciliation applied), login errors, offline and
// an unreachable service.
#include "tests/backend/test_backend_manager_fixture.h"

#include "core/Game.h"
#include "player/Achievement.h"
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
  EXPECT_EQ(manager->games().HeldDeals(Difficulty::Hard), 11);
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

}  // namespace
