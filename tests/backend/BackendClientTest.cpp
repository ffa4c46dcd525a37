// The backend client over both transports: in-process (embedded, SQLite in the data directory)
// and HTTP to a real memory-backend on loopback, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "backend/client/BackendClient.h"
#include "backend/client/EmbeddedTransport.h"
#include "backend/client/HttpTransport.h"
#include "server/ServerLog.h"
#include "tests/backend/support/ClientAwait.h"
#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/support/NeededService.h"

namespace {

using namespace backend;
namespace fs = std::filesystem;

using testsupport::await;
using testsupport::Outcome;
using testsupport::guestLogin;
using testsupport::httpOptions;

// Runs the same player scenarios through the backend client over each transport, chosen by the
// test parameter: the service in-process, or a server process on SQLite or PostgreSQL. SetUp
// prepares the database and starts the server where one is needed, newClient connects clients to
// that shared storage, and run starts a request and waits on the common dispatcher for its
// outcome. Two clients of one test therefore meet as two players of the same service. The plain
// tests after the fixture cover a server that is absent or stops, and accounts kept on disk
// between runs.
class BackendClientTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    dir_ = testsupport::makeTempDir("memory-client-");
    // The embedded service lives inside the client's transport, so there is no process to start;
    // newClient gives it its settings.
    if (GetParam() == "embedded") return;
    std::string db = "sqlite:" + dir_ + "/server.sqlite";
    if (GetParam() == "http_postgres") {
      auto* pg = testsupport::TestPostgres::get();
      MEMORY_NEED_SERVICE(pg, "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
      db = "postgres:" + pg->newDatabase();
    }
    // The setup is written to the database before the server starts on it. The 100 CN here must
    // match the amount newClient gives the embedded service, since the tests expect the same
    // balances over every transport.
    ASSERT_TRUE(testsupport::runAdmin(db, {"set-currency", "CN", "100"}));
    ASSERT_TRUE(testsupport::runAdmin(db, {"set-statistic", "HighScore", "max"}));
    ASSERT_TRUE(testsupport::runAdmin(db, {"set-statistic", "Score", "sum"}));
    ASSERT_TRUE(testsupport::runAdmin(db, {"add-news", "Welcome", "Have fun"}));
    server_ = std::make_unique<testsupport::ServerProcess>(db);
    ASSERT_TRUE(server_->started());
  }
  void TearDown() override {
    // Order matters: clients go first, while the server they talk to is still up, and the
    // directory goes last, because the embedded clients and the SQLite server keep their database
    // files in it.
    clients_.clear();
    server_.reset();
    fs::remove_all(dir_);
  }

  BackendClient& newClient() {
    std::unique_ptr<Transport> transport;
    if (GetParam() == "embedded") {
      EmbeddedTransport::Options o;
      o.dataDir = dir_;
      // Replaces the built-in starting balance of 1000 with the 100 that the HTTP variants get
      // from set-currency.
      o.currencies = {{"CN", 100}};
      o.settings.rankRefreshMs = 0;  // two clients here are two service instances on one file
      transport = std::make_unique<EmbeddedTransport>(o);
    } else {
      transport = std::make_unique<HttpTransport>(httpOptions(server_->url()));
    }
    // The vector holds pointers, so a reference returned earlier stays valid when a later client
    // makes the vector grow. It ends with clients_.clear() in TearDown.
    clients_.push_back(std::make_unique<BackendClient>(std::move(transport), dispatcher_));
    clients_.back()->setTitleId("memory");
    return *clients_.back();
  }

  // `start` receives a success and an error callback and must pass both to one request; the
  // outcome then holds either a result or an error.
  template <class R, class Start>
  Outcome<R> run(Start start) {
    return await<R>(dispatcher_, start);
  }

  // Declared before clients_, so it is destroyed after the clients that were built with it.
  rt::Dispatcher dispatcher_;
  std::string dir_;
  std::unique_ptr<testsupport::ServerProcess> server_;
  std::vector<std::unique_ptr<BackendClient>> clients_;
};

