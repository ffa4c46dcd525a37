// The achievements of play and the statistics the server keeps from verified games, on SQLite and
// on PostgreSQL: each achievement unlocks at its threshold, once, with its reward paid; a claim
// the verified games do not back is refused; game/stats adds up the games played.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <atomic>
#include <map>
#include <thread>
#include <sstream>

#include "cardgame/rules/Board.h"
#include "cardgame/rules/Game.h"
#include "cardgame/rules/MoveLog.h"
#include "server/Admin.h"
#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"
#include "server/TitleConfig.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/server/support/TestStorage.h"
#include "tests/support/NeededService.h"

namespace {

using srv::Json;

// 2027-01-03 10:00 UTC.
constexpr std::int64_t kStartMs = 1798970400000LL;
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kStartCoins = 100;

struct Reply {
  int status;
  Json body;
  int code() const { return body.contains("error") ? body["error"]["code"].get<int>() : 0; }
  const Json& data() const { return body["data"]; }
};

// A game played the way a test wants it: `mistakes` mismatches first, the pairs from
// `startMs` on (a late start leaves little time), or no taps at all (lost on time).
rules::MoveLog scriptedLog(std::uint64_t seed, Difficulty board, int mistakes, int startMs = 1'500,
                           bool play = true, bool peek = false) {
  rules::Game game(rules::DealFor(seed, board));
  std::map<int, std::vector<int>> cellsOf;
  for (int cell = 0; cell < game.cells(); ++cell) cellsOf[game.card(cell)].push_back(cell);
  std::vector<std::vector<int>> pairs;
  for (auto& [_, cells] : cellsOf) pairs.push_back(cells);
  rules::MoveLog log;
  int t = startMs;
  auto tap = [&](int cell) {
    EXPECT_EQ(game.tap(cell, t), rules::TapOutcome::FlipStarted) << "cell " << cell << " at " << t;
    log.taps.push_back({cell, t});
  };
  if (peek) {
    // Every face shown for a second before the first tap: the clock holds, nothing else moves.
    log.holds.push_back({t, rules::kPeekMs});
    log.peeks.push_back(t);
  }
  if (play) {
    for (int i = 0; i < mistakes; ++i) {
      tap(pairs[0][0]);
      t += 100;
      tap(pairs[1][0]);
      t += 900;  // both have turned back
    }
    for (const auto& p : pairs) {
      tap(p[0]);
      t += 100;
      tap(p[1]);
      t += 500;
    }
  }
  game.advanceTo(rules::BoardFor(board).limitMs());
  log.endMs = game.endMs();
  return log;
}

class AchievementsServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    where_ = std::make_unique<testsupport::TestStorage>(GetParam(), "memory-achievements-");
    MEMORY_NEED_SERVICE(where_->available(), "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
    auto storage = srv::openStorage(where_->url());
    ASSERT_TRUE(storage) << storage.error().message;
    storage_ = std::move(storage.value());
    admin({"set-currency", "CN", std::to_string(kStartCoins)});
    for (const char* name : {"HighScore", "HighScoreEasy", "HighScoreHard"}) admin({"set-statistic", name, "max"});
    admin({"set-statistic", "Score", "sum"});
    api_ = makeApi();
    player_ = login("device-achiever");
  }
  void TearDown() override {
    api_.reset();
    storage_.reset();
    where_.reset();
  }

  std::unique_ptr<srv::Api> makeApi() {
    srv::ServiceSettings s;
    s.clock = [this] { return nowMs_; };
    s.ticketLifetimeMs = 60 * kDayMs;
    auto api = std::make_unique<srv::Api>(*storage_, s);
    EXPECT_TRUE(api->start());
    return api;
  }

  void admin(const std::vector<std::string>& cmd) {
    std::ostringstream out, err;
    EXPECT_EQ(srv::runAdminCommand(*storage_, cmd, out, err), 0) << err.str();
  }

  Reply call(const std::string& op, const Json& body, const std::string& ticket = "") {
    srv::ApiReply r = api_->handle({op, body.dump(), ticket.empty() ? player_ : ticket, "p1"});
    Json j = Json::parse(r.body, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.body;
    return Reply{r.status, j};
  }

  std::string login(const std::string& customId) {
    srv::ApiReply r = api_->handle({"login", Json{{"customId", customId}, {"createAccount", true}}.dump(), "", "p1"});
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body)["data"]["sessionTicket"];
  }

