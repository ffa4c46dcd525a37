// What a player's statistics cost the server: game/stats over a player's latest verified games
// (read, and each game with mismatches replayed for the cards mixed up), at 100 and 1,000
// games; and a verified game's whole submission in-process on SQLite (replay, the game's
// transaction with its statistics, XP, best game and counters of play).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "server/Admin.h"
#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"
#include "tests/server/support/PlayedGame.h"

namespace {

using srv::Json;

struct Service {
  std::string dir;
  std::unique_ptr<srv::SqlStorage> storage;
  std::unique_ptr<srv::Api> api;
  std::string ticket;
  std::int64_t nowMs = 1798970400000LL;
  std::mt19937_64 rng{7};

  Service() {
    srv::setServerLogEnabled(false);
    dir = (std::filesystem::temp_directory_path() / ("memory-stats-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    storage = std::move(srv::openStorage("sqlite:" + dir + "/b.sqlite").value());
    std::ostringstream out, err;
    srv::runAdminCommand(*storage, {"set-currency", "CN", "1000"}, out, err);
    for (const char* s : {"HighScore", "HighScoreEasy", "HighScoreHard"}) srv::runAdminCommand(*storage, {"set-statistic", s, "max"}, out, err);
    srv::runAdminCommand(*storage, {"set-statistic", "Score", "sum"}, out, err);
    srv::ServiceSettings settings;
    settings.clock = [this] { return nowMs; };
    settings.ticketLifetimeMs = 1000LL * 24 * 3600 * 1000;  // the clock runs on with every game
    api = std::make_unique<srv::Api>(*storage, settings);
    (void)api->start();
    const Json login = call("login", {{"customId", "bench-player"}, {"createAccount", true}});
    if (!login.contains("sessionTicket")) throw std::runtime_error("login failed: " + api->handle({"login", Json{{"customId", "bench-player"}, {"createAccount", true}}.dump(), "", "p1"}).body);
    ticket = login["sessionTicket"];
  }
  ~Service() {
    api.reset();
    storage.reset();
    std::filesystem::remove_all(dir);
  }
  Json call(const std::string& op, const Json& body) {
    return Json::parse(api->handle({op, body.dump(), ticket, "p1"}).body)["data"];
  }
  // Deals, plays and submits one game; returns false when the server refused it.
  bool playOne() {
    Json deal = call("game/start", {{"board", "Normal"}})["deal"];
    auto g = testsupport::playGame(std::stoull(deal["seed"].get<std::string>()), Difficulty::Normal, rng, 0.6);
    nowMs += g.log.endMs + 1000;
    return call("stats/update", {{"statistics", Json::array()}, {"game", {{"deal", deal}, {"log", g.log.toJson()}}}})
        .contains("game");
  }
};

void BM_GameStats(benchmark::State& state) {
  Service s;
  for (int i = 0; i < state.range(0); ++i) s.playOne();
  for (auto _ : state) benchmark::DoNotOptimize(s.call("game/stats", Json::object()));
  state.counters["games"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_GameStats)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SubmitVerifiedGame(benchmark::State& state) {
  Service s;
  for (int i = 0; i < 20; ++i) s.playOne();  // the player's rows exist, some achievements are paid
  for (auto _ : state)
    if (!s.playOne()) state.SkipWithError("a game was refused");
}
BENCHMARK(BM_SubmitVerifiedGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