// One long story in which later steps lean on earlier ones: the balance of 200 on the reward, the
// boards on both verified games, and the friend board on the friendship.
TEST_P(BackendClientTest, PlayerIsCreatedPaidRankedAndBefriended) {
  BackendClient& a = newClient();
  BackendClient& b = newClient();
  auto loginA = run<LoginResult>([&](auto ok, auto err) { a.loginWithCustomId(guestLogin("device-client-a"), ok, err); });
  ASSERT_TRUE(loginA.result) << loginA.error->GenerateErrorReport();
  EXPECT_TRUE(loginA.result->newlyCreated);
  EXPECT_TRUE(a.isLoggedIn());
  const auto& info = loginA.result->infoResultPayload;
  ASSERT_TRUE(info.userVirtualCurrency);
  EXPECT_EQ(info.userVirtualCurrency->at("CN"), 100);
  ASSERT_TRUE(info.accountInfo);
  EXPECT_EQ(info.accountInfo->accountId, loginA.result->accountId);
  EXPECT_TRUE(info.userData && info.userData->empty());
  EXPECT_TRUE(info.playerStatistics && info.playerStatistics->empty());

  auto named = run<UpdateUserTitleDisplayNameResult>(
      [&](auto ok, auto err) { a.updateUserTitleDisplayName({"Anna"}, ok, err); });
  ASSERT_TRUE(named.result);
  EXPECT_EQ(named.result->displayName, "Anna");

  auto paid = run<ModifyUserVirtualCurrencyResult>(
      [&](auto ok, auto err) { a.addUserVirtualCurrency({"CN", 100, "achievement:rateus"}, ok, err); });
  ASSERT_TRUE(paid.result);
  EXPECT_EQ(paid.result->balance, 200);
  // The same call as the reward above but without a reason, so it is refused and the balance stays
  // at 200. The subtraction of 500 that follows is then more than the account holds and ends in a
  // 409.
  auto unpaid = run<ModifyUserVirtualCurrencyResult>(
      [&](auto ok, auto err) { a.addUserVirtualCurrency({"CN", 50, ""}, ok, err); });
  ASSERT_TRUE(unpaid.error);
  EXPECT_EQ(unpaid.error->httpCode, 403) << "coins come only as a reward the server can check";
  auto overdrawn = run<ModifyUserVirtualCurrencyResult>(
      [&](auto ok, auto err) { a.subtractUserVirtualCurrency({"CN", 500}, ok, err); });
  ASSERT_TRUE(overdrawn.error);
  EXPECT_EQ(overdrawn.error->error, BackendErrorCode::InsufficientFunds);
  EXPECT_EQ(overdrawn.error->httpCode, 409);

  // Two writes start together, but only the first has callbacks, so its answer alone ends the
  // wait. One value is public and the other private, which B's read near the end depends on.
  auto wrote = run<UpdateUserDataResult>([&](auto ok, auto err) {
    a.updateUserData({{{"guestAvatarID", "2"}}, UserDataPermission::Public}, ok, err);
    a.updateUserData({{{"note", "0"}}, UserDataPermission::Private}, nullptr, nullptr);
  });
  ASSERT_TRUE(wrote.result);

  // A verified game: a signed deal, played, sent back with its log; the server's replay answers.
  std::mt19937_64 rng(11);
  // Returns the score played and the server's answer, if there was one. A failed start is only
  // recorded with EXPECT, since ASSERT cannot leave a lambda that returns a value; the empty
  // optional then stops the test at the caller's ASSERT. Both returns must have the same type,
  // which is why the early one spells it out.
  auto playVerified = [&](BackendClient& who, double skill) {
    auto started = run<StartGameResult>([&](auto ok, auto err) { who.startGame({"Normal"}, ok, err); });
    EXPECT_TRUE(started.result);
    if (!started.result) return std::pair<int, std::optional<UpdatePlayerStatisticsResult>>{0, std::nullopt};
    // The cards come from the seed the server dealt, so the score is not known in advance and
    // later checks compare with what was really played.
    auto game = testsupport::playGame(started.result->deal.seed, Difficulty::Normal, rng, skill);
    UpdatePlayerStatisticsRequest request;
    request.statistics = {{"HighScore", game.result.score, std::nullopt}};
    request.game = nlohmann::json{{"deal", started.result->deal.wire}, {"log", game.log.toJson()}};
    auto submitted = run<UpdatePlayerStatisticsResult>([&](auto ok, auto err) { who.updatePlayerStatistics(request, ok, err); });
    return std::pair{game.result.score, submitted.result};
  };
  auto [scoreA, submitted] = playVerified(a, 0.2);
  ASSERT_TRUE(submitted);
  ASSERT_TRUE(submitted->game);
  EXPECT_EQ(submitted->game->score, scoreA);
  // This is the account's first game, so its XP equals that one score.
  EXPECT_EQ(submitted->xp, std::optional<int>(scoreA));
  // Looked up by name, so other statistics in the answer and their order do not matter.
  auto high = std::find_if(submitted->statistics.begin(), submitted->statistics.end(),
                           [](const StatisticValue& s) { return s.statisticName == "HighScore"; });
  ASSERT_NE(high, submitted->statistics.end());
  EXPECT_EQ(high->value, scoreA);

  auto loginB = run<LoginResult>([&](auto ok, auto err) { b.loginWithCustomId(guestLogin("device-client-b"), ok, err); });
  ASSERT_TRUE(loginB.result);
  auto [scoreB, submittedB] = playVerified(b, 1.0);
  ASSERT_TRUE(submittedB);
  // B plays with more skill, but the test does not count on B winning. With 300 for A and 500 for
  // B this is false, A stands at position 1 and B is row 0 of the friend board; with 300 each, A
  // submitted first and keeps position 0.
  const bool aAhead = scoreA >= scoreB;  // on a tie, who reached it first

  // Asks for a single row around the caller, so the one entry that comes back must be A's own,
  // whatever its position.
  GetLeaderboardAroundPlayerRequest around{"HighScore", "", 1, {true, true, false, false}};
  auto standing = run<GetLeaderboardResult>([&](auto ok, auto err) { a.getLeaderboardAroundPlayer(around, ok, err); });
  ASSERT_TRUE(standing.result);
  ASSERT_EQ(standing.result->leaderboard.size(), 1u);
  EXPECT_EQ(standing.result->leaderboard[0].position, aAhead ? 0 : 1);
  EXPECT_EQ(standing.result->leaderboard[0].displayName, "Anna");
  EXPECT_EQ(standing.result->leaderboard[0].profile.displayName, std::optional<std::string>("Anna"));

  auto befriended = run<FriendChangeResult>(
      [&](auto ok, auto err) { a.addFriend({loginB.result->accountId}, ok, err); });
  ASSERT_TRUE(befriended.result);
  auto friends = run<GetFriendsListResult>([&](auto ok, auto err) { a.getFriendsList({}, ok, err); });
  ASSERT_TRUE(friends.result);
  ASSERT_EQ(friends.result->friends.size(), 1u);
  EXPECT_EQ(friends.result->friends[0].accountId, loginB.result->accountId);
  auto friendBoard = run<GetLeaderboardResult>(
      [&](auto ok, auto err) { a.getFriendLeaderboardAroundPlayer({"HighScore", 10, {}}, ok, err); });
  ASSERT_TRUE(friendBoard.result);
  // Two rows for one friend: the friend board includes the caller as well.
  ASSERT_EQ(friendBoard.result->leaderboard.size(), 2u);
  EXPECT_EQ(friendBoard.result->leaderboard[aAhead ? 1 : 0].accountId, loginB.result->accountId);

  // B sees A's public avatar, not A's private XP.
  auto seen = run<GetUserDataResult>(
      [&](auto ok, auto err) { b.getUserData({loginA.result->accountId, {"guestAvatarID", "note"}}, ok, err); });
  ASSERT_TRUE(seen.result);
  // Two keys were asked for and one comes back: the private note is left out without failing the
  // request.
  EXPECT_EQ(seen.result->data.size(), 1u);
  EXPECT_EQ(seen.result->data.at("guestAvatarID").value, "2");

  auto event = run<WriteEventResult>(
      [&](auto ok, auto err) { a.writeTitleEvent({"Login", {{"loginType", "Guest"}}}, ok, err); });
  ASSERT_TRUE(event.result);
  EXPECT_GT(event.result->timestampMs, 0);
}

