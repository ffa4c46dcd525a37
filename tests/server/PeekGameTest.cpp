// A game with a peek, submitted and replayed in-process on SQLite and PostgreSQL: it earns its
// XP and is kept, but stands on no board (high score, wins, the daily board, the best game
// others can watch); a peek the log cannot back is refused.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "server/Admin.h"
#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"
#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/server/support/TestStorage.h"
#include "tests/support/NeededService.h"

namespace {

using srv::Json;

// The service's clock starts here and moves on only in peekedGame(), so the day of the daily deal
// does not depend on when the test runs.
constexpr std::int64_t kStartMs = 1798970400000LL;  // 2027-01-03 10:00 UTC

// data() reads a const document, where nlohmann requires the key to exist, so a refused reply is
// examined through body instead.
struct Reply {
  int status;
  Json body;
  const Json& data() const { return body["data"]; }
};

// Runs the API in-process on the storage named by the parameter, with a clock the test controls. A
// test takes a deal, plays it with peekedGame(), which also advances the clock, and only then
// calls submit().
class PeekGameTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    where_ = std::make_unique<testsupport::TestStorage>(GetParam(), "memory-peek-");
    MEMORY_NEED_SERVICE(where_->available(), "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
    auto storage = srv::openStorage(where_->url());
    ASSERT_TRUE(storage) << storage.error().message;
    storage_ = std::move(storage.value());
    for (const auto& cmd : std::vector<std::vector<std::string>>{{"set-currency", "CN", "1000"},
                                                                 {"set-statistic", "HighScore", "max"},
                                                                 {"set-statistic", "Score", "sum"},
                                                                 {"set-statistic", "WastedFlips", "last"}}) {
      std::ostringstream out, err;
      ASSERT_EQ(srv::runAdminCommand(*storage_, cmd, out, err), 0) << err.str();
    }
    srv::ServiceSettings s;
    // The service asks for the time through this hook, so raising nowMs_ is all it takes to move
    // its clock.
    s.clock = [this] { return nowMs_; };
    api_ = std::make_unique<srv::Api>(*storage_, s);
    ASSERT_TRUE(api_->start());
    // This first call goes out while ticket_ is still empty; the calls after it carry the ticket
    // stored here.
    Reply r = call("login", {{"customId", "peeker"}, {"createAccount", true}});
    ticket_ = r.data()["sessionTicket"];
    accountId_ = r.data()["accountId"];
  }
  void TearDown() override {
    // Torn down from the user to the used: the API works on the storage, and the storage lives in
    // the place where_ provides.
    api_.reset();
    storage_.reset();
    where_.reset();
  }

  Reply call(const std::string& op, const Json& body) {
    srv::ApiReply r = api_->handle({op, body.dump(), ticket_, "p1"});
    return Reply{r.status, Json::parse(r.body, nullptr, false)};
  }
  // Returns -1 when the player has no entry for the statistic, which the tests read as "nothing
  // was recorded".
  std::int64_t statistic(const std::string& name) {
    const Reply r = call("stats/get", Json::object());
    for (const auto& s : r.data()["statistics"])
      if (s["name"] == name) return s["value"].get<std::int64_t>();
    return -1;
  }

  // A game played on `deal` with a peek right at the first tap (a hold of a second, marked);
  // its end time as the device's own model finds it.
  rules::MoveLog peekedGame(const Json& deal, bool withHold = true) {
    const auto seed = std::stoull(deal["seed"].get<std::string>());
    const auto board = *rules::ParseBoard(deal["board"].get<std::string>());
    rules::MoveLog log;
    // Played until a game scores (a score of 0 would earn no XP to look for).
    for (int attempt = 0; attempt < 50; ++attempt) {
      log = testsupport::playGame(seed, board, rng_, 0.95).log;
      // Without a tap there is no moment to peek at, and front() needs a non-empty list.
      if (log.taps.empty()) continue;
      // Nothing runs at the first tap's time yet, so a second's hold there changes no outcome.
      const int at = log.taps.front().atMs;
      // Finds the first hold at or after the tap, which is also where a new one keeps the list in
      // time order: with a tap at 1200 and holds at 900 and 3000, it goes between them.
      auto held = std::find_if(log.holds.begin(), log.holds.end(), [at](const auto& h) { return h.atMs >= at; });
      if (held != log.holds.end() && held->atMs == at) held->forMs = std::max(held->forMs, rules::kPeekMs);
      else if (withHold) log.holds.insert(held, {at, rules::kPeekMs});
      // Leaves the peek mark without a hold behind it. withHold has to be tested first: after the
      // insert above, held is no longer a valid iterator.
      if (!withHold && held != log.holds.end() && held->atMs == at) log.holds.erase(held);
      log.peeks = {at};
      rules::Game game(rules::DealFor(seed, board));
      // The changed hold can shift the end of the game, so the log is first applied up to the
      // board's time limit and then takes the end the game itself reports.
      log.endMs = rules::BoardFor(board).limitMs();
      rules::ApplyLog(game, log);
      log.endMs = game.endMs();
      if (game.score() > 0) break;
    }
    // By the service's clock the game has now had time to be played, with two seconds to spare,
    // before it is submitted.
    nowMs_ += log.endMs + 2000;
    return log;
  }
  // The claimed value is passed apart from the log, so a test can claim any number, as the refusal
  // test does with 100.
  Reply submit(const Json& deal, const rules::MoveLog& log, const std::string& statistic, std::int64_t value) {
    return call("stats/update", {{"statistics", {{{"name", statistic}, {"value", value}}}},
                                 {"game", {{"deal", deal}, {"log", log.toJson()}}}});
  }

