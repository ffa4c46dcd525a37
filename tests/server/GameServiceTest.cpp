// Verified games end to end in-process, on SQLite and on PostgreSQL (also with statistics upserted by
// arrival, as with ranks in Redis): signed deals, replayed submissions, the forgeries refused with
// nothing written, the daily deal and its day's end, offline batches, XP and rewards the server
// keeps. Time moves by the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "server/Admin.h"
#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/SqlStorage.h"
#include "server/StorageUrl.h"
#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/support/NeededService.h"

namespace {

using srv::Json;
namespace fs = std::filesystem;

// 2027-01-03 10:00 UTC.
constexpr std::int64_t kStartMs = 1798970400000LL;
// Dividing a time by this gives whole UTC days since 1970: kStartMs / kDayMs is 20821, with
// 36,000,000 ms left over, which is the 10:00 of the start time.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// One answer of the service: its status and the parsed JSON body.
struct Reply {
  int status;
  Json body;
  // Gives 0 for a reply without an error, so comparing it with an error code also fails when a
  // request that should be refused goes through.
  int code() const { return body.contains("error") ? body["error"]["code"].get<int>() : 0; }
  // A lookup in a const Json adds no missing key, so this may only be used on a reply that has
  // "data"; check the status or code() first.
  const Json& data() const { return body["data"]; }
};

// The ticket authenticates this player's own requests; the accountId is how other players'
// requests, boards and admin commands name them.
struct Player {
  std::string ticket;
  std::string accountId;
};

// Dereferences the parse result unchecked, so the deal must carry a board name that ParseBoard
// knows.
Difficulty boardOf(const Json& deal) { return *rules::ParseBoard(deal["board"].get<std::string>()); }
// The seed travels as a decimal string, which keeps all 64 bits; a JSON number read as a double is
// exact only up to 2^53.
std::uint64_t seedOf(const Json& deal) { return std::stoull(deal["seed"].get<std::string>()); }

// The parameter picks the storage. GoogleTest builds a new fixture for each test and SetUp opens a
// new database, so accounts, clock and random state never carry over from one test to the next.
class GameServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The order matters: open the storage, choose how changes are numbered, define currency and
  // statistics, and only then start the service on top. After a fatal failure here the test body
  // is skipped, but TearDown still runs.
  void SetUp() override {
    srv::setServerLogEnabled(false);
    // Both "postgres" and "postgres-arrival" take this branch; they differ only in the numbering
    // chosen further down.
    if (GetParam() != "sqlite") {
      auto* pg = testsupport::TestPostgres::get();
      MEMORY_NEED_SERVICE(pg, "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
      url_ = "postgres:" + pg->newDatabase();
    } else {
      dir_ = testsupport::makeTempDir("memory-games-");
      url_ = "sqlite:" + dir_ + "/backend.sqlite";
    }
    auto storage = srv::openStorage(url_);
    ASSERT_TRUE(storage) << storage.error().message;
    storage_ = std::move(storage.value());
    // As with ranks in Redis: statistic changes numbered by arrival, upserted by the database.
    if (GetParam() == "postgres-arrival") {
      auto* sql = dynamic_cast<srv::SqlStorage*>(storage_.get());
      ASSERT_NE(sql, nullptr);
      // Switched on before any player exists, so every statistic value in the test is written in
      // this one mode.
      ASSERT_TRUE(sql->numberChangesByArrival());
    }
    // The 100 is what a new account starts with: the coin test sees a balance of 200 after its
    // first reward of 100.
    admin({"set-currency", "CN", "100"});
    for (const char* name : {"HighScore", "HighScoreEasy", "HighScoreHard"}) admin({"set-statistic", name, "max"});
    // A sum, because each won game adds 1 to it; the "max" statistics keep the best value instead.
    admin({"set-statistic", "Score", "sum"});
    admin({"set-statistic", "WastedFlips", "last"});
    // The one statistic defined here that the tests write without a game, to show that such writes
    // still work.
    admin({"set-statistic", "Trophies", "max"});
    api_ = makeApi();
  }
  // The service works on *storage_ by reference, so it goes first, and the SQLite directory is
  // removed only once the storage is closed. Both resets also work on null pointers, which a
  // failed SetUp leaves behind.
  void TearDown() override {
    api_.reset();
    storage_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts a service on the fixture's storage. Calling it again gives a restarted server, or a
  // second one beside the first, that sees the same accounts and games.
  std::unique_ptr<srv::Api> makeApi(std::string secret = "") {
    srv::ServiceSettings s;
    // Read anew at every call, so changing nowMs_ moves the time for each service made here. The
    // lambda holds the fixture's pointer, so a service must not outlive the fixture.
    s.clock = [this] { return nowMs_; };
    s.gameSecret = std::move(secret);
    s.ticketLifetimeMs = 30 * kDayMs;  // the games' validity is what these tests look at
    auto api = std::make_unique<srv::Api>(*storage_, s);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function that returns
    // void; admin(), call() and login() follow the same rule.
    EXPECT_TRUE(api->start());
    return api;
  }

  // Runs an operator's command directly on the storage, past the service, and returns what it
  // printed. A nonzero result fails the test and shows the error output.
  std::string admin(const std::vector<std::string>& cmd) {
    std::ostringstream out, err;
    EXPECT_EQ(srv::runAdminCommand(*storage_, cmd, out, err), 0) << err.str();
    return out.str();
  }

  // Hands the request straight to the service, without HTTP. Parsing without exceptions turns a
  // broken body into a discarded value, which the check reports with the raw text. Without an api
  // argument the fixture's own service answers.
  Reply call(const std::string& op, const Json& body, const std::string& ticket, srv::Api* api = nullptr) {
    srv::ApiReply r = (api ? api : api_.get())->handle({op, body.dump(), ticket, "p1"});
    Json j = Json::parse(r.body, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.body;
    return Reply{r.status, j};
  }

  // Creates the account on the first use of a customId; loginInfo() later reaches the same account
  // through the same customId.
  Player login(const std::string& customId, const std::string& name = "") {
    Reply r = call("login", {{"customId", customId}, {"createAccount", true}}, "");
    EXPECT_EQ(r.status, 200) << r.body.dump();
    Player p{r.data()["sessionTicket"], r.data()["accountId"]};
    if (!name.empty()) {
      EXPECT_EQ(call("profile/display-name", {{"displayName", name}}, p.ticket).status, 200);
    }
    return p;
  }

  // Returns the deal exactly as issued. It must go back whole with the submission, since a change
  // to its seed, expiry or signature gets it refused.
  Json start(const Player& p, const std::string& board = "Normal") {
    Reply r = call("game/start", {{"board", board}}, p.ticket);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.data()["deal"];
  }

  // Plays the deal as the device would, letting the game's time pass on the server's clock.
  testsupport::PlayedGame play(const Json& deal, double skill = 0.6) {
    testsupport::PlayedGame g = testsupport::playGame(seedOf(deal), boardOf(deal), rng_, skill);
    // The clock moves by the game's own length and two seconds more, so a log ending at 30,000 ms
    // is submitted at least 32,000 ms after its deal was issued.
    nowMs_ += g.log.endMs + 2'000;
    return g;
  }

  // Sends the posted statistics and the game that backs them in one request, as the device does
  // after a game.
  Reply submit(const Player& p, const Json& deal, const Json& log, std::vector<std::pair<std::string, int>> stats) {
    // Starting from an array keeps an empty list as [] in the request; a default Json would be
    // sent as null.
    Json list = Json::array();
    for (auto& [name, value] : stats) list.push_back({{"name", name}, {"value", value}});
    return call("stats/update", {{"statistics", list}, {"game", {{"deal", deal}, {"log", log}}}}, p.ticket);
  }

  Json stats(const Player& p) { return call("stats/get", Json::object(), p.ticket).data()["statistics"]; }
  // Gives -1 when the player has no such statistic, which tells "never written" apart from a
  // stored 0.
  std::int64_t statistic(const Player& p, const std::string& name) {
    for (auto& s : stats(p))
      if (s["name"] == name) return s["value"].get<std::int64_t>();
    return -1;
  }
  // Leaves out createAccount, as it only looks at an account that login() made before. The answer
  // carries user data, coin balances and the XP total.
  Json loginInfo(const std::string& customId) {
    return call("login", {{"customId", customId}, {"infoRequest", {{"userData", true}, {"virtualCurrency", true}}}}, "")
        .data()["playerInfo"];
  }

  std::string url_, dir_;
  // Declared before api_, so that it is destroyed after the service that uses it.
  std::unique_ptr<srv::SqlStorage> storage_;
  std::unique_ptr<srv::Api> api_;
  std::int64_t nowMs_ = kStartMs;
  // The fixed seed starts the simulated player from the same random state in every test; the cards
  // themselves follow from the seed in each deal.
  std::mt19937_64 rng_{20270103};
};

// Plays 24 games and compares each result the server works out with the one computed on the device
// side, then checks the totals, the public replay and the admin's view of the same games.
TEST_P(GameServiceTest, RandomLegalGamesLandWithTheResultTheDeviceComputed) {
  Player p = login("device-player", "Ada");
  std::int64_t best = -1, xp = 0, wins = 0;
  int won = 0, lost = 0;
  for (int i = 0; i < 24; ++i) {
    const char* board = i % 3 == 0 ? "Easy" : i % 3 == 1 ? "Normal" : "Hard";
    Json deal = start(p, board);
    // Skill alternates by 2 and the board by 3, so the 24 games cover each of the six pairings
    // four times, such as Normal with 0.9 at i = 1, 7, 13 and 19.
    auto g = play(deal, i % 2 ? 0.9 : 0.3);
    Reply r = submit(p, deal, g.log.toJson(), {{srv::highScoreStatistic(board), g.result.score}});
    ASSERT_EQ(r.status, 200) << r.body.dump() << " seed " << deal["seed"];
    const Json& got = r.data()["game"];
    EXPECT_EQ(got["score"], g.result.score);
    EXPECT_EQ(got["won"], g.result.won);
    EXPECT_EQ(got["timeLeftMs"], g.result.timeLeftMs);
    EXPECT_EQ(got["matches"], g.result.matches);
    EXPECT_EQ(got["mismatches"], g.result.mismatches);
    EXPECT_EQ(got["wastedFlips"], g.result.wastedFlips);
    EXPECT_EQ(got["xp"], g.result.xp);
    EXPECT_FALSE(got["practice"].get<bool>());
    xp += g.result.xp;
    wins += g.result.won ? 1 : 0;
    (g.result.won ? won : lost)++;
    // Only Normal games count towards "HighScore"; Easy and Hard have statistics of their own.
    if (std::string(board) == "Normal") best = std::max<std::int64_t>(best, g.result.score);
    EXPECT_EQ(r.data()["xp"], xp);
  }
  // Without at least one win and one loss the comparisons above would have covered only one way
  // for a game to end.
  EXPECT_GT(won, 0);
  EXPECT_GT(lost, 0);
  EXPECT_EQ(statistic(p, "HighScore"), best);
  // The submissions never posted "Score": the server adds 1 for each won game by itself.
  EXPECT_EQ(statistic(p, "Score"), wins);  // the win count
  Json info = loginInfo("device-player");
  // The total appears twice in the login answer, as text in the user data and as a number beside
  // it, and both must match.
  EXPECT_EQ(info["userData"]["playerXP"]["value"], std::to_string(xp));
  EXPECT_EQ(info["xp"], xp);

  // The best Normal game can be watched by anyone: its deal (unsigned) and log.
  Player viewer = login("device-viewer");
  Reply replay = call("game/replay", {{"playerId", p.accountId}, {"board", "Normal"}, {"daily", ""}}, viewer.ticket);
  ASSERT_EQ(replay.status, 200) << replay.body.dump();
  EXPECT_FALSE(replay.data()["deal"].contains("signature"));
  EXPECT_EQ(replay.data()["result"]["score"], best);
  EXPECT_EQ(replay.data()["displayName"], "Ada");
  auto log = rules::MoveLog::fromJson(replay.data()["log"], nullptr);
  ASSERT_TRUE(log);
  // Does what a viewer's device does: seed, board and log alone reproduce the score, without the
  // signature.
  EXPECT_EQ(rules::Replay(seedOf(replay.data()["deal"]), Difficulty::Normal, *log).score, best);
  // The viewer has submitted no game, so there is nothing to replay.
  EXPECT_EQ(call("game/replay", {{"playerId", viewer.accountId}, {"board", "Normal"}}, viewer.ticket).code(), 1307);

  const std::string listed = admin({"games", p.accountId});
  EXPECT_NE(listed.find(replay.data()["deal"]["gameId"].get<std::string>()), std::string::npos) << listed;
  const std::string report = admin({"replay", replay.data()["deal"]["gameId"]});
  EXPECT_NE(report.find("replayed: legal"), std::string::npos) << report;
  EXPECT_NE(report.find("\"score\":" + std::to_string(best)), std::string::npos) << report;
}

// Each case takes a new account and an honest game, changes one thing, and expects its error code
// with no statistic, XP or replay left behind. Then come repeated games, statistics posted without
// a game, and the count of refusals.
TEST_P(GameServiceTest, ForgeriesAreRefusedWithNothingWritten) {
  Player other = login("device-other");
  struct Case {
    const char* what;
    int code;
    // Changes a freshly played, honest submission (deal, log, posted value) into the forgery.
    std::function<void(Json& deal, Json& log, int& value, Player& p)> forge;
  };
  const Case cases[] = {
      {"too high", 1305, [](Json&, Json&, int& value, Player&) { value += 100; }},
      {"too fast", 1304,
       [](Json&, Json& log, int&, Player&) {
         auto l = rules::MoveLog::fromJson(log, nullptr).value();
         l.taps.insert(l.taps.begin() + 1, {l.taps[0].cell, l.taps[0].atMs + 50});  // the same card while it turns
         log = l.toJson();
       }},
      {"taps in the preview", 1304,
       [](Json&, Json& log, int&, Player&) {
         auto l = rules::MoveLog::fromJson(log, nullptr).value();
         l.taps.insert(l.taps.begin(), {0, 300});
         log = l.toJson();
       }},
      {"past the clock", 1304,
       [](Json&, Json& log, int&, Player&) {
         auto l = rules::MoveLog::fromJson(log, nullptr).value();
         // One millisecond beyond 45 seconds, the smallest overrun, on the Normal board that
         // start() deals by default.
         l.endMs = 45'000 + 1;
         log = l.toJson();
       }},
      {"someone else's id", 1301, [&](Json&, Json&, int&, Player& p) { p = other; }},
      {"tampered seed", 1300,
       [](Json& deal, Json&, int&, Player&) { deal["seed"] = std::to_string(seedOf(deal) + 1); }},
      {"tampered signature", 1300,
       [](Json& deal, Json&, int&, Player&) {
         std::string sig = deal["signature"];
         // Picks a letter that differs from the one in place, so the signature really changes
         // whatever it holds.
         sig[5] = sig[5] == 'a' ? 'b' : 'a';
         deal["signature"] = sig;
       }},
      {"longer validity", 1300, [](Json& deal, Json&, int&, Player&) { deal["expiresAt"] = deal["expiresAt"].get<int>() + 86400; }},
      {"expired", 1303, [this](Json&, Json&, int&, Player&) { nowMs_ += kDayMs; }},
      {"unreadable log", 1304, [](Json&, Json& log, int&, Player&) { log = {{"v", 9}}; }},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A separate account per case keeps one case's writes from hiding or causing another's. As n
    // has already moved on, the XP check below uses n - 1 to name the same account.
    Player p = login("device-forger-" + std::to_string(n++));
    Json deal = start(p);
    auto g = play(deal);
    Json log = g.log.toJson();
    int value = g.result.score;
    // The sender is a copy, so that a case can send p's game from another account; both accounts
    // are then checked for writes.
    Player sender = p;
    // Runs after play(), so a case that moves the clock makes a finished game late. That move
    // stays in force for the following cases, whose deals are issued at the new time.
    c.forge(deal, log, value, sender);
    Reply r = submit(sender, deal, log, {{"HighScore", value}});
    EXPECT_EQ(r.code(), c.code) << c.what << ": " << r.body.dump();
    EXPECT_TRUE(stats(p).empty()) << c.what;
    EXPECT_TRUE(stats(sender).empty()) << c.what;
    EXPECT_FALSE(loginInfo("device-forger-" + std::to_string(n - 1))["userData"].contains("playerXP")) << c.what;
    EXPECT_TRUE(call("game/replay", {{"playerId", p.accountId}, {"board", "Normal"}}, p.ticket).code() == 1307) << c.what;
  }

  // A game submitted twice: the same log again is a repeat (answered, not counted twice); another
  // log for that game is refused.
  Player p = login("device-twice");
  Json deal = start(p);
  auto g = play(deal);
  ASSERT_EQ(submit(p, deal, g.log.toJson(), {{"HighScore", g.result.score}}).status, 200);
  const Json before = stats(p);
  Reply again = submit(p, deal, g.log.toJson(), {{"HighScore", g.result.score}});
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(again.data()["game"]["repeated"].get<bool>());
  // The total is still that of one game, so the repeat earned no XP.
  EXPECT_EQ(again.data()["xp"], g.result.xp);
  // The random state has moved on since the first game, so the taps differ; the next check makes
  // sure of it, as an equal log would count as a repeat.
  auto other2 = play(deal);  // the same deal played again: a legal log, but not the one submitted
  ASSERT_NE(other2.log, g.log);
  Reply reused = submit(p, deal, other2.log.toJson(), {{"HighScore", other2.result.score}});
  EXPECT_EQ(reused.code(), 1302) << reused.body.dump();
  EXPECT_EQ(stats(p), before);
  EXPECT_EQ(loginInfo("device-twice")["xp"], g.result.xp);

  // Statistics only a game may write.
  for (const char* name : {"HighScore", "HighScoreEasy", "HighScoreHard", "Score", "DailyNormal-2027-01-03"}) {
    Reply r = call("stats/update", {{"statistics", {{{"name", name}, {"value", 1}}}}}, p.ticket);
    EXPECT_EQ(r.code(), 1306) << name;
  }
  EXPECT_EQ(stats(p), before);
  // Accepted without a game, so the refusals above depend on which statistic is written. It comes
  // after the comparison with the snapshot because it changes the player's statistics.
  EXPECT_EQ(call("stats/update", {{"statistics", {{{"name", "Trophies"}, {"value", 3}}}}}, p.ticket).status, 200);

  // Each refusal is counted and kept for review.
  std::int64_t counted = 0;
  for (auto& [reason, count] : api_->metricsSnapshot().gameRefusals) counted += count;
  // The ten cases and the reused game make 11. Neither the accepted repeat nor the five statistics
  // posted without a game are counted.
  EXPECT_EQ(counted, static_cast<std::int64_t>(std::size(cases)) + 1);
  const std::string review = admin({"games", p.accountId});
  EXPECT_NE(review.find("GameUsed"), std::string::npos) << review;
}

// Two players get the same cards as separate games. The test follows a first attempt, a practice
// attempt, the change of day and late submissions.
TEST_P(GameServiceTest, TheDailyDealIsSharedCountsOnceAndResetsAtMidnight) {
  Player a = login("device-daily-a", "Ann");
  Player b = login("device-daily-b", "Bob");
  Reply da = call("game/daily", {{"board", "Normal"}}, a.ticket);
  Reply db = call("game/daily", {{"board", "Normal"}}, b.ticket);
  ASSERT_EQ(da.status, 200) << da.body.dump();
  const Json dealA = da.data()["deal"], dealB = db.data()["deal"];
  EXPECT_EQ(dealA["seed"], dealB["seed"]);
  EXPECT_NE(dealA["gameId"], dealB["gameId"]);
  EXPECT_EQ(dealA["daily"], "2027-01-03");
  EXPECT_EQ(da.data()["statistic"], "DailyNormal-2027-01-03");
  // Whole days rounded down, plus one, give the next midnight: day 20822 times 86,400 is
  // 1,799,020,800, as resetsAt is in seconds while the clock is in milliseconds.
  EXPECT_EQ(da.data()["resetsAt"], (kStartMs / kDayMs + 1) * kDayMs / 1000);
  EXPECT_EQ(call("game/daily", {{"board", "Normal"}}, a.ticket).data()["deal"], dealA) << "unplayed: the same game again";
  EXPECT_NE(call("game/daily", {{"board", "Hard"}}, a.ticket).data()["deal"]["seed"], dealA["seed"]);

  auto ga = play(dealA, 0.9);
  Reply ra = submit(a, dealA, ga.log.toJson(), {{"DailyNormal-2027-01-03", ga.result.score}});
  ASSERT_EQ(ra.status, 200) << ra.body.dump();
  EXPECT_FALSE(ra.data()["game"]["practice"].get<bool>());
  EXPECT_EQ(statistic(a, "HighScore"), -1) << "a daily deal counts on its own board only";
  auto gb = play(dealB, 0.2);
  // Posts no statistics at all, yet Bob appears on the daily board below: the server enters the
  // score it replayed.
  ASSERT_EQ(submit(b, dealB, gb.log.toJson(), {}).status, 200);

  // A second attempt that day is practice: the board keeps the first.
  Json again = call("game/daily", {{"board", "Normal"}}, a.ticket).data()["deal"];
  EXPECT_NE(again["gameId"], dealA["gameId"]);
  // Skill 1.0 gives this attempt a good chance to beat the first one, which a board keeping the
  // best score would then show.
  auto second = play(again, 1.0);
  Reply practice = submit(a, again, second.log.toJson(), {});
  ASSERT_EQ(practice.status, 200) << practice.body.dump();
  EXPECT_TRUE(practice.data()["game"]["practice"].get<bool>());
  EXPECT_EQ(statistic(a, "DailyNormal-2027-01-03"), ga.result.score);
  // Still the XP of the first game alone, so practice earns none.
  EXPECT_EQ(practice.data()["xp"], ga.result.xp);

  auto board = [&](const std::string& stat, const Player& who) {
    Json rows = call("leaderboard/top", {{"statistic", stat}, {"maxResults", 10}}, who.ticket).data()["leaderboard"];
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (auto& e : rows) out.emplace_back(e["accountId"], e["value"]);
    return out;
  };
  // On equal scores Ann is expected on top, as she submitted first.
  const std::string winner = ga.result.score >= gb.result.score ? a.accountId : b.accountId;
  EXPECT_EQ(board("DailyNormal-2027-01-03", a).size(), 2u);
  EXPECT_EQ(board("DailyNormal-2027-01-03", a).front().first, winner);

  // Midnight UTC: a new deal and an empty board; yesterday's stays readable, its winner watchable.
  nowMs_ = (kStartMs / kDayMs + 1) * kDayMs + 5'000;
  Reply next = call("game/daily", {{"board", "Normal"}}, a.ticket);
  EXPECT_EQ(next.data()["deal"]["daily"], "2027-01-04");
  EXPECT_NE(next.data()["deal"]["seed"], dealA["seed"]);
  EXPECT_EQ(next.data()["previousStatistic"], "DailyNormal-2027-01-03");
  EXPECT_TRUE(board("DailyNormal-2027-01-04", a).empty());
  EXPECT_EQ(board("DailyNormal-2027-01-03", b).size(), 2u);
  Reply watch = call("game/replay", {{"playerId", ""}, {"board", "Normal"}, {"daily", "2027-01-03"}}, b.ticket);
  ASSERT_EQ(watch.status, 200) << watch.body.dump();
  EXPECT_EQ(watch.data()["playerId"], winner);
  EXPECT_EQ(watch.data()["deal"]["seed"], dealA["seed"]);
  EXPECT_EQ(call("game/replay", {{"playerId", ""}, {"board", "Normal"}, {"daily", "2027-01-04"}}, b.ticket).code(), 1307);

  // A daily game finished after its day's grace is expired.
  nowMs_ += 2 * 3600 * 1000;
  // For Ann this same log would be a repeat of her practice game; sent by Bob it is refused as
  // someone else's.
  EXPECT_EQ(submit(b, again, second.log.toJson(), {}).code(), 1301);  // and never someone else's
  Json lateDeal = call("game/daily", {{"board", "Easy"}}, b.ticket).data()["deal"];
  auto late = play(lateDeal);
  nowMs_ += kDayMs;
  EXPECT_EQ(submit(b, lateDeal, late.log.toJson(), {}).code(), 1303);
}

// Ten deals are fetched ahead, three are played days later against a restarted service, and the
// batch is filled up again.
TEST_P(GameServiceTest, OfflineBatchesHoldAtMostTenOpenGamesAndSurviveARestart) {
  Player p = login("device-batch");
  Reply first = call("game/batch", {{"board", "Hard"}, {"count", 10}}, p.ticket);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const Json deals = first.data()["deals"];
  ASSERT_EQ(deals.size(), 10u);
  // Deal times are in seconds, so an offline deal is valid for 604,800 of them.
  EXPECT_EQ(deals[0]["expiresAt"].get<std::int64_t>() - deals[0]["issuedAt"].get<std::int64_t>(), 7 * 86400);
  // Comparing the ids as sets ignores the order in which the deals are listed.
  auto ids = [](const Json& list) {
    std::set<std::string> out;
    for (auto& d : list) out.insert(d["gameId"].get<std::string>());
    return out;
  };
  // Asked again (a reinstall), the same open games come back: never more than ten.
  EXPECT_EQ(ids(call("game/batch", {{"board", "Hard"}, {"count", 10}}, p.ticket).data()["deals"]), ids(deals));
  EXPECT_EQ(call("game/batch", {{"board", "Hard"}, {"count", 11}}, p.ticket).code(), 1000);

  // Played offline over days and sent in order after a restart: the secret is kept in storage.
  nowMs_ += 3 * kDayMs;
  // The new service starts on the same storage before the old one is destroyed. Both the player's
  // ticket and the deals signed earlier must still be accepted.
  api_ = makeApi();
  std::int64_t xp = 0;
  for (int i = 0; i < 3; ++i) {
    auto g = play(deals[i]);
    Reply r = submit(p, deals[i], g.log.toJson(), {{"HighScoreHard", g.result.score}});
    ASSERT_EQ(r.status, 200) << r.body.dump();
    xp += g.result.xp;
    EXPECT_EQ(r.data()["xp"], xp);
  }
  Json refill = call("game/batch", {{"board", "Hard"}, {"count", 10}}, p.ticket).data()["deals"];
  ASSERT_EQ(refill.size(), 10u);
  std::set<std::string> kept = ids(refill), unplayed = ids(deals);
  for (int i = 0; i < 3; ++i) unplayed.erase(deals[i]["gameId"].get<std::string>());
  std::set<std::string> fresh;
  // Needs sorted ranges, which std::set provides. Ten deals of which exactly three are not among
  // the unplayed means that all seven unplayed games came back.
  std::set_difference(kept.begin(), kept.end(), unplayed.begin(), unplayed.end(), std::inserter(fresh, fresh.end()));
  EXPECT_EQ(fresh.size(), 3u) << "the seven unplayed games and three new ones";

  // Another server secret does not accept these deals.
  auto stranger = makeApi(std::string(40, 'k'));
  // This deal is unplayed and only about three of its seven days old, so neither reuse nor expiry
  // can be the reason for the refusal.
  auto g = play(deals[5]);
  EXPECT_EQ(call("stats/update", {{"game", {{"deal", deals[5]}, {"log", g.log.toJson()}}}}, p.ticket, stranger.get())
                .code(),
            1300);
}

// A client can neither write its XP nor choose its coins: a reward is paid once, at its set
// amount, and only when the server's own data shows it was earned.
TEST_P(GameServiceTest, XpAndCoinsAreTheServers) {
  Player p = login("device-progress");
  Reply xpWrite = call("data/update", {{"data", {{"playerXP", "999999999"}}}}, p.ticket);
  EXPECT_EQ(xpWrite.code(), 1000);
  EXPECT_FALSE(loginInfo("device-progress")["userData"].contains("playerXP"));

  auto pay = [&](const std::string& reason, int amount) {
    return call("currency/add", {{"currency", "CN"}, {"amount", amount}, {"reason", reason}}, p.ticket);
  };
  // Gives no reason and asks for an amount that still fits a 32-bit int, whose limit is
  // 2,147,483,647.
  EXPECT_EQ(call("currency/add", {{"currency", "CN"}, {"amount", 2000000000}}, p.ticket).code(), 1310);
  EXPECT_EQ(pay("gift", 5).code(), 1310);
  EXPECT_EQ(pay("achievement:rateus", 1000).code(), 1310) << "not its reward";
  // The starting 100 and the reward of 100; the refused attempt with 1000 did not use up the
  // achievement.
  EXPECT_EQ(pay("achievement:rateus", 100).data()["balance"], 200);
  Reply twice = pay("achievement:rateus", 100);
  EXPECT_EQ(twice.data()["balance"], 200);
  EXPECT_TRUE(twice.data()["repeated"].get<bool>());
  EXPECT_EQ(pay("achievement:add1friend", 50).code(), 1310) << "no friend yet";
  Player f = login("device-friend");
  ASSERT_EQ(call("friends/add", {{"friendAccountId", f.accountId}}, p.ticket).status, 200);
  // The claim refused before now pays, as the friendship exists: 200 + 50 = 250.
  EXPECT_EQ(pay("achievement:add1friend", 50).data()["balance"], 250);
  EXPECT_EQ(pay("achievement:add10friends", 200).code(), 1310);
  EXPECT_EQ(pay("achievement:score2000xp", 100).code(), 1310) << "the server's XP is below 2000";
  EXPECT_EQ(loginInfo("device-progress")["virtualCurrency"]["CN"], 250);
  // An operator's grant may be negative and needs no achievement: 250 - 50 = 200.
  admin({"grant-coins", p.accountId, "CN", "-50"});
  EXPECT_EQ(loginInfo("device-progress")["virtualCurrency"]["CN"], 200);
}

// Runs every test above once per storage, with the name below as the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Storages, GameServiceTest, ::testing::Values("sqlite", "postgres", "postgres-arrival"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "postgres-arrival" is shown as "postgres_arrival";
                           // GetParam() still returns the form with the hyphen.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