  // Deals a game on `board` (today's daily deal with `daily`), plays it as scripted and submits it.
  Reply playGame(const std::string& board, int mistakes, int startMs = 1'500, bool play = true, bool daily = false,
                 bool peek = false) {
    Reply dealt = call(daily ? "game/daily" : "game/start", {{"board", board}});
    EXPECT_EQ(dealt.status, 200) << dealt.body.dump();
    const Json deal = dealt.data()["deal"];
    const rules::MoveLog log =
        scriptedLog(std::stoull(deal["seed"].get<std::string>()), *rules::ParseBoard(board), mistakes, startMs, play, peek);
    nowMs_ += log.endMs + 1'000;
    Reply r = call("stats/update", {{"statistics", Json::array()}, {"game", {{"deal", deal}, {"log", log.toJson()}}}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r;
  }

  static std::vector<std::string> unlocked(const Reply& r) {
    std::vector<std::string> out;
    for (const auto& a : r.data().value("achievements", Json::array()))
      if (a.value("unlocked", false)) out.push_back(a["id"]);
    return out;
  }

  std::int64_t coins() {
    srv::ApiReply info = api_->handle(
        {"login", Json{{"customId", "device-achiever"}, {"infoRequest", {{"virtualCurrency", true}}}}.dump(), "", "p1"});
    return Json::parse(info.body)["data"]["playerInfo"]["virtualCurrency"]["CN"].get<std::int64_t>();
  }

  Json achievement(const std::string& id) {
    Reply r = call("game/stats", Json::object());
    EXPECT_EQ(r.status, 200) << r.body.dump();
    for (const auto& a : r.data()["achievements"])
      if (a["id"] == id) return a;
    return Json();
  }

  std::unique_ptr<testsupport::TestStorage> where_;
  std::unique_ptr<srv::SqlStorage> storage_;
  std::unique_ptr<srv::Api> api_;
  std::int64_t nowMs_ = kStartMs;
  std::string player_;
};

TEST_P(AchievementsServiceTest, EachPlayAchievementUnlocksAtItsThresholdOnceWithItsReward) {
  std::int64_t expectedCoins = kStartCoins;
  std::map<std::string, int> unlockedAt;  // id -> the game that unlocked it
  int game = 0;
  auto record = [&](const Reply& r) {
    ++game;
    for (const auto& id : unlocked(r)) {
      EXPECT_FALSE(unlockedAt.count(id)) << id << " unlocked twice";
      unlockedAt[id] = game;
      for (const auto& a : r.data()["achievements"])
        if (a["id"] == id) expectedCoins += a["reward"].get<std::int64_t>();
    }
  };

  // 1: lost on time; 2: a win with mistakes and little time left; 3: a quick win without one.
  record(playGame("Normal", 0, 1'500, false));
  EXPECT_TRUE(unlockedAt.empty());
  EXPECT_EQ(achievement("firstWin")["steps"], 0);
  record(playGame("Easy", 2, 40'000));
  EXPECT_EQ(unlockedAt, (std::map<std::string, int>{{"firstWin", 2}}));
  EXPECT_EQ(coins(), expectedCoins);
  record(playGame("Easy", 0));
  EXPECT_EQ(unlockedAt["perfectWin"], 3);
  EXPECT_EQ(unlockedAt["closeWin"], 3);
  EXPECT_EQ(coins(), expectedCoins);

  // Ten wins on Hard (15 pairs each): the pairs pass 100 on the way (6 + 6 so far, then 15 a game).
  for (int i = 1; i <= 10; ++i) {
    record(playGame("Hard", 0));
    const Json hard = achievement("hardWins10");
    EXPECT_EQ(hard["steps"], i);
    EXPECT_EQ(hard["completed"], i == 10) << "after " << i << " Hard wins";
  }
  EXPECT_EQ(unlockedAt["hardWins10"], 13);
  EXPECT_EQ(unlockedAt["pairs100"], 3 + 6) << "6 + 6 + 15 * 6 = 102 pairs in the sixth Hard game";

  // The daily deal: two days, a day missed, then seven days in a row.
  for (int day = 0; day < 10; ++day) {
    if (day != 2) {
      Reply r = playGame("Normal", 1, 1'500, true, true);
      record(r);
      // A second attempt the same day is practice: it counts towards nothing.
      Reply again = playGame("Normal", 0, 1'500, true, true);
      EXPECT_TRUE(again.data()["game"]["practice"].get<bool>());
      EXPECT_FALSE(again.data().contains("achievements"));
      EXPECT_EQ(achievement("daily7")["completed"], day == 9) << "day " << day;
    }
    nowMs_ = kStartMs + (day + 1) * kDayMs;
  }
  EXPECT_EQ(unlockedAt["daily7"], game);
  EXPECT_EQ(achievement("daily7")["steps"], 7);

  EXPECT_EQ(unlockedAt.size(), 6u);
  EXPECT_EQ(coins(), expectedCoins);
  EXPECT_EQ(expectedCoins, kStartCoins + 50 + 100 + 100 + 300 + 300 + 150) << "the built-in rewards";
  for (const char* id : {"firstWin", "perfectWin", "closeWin", "hardWins10", "daily7", "pairs100"})
    EXPECT_TRUE(achievement(id)["completed"].get<bool>()) << id;
}

TEST_P(AchievementsServiceTest, AClaimTheVerifiedGamesDoNotBackIsRefused) {
  auto claim = [&](const std::string& id, int amount) {
    return call("currency/add", {{"currency", "CN"}, {"amount", amount}, {"reason", "achievement:" + id}});
  };
  // Before any win, and with a forged log that claims one.
  EXPECT_EQ(claim("firstWin", 50).code(), 1310);
  Json deal = call("game/start", {{"board", "Easy"}}).data()["deal"];
  rules::MoveLog forged = scriptedLog(std::stoull(deal["seed"].get<std::string>()), Difficulty::Easy, 0);
  std::swap(forged.taps[0].cell, forged.taps[2].cell);  // the taps of a player who knew nothing
  nowMs_ += forged.endMs + 1'000;
  Reply refused = call("stats/update", {{"statistics", Json::array()}, {"game", {{"deal", deal}, {"log", forged.toJson()}}}});
  EXPECT_EQ(refused.code(), 1304) << refused.body.dump();
  EXPECT_EQ(claim("firstWin", 50).code(), 1310);
  EXPECT_EQ(achievement("firstWin")["steps"], 0);
  EXPECT_EQ(coins(), kStartCoins);

  // Verified: paid by the server as it counts; the client's claim afterwards changes nothing.
  Reply won = playGame("Easy", 0);
  EXPECT_EQ(unlocked(won), (std::vector<std::string>{"firstWin", "perfectWin", "closeWin"}));
  EXPECT_EQ(coins(), kStartCoins + 250);
  Reply again = claim("firstWin", 50);
  EXPECT_EQ(again.status, 200) << again.body.dump();
  EXPECT_EQ(again.data()["balanceChange"], 0);
  EXPECT_EQ(claim("firstWin", 500).code(), 1310) << "not the configured reward";
  EXPECT_EQ(claim("hardWins10", 300).code(), 1310);
  EXPECT_EQ(coins(), kStartCoins + 250);
}

TEST_P(AchievementsServiceTest, APeekedWinIsAWinButNeitherFlawlessNorQuick) {
  Reply peeked = playGame("Easy", 0, 1'500, true, false, true);
  EXPECT_EQ(peeked.data()["game"]["won"], true) << peeked.body.dump();
  EXPECT_EQ(unlocked(peeked), std::vector<std::string>{"firstWin"});
  EXPECT_EQ(achievement("pairs100")["steps"], 6);
  EXPECT_EQ(unlocked(playGame("Easy", 0)), (std::vector<std::string>{"perfectWin", "closeWin"}));
}

TEST_P(AchievementsServiceTest, RewardsAndThresholdsComeFromTheTitleConfiguration) {
  auto config = srv::parseTitleConfig(
      R"({"achievements": {"firstWin": {"title": "Off the Mark", "reward": 75}, "hardWins10": {"steps": 2}}})");
  ASSERT_TRUE(config) << config.error().message;
  ASSERT_TRUE(srv::applyTitleConfig(*storage_, *config, nowMs_));
  api_ = makeApi();
  player_ = login("device-achiever");

  Reply won = playGame("Hard", 1, 1'500);
  EXPECT_EQ(unlocked(won), (std::vector<std::string>{"firstWin", "closeWin"}));
  for (const auto& a : won.data()["achievements"])
    if (a["id"] == "firstWin") {
      EXPECT_EQ(a["title"], "Off the Mark");
      EXPECT_EQ(a["reward"], 75);
    }
  EXPECT_EQ(unlocked(playGame("Hard", 1)), std::vector<std::string>{"hardWins10"});
  EXPECT_EQ(coins(), kStartCoins + 75 + 100 + 300);

  EXPECT_FALSE(srv::parseTitleConfig(R"({"achievements": {"winEverything": {"reward": 5}}})"));
  EXPECT_FALSE(srv::parseTitleConfig(R"({"achievements": {"firstWin": {"steps": 0}}})"));
  EXPECT_FALSE(srv::parseTitleConfig(R"({"achievements": {"firstWin": {"reward": -1}}})"));
}

TEST_P(AchievementsServiceTest, StatisticsAddUpTheVerifiedGamesOnTwoBoards) {
  // In play order: Easy win (2 mistakes), Normal loss, Normal win, Normal win (1 mistake), Easy win.
  struct Played {
    const char* board;
    int mistakes, startMs;
    bool play;
  };
  const Played script[] = {{"Easy", 2, 1'500, true},
                           {"Normal", 0, 1'500, false},
                           {"Normal", 0, 20'000, true},
                           {"Normal", 1, 1'500, true},
                           {"Easy", 0, 1'500, true}};
  std::vector<Json> results;
  for (const auto& p : script) results.push_back(playGame(p.board, p.mistakes, p.startMs, p.play).data()["game"]);

  const Json s = call("game/stats", Json::object()).data()["statistics"];
  auto expectFigures = [&](const char* board, std::vector<int> games) {
    SCOPED_TRACE(board);
    int won = 0, best = 0, bestLeft = 0, streak = 0, bestStreak = 0;
    double sum = 0, matches = 0, turned = 0;
    for (int i : games) {
      const Json& r = results[static_cast<std::size_t>(i)];
      won += r["won"].get<bool>();
      best = std::max(best, r["score"].get<int>());
      sum += r["score"].get<int>();
      matches += r["matches"].get<int>();
      turned += r["matches"].get<int>() + r["mismatches"].get<int>();
      streak = r["won"].get<bool>() ? streak + 1 : 0;
      bestStreak = std::max(bestStreak, streak);
      if (r["won"].get<bool>()) bestLeft = std::max(bestLeft, r["timeLeftMs"].get<int>());
    }
    const Json& f = s[board];
    EXPECT_EQ(f["played"], games.size());
    EXPECT_EQ(f["won"], won);
    EXPECT_DOUBLE_EQ(f["winRate"].get<double>(), static_cast<double>(won) / games.size());
    EXPECT_EQ(f["bestScore"], best);
    EXPECT_DOUBLE_EQ(f["averageScore"].get<double>(), sum / games.size());
    EXPECT_EQ(f["bestTimeLeftMs"], bestLeft);
    EXPECT_EQ(f["currentStreak"], streak);
    EXPECT_EQ(f["bestStreak"], bestStreak);
    EXPECT_DOUBLE_EQ(f["accuracy"].get<double>(), matches / turned);
  };
  expectFigures("Easy", {0, 4});
  expectFigures("Normal", {1, 2, 3});
  expectFigures("all", {0, 1, 2, 3, 4});
  EXPECT_EQ(s["Hard"]["played"], 0);
  EXPECT_EQ(s["all"]["currentStreak"], 3);
  EXPECT_EQ(s["all"]["bestStreak"], 3);
  // The mix-ups: the same two cards, turned together three times (twice on Easy, once on Normal).
  ASSERT_FALSE(s["mixups"].empty());
  EXPECT_GE(s["mixups"][0]["count"], 2) << s["mixups"].dump();
  int mixed = 0;
  for (const auto& m : s["mixups"]) mixed += m["count"].get<int>();
  EXPECT_EQ(mixed, 3);

  // Another player's games are not counted, and a new player has none.
  player_ = login("device-other");
  EXPECT_EQ(call("game/stats", Json::object()).data()["statistics"]["all"]["played"], 0);
}

TEST_P(AchievementsServiceTest, GamesSubmittedAtOnceAreEachCountedAndARewardPaidOnce) {
  // Eight won Easy games (6 pairs each) dealt first, then submitted from eight threads at once.
  std::vector<std::pair<Json, rules::MoveLog>> games;
  for (int i = 0; i < 8; ++i) {
    Json deal = call("game/start", {{"board", "Easy"}}).data()["deal"];
    games.emplace_back(deal, scriptedLog(std::stoull(deal["seed"].get<std::string>()), Difficulty::Easy, 1));
  }
  nowMs_ += 60'000;
  std::vector<std::thread> threads;
  std::atomic<int> unlockedFirstWin{0}, ok{0};
  for (const auto& [deal, log] : games)
    threads.emplace_back([&, deal = deal, log = log] {
      Json body{{"statistics", Json::array()}, {"game", {{"deal", deal}, {"log", log.toJson()}}}};
      // A submission refused as busy is sent again, as the client's lane does: eight writers on
      // one player's rows may outlast the lock time-out on a loaded machine.
      srv::ApiReply r;
      for (int attempt = 0; attempt < 20; ++attempt) {
        r = api_->handle({"stats/update", body.dump(), player_, "p1"});
        if (r.status != 503) break;
      }
      Json j = Json::parse(r.body, nullptr, false);
      if (r.status != 200) return;
      ++ok;
      for (const auto& a : j["data"].value("achievements", Json::array()))
        if (a["id"] == "firstWin" && a.value("unlocked", false)) ++unlockedFirstWin;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 8);
  EXPECT_EQ(unlockedFirstWin, 1);
  EXPECT_EQ(achievement("pairs100")["steps"], 48) << "no game's pairs lost";
  EXPECT_EQ(coins(), kStartCoins + 50 + 100) << "the first win and the first quick one, each once";
}

INSTANTIATE_TEST_SUITE_P(Storages, AchievementsServiceTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