  std::unique_ptr<testsupport::TestStorage> where_;
  std::string ticket_, accountId_;
  std::unique_ptr<srv::SqlStorage> storage_;
  std::unique_ptr<srv::Api> api_;
  std::int64_t nowMs_ = kStartMs;
  std::mt19937_64 rng_{20270103};
};

TEST_P(PeekGameTest, APeekedGameEarnsXpButStandsOnNoBoard) {
  // Copied out, since the reply it sits in is gone at the end of this statement.
  Json deal = call("game/start", {{"board", "Normal"}}).data()["deal"];
  const rules::MoveLog log = peekedGame(deal);
  // The same rules replayed locally give the score and XP the service must arrive at.
  const auto expected = rules::Replay(std::stoull(deal["seed"].get<std::string>()), Difficulty::Normal, log);
  ASSERT_TRUE(expected.legal) << expected.fault;
  // With no XP to earn, the XP check below would prove nothing.
  ASSERT_GT(expected.xp, 0);

  Reply r = submit(deal, log, "HighScore", expected.score);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.data()["game"]["peeks"], 1);
  EXPECT_EQ(r.data()["game"]["offBoards"], true);
  EXPECT_EQ(r.data()["xp"], expected.xp);
  // The submission was accepted, yet neither statistic has an entry, not even the one it claimed.
  EXPECT_EQ(statistic("HighScore"), -1);
  EXPECT_EQ(statistic("Score"), -1);
  const Reply top = call("leaderboard/top", {{"statistic", "HighScore"}, {"maxResults", 10}});
  EXPECT_TRUE(top.data()["leaderboard"].empty()) << top.body.dump();
  EXPECT_EQ(call("game/replay", {{"playerId", accountId_}, {"board", "Normal"}, {"daily", ""}}).status, 404)
      << "no best game to watch";

  // The day's deal with a peek leaves the daily board alone too.
  Reply daily = call("game/daily", {{"board", "Normal"}});
  ASSERT_EQ(daily.status, 200) << daily.body.dump();
  const std::string board = daily.data()["statistic"];
  const rules::MoveLog dlog = peekedGame(daily.data()["deal"]);
  const auto dres = rules::Replay(std::stoull(daily.data()["deal"]["seed"].get<std::string>()), Difficulty::Normal, dlog);
  Reply d = submit(daily.data()["deal"], dlog, board, dres.score);
  ASSERT_EQ(d.status, 200) << d.body.dump();
  EXPECT_EQ(statistic(board), -1);
  // The reply carries the account's total XP, not that of one game: 30 from the first and 45 from
  // the second would read 75.
  EXPECT_EQ(d.data()["xp"], expected.xp + dres.xp);

  // The same kind of game without the peek does stand on the board.
  Json plain = call("game/start", {{"board", "Normal"}}).data()["deal"];
  // Only the peek mark is taken out and the hold stays, so the mark alone accounts for the
  // different outcome. The end and score are then worked out again from the changed log.
  rules::MoveLog clean = peekedGame(plain);
  clean.peeks.clear();
  rules::Game g(rules::DealFor(std::stoull(plain["seed"].get<std::string>()), Difficulty::Normal));
  clean.endMs = rules::BoardFor(Difficulty::Normal).limitMs();
  rules::ApplyLog(g, clean);
  clean.endMs = g.endMs();
  Reply c = submit(plain, clean, "HighScore", g.score());
  ASSERT_EQ(c.status, 200) << c.body.dump();
  EXPECT_EQ(c.data()["game"]["offBoards"], false) << c.body.dump();
  // The peeked game left no entry, so this value can only come from the game just submitted.
  EXPECT_EQ(statistic("HighScore"), g.score());
}

TEST_P(PeekGameTest, APeekWithoutItsHoldIsRefused) {
  Json deal = call("game/start", {{"board", "Normal"}}).data()["deal"];
  // The log still marks a peek at the first tap but has no hold there to back it.
  const rules::MoveLog log = peekedGame(deal, false);
  Reply r = submit(deal, log, "HighScore", 100);
  EXPECT_EQ(r.status, 400) << r.body.dump();
  EXPECT_EQ(r.body["error"]["code"], 1304);
  // The fault arrives as a list whose first element names the kind of entry that failed.
  EXPECT_EQ(r.body["error"]["details"]["fault"][0], "peek");
  EXPECT_EQ(statistic("HighScore"), -1);
}

// Each test runs once per storage, and the parameter doubles as the suffix of its name, as in
// Storages/PeekGameTest.APeekWithoutItsHoldIsRefused/sqlite.
INSTANTIATE_TEST_SUITE_P(Storages, PeekGameTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