// Covers a request made before any login and a login the service rejects, and checks each part of
// the error a caller may rely on.
TEST_P(BackendClientTest, ErrorsCarryCodeHttpCodeMessageAndDetails) {
  BackendClient& c = newClient();
  auto early = run<GetTitleNewsResult>([&](auto ok, auto err) { c.getTitleNews({1}, ok, err); });
  ASSERT_TRUE(early.error);
  EXPECT_EQ(early.error->error, BackendErrorCode::NotAuthenticated);
  EXPECT_EQ(early.error->httpCode, 401);

  LoginWithCustomIdRequest bad = guestLogin("no spaces allowed");
  auto refused = run<LoginResult>([&](auto ok, auto err) { c.loginWithCustomId(bad, ok, err); });
  ASSERT_TRUE(refused.error);
  // Compared as a number to pin the value behind the enum name; the report below must show the
  // same error by name, along with the field at fault.
  EXPECT_EQ(static_cast<int>(refused.error->error), 1000);
  EXPECT_EQ(refused.error->httpCode, 400);
  EXPECT_EQ(refused.error->errorDetails.count("customId"), 1u);
  std::string report = refused.error->GenerateErrorReport();
  EXPECT_NE(report.find("InvalidParams"), std::string::npos) << report;
  EXPECT_NE(report.find("customId"), std::string::npos) << report;
  EXPECT_FALSE(c.isLoggedIn());
}

// Names that could pass for another player's or break the boards, refused alike by the game's
// check and by the service; and names of real scripts both accept. "é" typed decomposed is
// stored composed (one spelling per name).
TEST_P(BackendClientTest, SpoofingNamesAreRefusedByTheGameAndTheServiceAlike) {
  BackendClient& c = newClient();
  // Renaming needs a logged-in account. All the names below are tried on this one, so a refused
  // name must leave it usable for the next.
  ASSERT_FALSE(run<LoginResult>([&](auto ok, auto err) { c.loginWithCustomId(guestLogin("device-names"), ok, err); }).error);
  struct Case {
    const char* what;
    std::string name;
    std::string stored;  // "" when refused
  };
  // One letter followed by 24 combining acute accents: 25 code points, or 49 bytes in UTF-8,
  // though it is drawn as a single character.
  const std::string e24 = "e" + [] {
    std::string marks;
    for (int i = 0; i < 24; ++i) marks += "\u0301";
    return marks;
  }();
  // The DEL entry is split into two literals because a hex escape takes in every hex digit after
  // it, and the "a" would otherwise become part of the escape. The accent entries mark out the
  // rule from both sides: five on one letter are refused, while the single one in "Jose" is
  // accepted.
  const Case cases[] = {
      {"right-to-left override", "Bob\u202Enimda", ""},
      {"right-to-left mark", "\u200FAnna", ""},
      {"isolate", "\u2067Anna\u2069", ""},
      {"zero-width only", "\u200B\u200C\u200D", ""},
      {"word joiner and BOM only", "\u2060\uFEFF", ""},
      {"Hangul filler only", "\u3164\u3164", ""},
      {"C1 control", "Ann\u0085a", ""},
      {"C0 control", "Ann\ta", ""},
      {"DEL", "Ann\x7F" "a", ""},
      {"single space", " ", ""},
      {"ideographic spaces only", "\u3000\u3000", ""},
      {"no-break space only", "\u00A0", ""},
      {"24 accents on one e", e24, ""},
      {"five accents on one e", "e\u0301\u0302\u0303\u0304\u0308", ""},
      {"accents on nothing", "\u0301\u0302", ""},
      {"plain", "Anna", "Anna"},
      {"decomposed e acute", "Jose\u0301", "Jos\u00E9"},
      {"Vietnamese", "Nguy\u1EC5n", "Nguy\u1EC5n"},
      {"Thai", "\u0E2A\u0E21\u0E0A\u0E32\u0E22", "\u0E2A\u0E21\u0E0A\u0E32\u0E22"},
      {"Devanagari", "\u0915\u094D\u0937\u093F", "\u0915\u094D\u0937\u093F"},
      {"emoji family with joiners", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"heart with variation selector", "Ann\u2764\uFE0F", "Ann\u2764\uFE0F"},
  };
  for (const auto& k : cases) {
    const bool refused = k.stored.empty();
    // The game's own check needs no request and returns an empty text for a name it accepts.
    // Holding it and the service to the same table makes the test fail when a rule changes on one
    // side only.
    EXPECT_EQ(!BackendClient::displayNameProblem(k.name).empty(), refused) << "the game, " << k.what;
    auto r = run<UpdateUserTitleDisplayNameResult>(
        [&](auto ok, auto err) { c.updateUserTitleDisplayName({k.name}, ok, err); });
    if (refused) {
      ASSERT_TRUE(r.error) << "the service, " << k.what;
      EXPECT_EQ(r.error->error, BackendErrorCode::InvalidDisplayName) << k.what;
      EXPECT_EQ(r.error->httpCode, 400);
    } else {
      ASSERT_FALSE(r.error) << "the service, " << k.what << ": " << r.error->errorMessage;
      // The answer carries the stored spelling, which may differ from what was sent: "Jose" plus a
      // combining accent is five code points and comes back as four.
      EXPECT_EQ(r.result->displayName, k.stored) << k.what;
    }
  }
}

// Each value is both the parameter that SetUp and newClient compare with and the suffix of the
// test's name, where GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Transports, BackendClientTest, ::testing::Values("embedded", "http_sqlite", "http_postgres"),
                         [](const auto& info) { return info.param; });

TEST(BackendClientDownTest, UnreachableServerIsServiceUnavailable) {
  rt::Dispatcher dispatcher;
  int port = testsupport::freeLoopbackPort();  // nothing listens there
  BackendClient client(std::make_unique<HttpTransport>(httpOptions("http://127.0.0.1:" + std::to_string(port))),
                       dispatcher);
  auto r = await<LoginResult>(dispatcher, [&](auto ok, auto err) { client.loginWithCustomId(guestLogin("device-down"), ok, err); });
  ASSERT_TRUE(r.error);
  EXPECT_EQ(static_cast<int>(r.error->error), 1123);
  // No HTTP answer ever arrived, so there is no status to report; the error code alone tells the
  // caller what happened.
  EXPECT_EQ(r.error->httpCode, 0);
  EXPECT_NE(r.error->errorMessage.find("Cannot reach the game server"), std::string::npos) << r.error->errorMessage;
}

TEST(BackendClientDownTest, ServerStoppingMidSessionIsServiceUnavailable) {
  srv::setServerLogEnabled(false);
  std::string dir = testsupport::makeTempDir("memory-client-down-");
  rt::Dispatcher dispatcher;
  {
    // Declared before the client, so the client is destroyed first, and both are gone before the
    // directory is removed.
    testsupport::ServerProcess server("sqlite:" + dir + "/db.sqlite");
    ASSERT_TRUE(server.started());
    BackendClient client(std::make_unique<HttpTransport>(httpOptions(server.url())), dispatcher);
    auto in = await<LoginResult>(dispatcher, [&](auto ok, auto err) { client.loginWithCustomId(guestLogin("device-mid"), ok, err); });
    ASSERT_TRUE(in.result);
    // Stopped only after a successful login: the client holds a session, and the failure must
    // still be reported as an unavailable service and not as a lost login.
    server.stop();
    auto after = await<GetTitleNewsResult>(dispatcher, [&](auto ok, auto err) { client.getTitleNews({1}, ok, err); });
    ASSERT_TRUE(after.error);
    EXPECT_EQ(after.error->error, BackendErrorCode::ServiceUnavailable);
  }
  fs::remove_all(dir);
}

TEST(EmbeddedTransportTest, KeepsPlayersInTheDataDirectoryAcrossRuns) {
  srv::setServerLogEnabled(false);
  std::string dir = testsupport::makeTempDir("memory-embedded-");
  rt::Dispatcher dispatcher;
  std::string first;
  // Each pass builds a new client and transport on the same directory and destroys them at its
  // end, as a restart of the app would. Only the first login may create the account; the second
  // must find the same id.
  for (int run = 0; run < 2; ++run) {
    EmbeddedTransport::Options o;
    o.dataDir = dir;
    BackendClient client(std::make_unique<EmbeddedTransport>(o), dispatcher);
    auto r = await<LoginResult>(dispatcher, [&](auto ok, auto err) { client.loginWithCustomId(guestLogin("device-keep"), ok, err); });
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->newlyCreated, run == 0);
    // No currencies are set here, unlike in the fixture, so the default applies. It is still 1000
    // on the second pass: logging in again does not pay the starting balance twice.
    EXPECT_EQ(r.result->infoResultPayload.userVirtualCurrency->at("CN"), 1000);  // the built-in starting balance
    if (run == 0) first = r.result->accountId;
    else EXPECT_EQ(r.result->accountId, first);
  }
  EXPECT_TRUE(fs::exists(dir + "/backend.sqlite"));
  fs::remove_all(dir);
}

}  // namespace
