// Backend benchmarks.
//  - Loopback throughput and latency: 8 client threads with kept-alive connections against an
//    in-process memory-backend HTTP server on SQLite, for login and leaderboard-around-player.
//    Counters: rps, p50_ms, p99_ms.
//  - Server-side cost of leaderboard-around-player as the board grows (10k, 100k, 1M players):
//    the rank index alone, and the whole Api call (index + the window's accounts from SQLite).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "server/Api.h"
#include "server/HttpServer.h"
#include "server/RankIndex.h"
#include "server/ServerLog.h"
#include "server/SqliteConnection.h"
#include "server/SqliteStorage.h"
#include "server/Tickets.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Measures the backend at three depths: over loopback HTTP, through direct Api calls, and on the
// bare rank index. The HTTP benchmarks build a Loopback, then hand loadTest a function that makes
// each request; loadTest times the requests on client threads and turns the pooled latencies into
// counters. The other benchmarks fill an index or a database file first and time only the lookups
// or updates. Random generators have fixed seeds, so each run works on the same scores.
constexpr int kClients = 8;
// One iteration sends 8 x 250 = 2,000 requests, so the two iterations registered for each HTTP
// benchmark pool 4,000 latencies.
constexpr int kRequestsPerClient = 250;

// Owns a complete server in a temporary directory of its own. The Api refers to the storage and
// the HTTP server to the Api, so they are built in that order and torn down in reverse.
struct Loopback {
  std::string dir;
  std::unique_ptr<srv::SqliteStorage> storage;
  std::unique_ptr<srv::Api> api;
  std::unique_ptr<srv::HttpServer> http;
  std::thread thread;
  int port = 0;

  Loopback() {
    srv::setServerLogEnabled(false);
    dir = (fs::temp_directory_path() / ("memory-bench-" + srv::randomHex(6))).string();
    fs::create_directories(dir);
    storage = std::make_unique<srv::SqliteStorage>(dir + "/bench.sqlite", 8);
    storage->open();
    // The statistic and the currency are defined before the Api starts and any player logs in.
    storage->putStatisticDef({"HighScore", srv::Aggregation::Max});
    storage->putCurrencyDef({"CN", 0});
    srv::ServiceSettings settings;
    // 1 << 30 allows 1,073,741,824 free failures, far more than these runs can send.
    settings.throttle.freeFailures = 1 << 30;
    api = std::make_unique<srv::Api>(*storage, settings);
    api->start();
    srv::HttpServer::Options o;
    // Port 0 lets the system choose a free port. The real number comes from bind(), which must
    // therefore come before the thread starts and before any client reads port.
    o.port = 0;
    o.threads = kClients;
    http = std::make_unique<srv::HttpServer>(*api, o);
    port = *http->bind();
    thread = std::thread([this] { http->run(); });
  }
  ~Loopback() {
    // stop() makes run() return; without it the join would wait forever. The directory goes last,
    // once the storage has let go of its file.
    http->stop();
    thread.join();
    http.reset();
    api.reset();
    storage.reset();
    fs::remove_all(dir);
  }
};

// Runs kClients threads, each sending kRequestsPerClient requests made by `request(client, i)`.
template <class MakeRequest>
void loadTest(benchmark::State& state, Loopback& server, MakeRequest request) {
  std::vector<double> latencies;
  double seconds = 0;
  std::size_t failures = 0;
  for (auto _ : state) {
    // Each thread writes only to its own slot, so no lock is needed; the slots are merged after
    // the join.
    std::vector<std::vector<double>> per(kClients);
    std::vector<std::size_t> failed(kClients, 0);
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
      // c is captured by value because the loop goes on changing it while the threads run. The
      // rest is captured by reference and outlives them thanks to the join below.
      threads.emplace_back([&, c] {
        httplib::Client cli("127.0.0.1", server.port);
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
        for (int i = 0; i < kRequestsPerClient; ++i) {
          // The request is built before t0, so its cost stays out of the latency, though it does
          // count in the elapsed time behind rps.
          auto [op, body, ticket] = request(c, i);
          httplib::Headers h;
          if (!ticket.empty()) h.emplace("Authorization", "Bearer " + ticket);
          auto t0 = Clock::now();
          auto res = cli.Post(("/api/v1/" + op).c_str(), h, body, "application/json");
          per[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          // A missing reply and a status other than 200 both count as failed, yet their latency is
          // still recorded.
          if (!res || res->status != 200) ++failed[c];
        }
      });
    }
    for (auto& t : threads) t.join();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    for (int c = 0; c < kClients; ++c) {
      latencies.insert(latencies.end(), per[c].begin(), per[c].end());
      failures += failed[c];
    }
  }
  std::sort(latencies.begin(), latencies.end());
  // Takes the element at the rounded-down rank. With 4,000 sorted latencies, p50 is index 1999
  // (from 1999.5) and p99 is index 3959. It needs at least one latency.
  auto pct = [&](double p) { return latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]; };
  state.counters["rps"] = static_cast<double>(latencies.size()) / seconds;
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["failed"] = static_cast<double>(failures);
  state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
}

std::string loginBody(int client, int i) {
  // Each client cycles through 20 device ids, 160 accounts in all. Its first 20 requests create
  // them; the later ones, including the whole second iteration, log in to existing accounts.
  return nlohmann::json{{"customId", "bench-device-" + std::to_string(client) + "-" + std::to_string(i % 20)},
                        {"createAccount", true},
                        {"infoRequest", {{"virtualCurrency", true}, {"userData", true}, {"statistics", true}}}}
      .dump();
}

void BM_LoginLoopback(benchmark::State& state) {
  Loopback server;
  loadTest(state, server, [](int c, int i) { return std::tuple{std::string("login"), loginBody(c, i), std::string()}; });
}
// Real time is used because the work happens on other threads, whose CPU time the benchmark's main
// thread does not show.
BENCHMARK(BM_LoginLoopback)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AroundPlayerLoopback(benchmark::State& state) {
  Loopback server;
  std::vector<std::string> tickets;
  // Players are set up by calling the Api directly, which skips HTTP and stays outside the timed
  // loop. The scores p * 7 % 500 take 500 distinct values, each shared by two players, so the
  // board contains ties.
  for (int p = 0; p < 1000; ++p) {
    auto r = server.api->handle({"login", loginBody(p, 0), "", "bench"});
    auto ticket = nlohmann::json::parse(r.body)["data"]["sessionTicket"].get<std::string>();
    server.api->handle({"stats/update", nlohmann::json{{"statistics", {{{"name", "HighScore"}, {"value", p * 7 % 500}}}}}.dump(),
                        ticket, "bench"});
    tickets.push_back(ticket);
  }
  std::string body = R"({"statistic":"HighScore","maxResults":10,"profileConstraints":{"showDisplayName":true}})";
  loadTest(state, server, [&](int c, int i) {
    // Clients start 131 players apart: client 1 walks tickets 131 to 380, and client 7 starts at
    // 917 and wraps past 999.
    return std::tuple{std::string("leaderboard/around"), body, tickets[(c * 131 + i) % tickets.size()]};
  });
}
BENCHMARK(BM_AroundPlayerLoopback)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RankIndexAround(benchmark::State& state) {
  srv::RankIndex index;
  std::mt19937_64 rng(1);
  const auto n = state.range(0);
  for (std::int64_t row = 1; row <= n; ++row) index.upsert(row, static_cast<std::int64_t>(rng() % 1'000'000), row);
  std::int64_t i = 0;
  for (auto _ : state) {
    // 7919 shares no factor with the board sizes, so the steps reach every row before repeating
    // one, in scattered order. With 10,000 rows they go 1, 7920, 5839.
    std::int64_t row = 1 + (i++ * 7919) % n;
    auto own = index.entryOf(row);
    // The window starts four places above the player: position 57 reads ten entries from 53, while
    // position 2 starts at 0 instead of -2.
    auto window = index.range(std::max<std::int64_t>(0, own->position - 4), 10);
    benchmark::DoNotOptimize(window);
  }
}
BENCHMARK(BM_RankIndexAround)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// A score change moves one player: erase plus insert in the index.
void BM_RankIndexUpsert(benchmark::State& state) {
  srv::RankIndex index;
  std::mt19937_64 rng(1);
  const auto n = state.range(0);
  for (std::int64_t row = 1; row <= n; ++row) index.upsert(row, static_cast<std::int64_t>(rng() % 1'000'000), row);
  // Continues from the last sequence number used while filling, so the first timed change gets n +
  // 1.
  std::int64_t seq = n;
  for (auto _ : state) {
    std::int64_t row = 1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(n));
    index.upsert(row, static_cast<std::int64_t>(rng() % 1'000'000), ++seq);
  }
  benchmark::DoNotOptimize(index.size());
}
BENCHMARK(BM_RankIndexUpsert)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// Seeds `n` players with a HighScore each straight into a SQLite file, in one transaction.
void seed(const std::string& path, std::int64_t n) {
  // Opens its own connection and creates no tables, so the storage must have been opened on this
  // path beforehand.
  srv::SqliteConnection conn(path);
  conn.script("BEGIN");
  std::mt19937_64 rng(2);
  for (std::int64_t row = 1; row <= n; ++row) {
    std::vector<srv::SqlParam> a = {row, "P" + std::to_string(row), "h" + std::to_string(row), "Player" + std::to_string(row)};
    conn.run("INSERT INTO accounts (id, account_id, custom_hash, display_name, created_ms, last_login_ms) "
             "VALUES ($1, $2, $3, $4, 0, 0)", a);
    std::vector<srv::SqlParam> s = {row, static_cast<std::int64_t>(rng() % 1'000'000), row};
    conn.run("INSERT INTO statistics (account, name, value, version, change_seq) VALUES ($1, 'HighScore', $2, 1, $3)", s);
  }
  std::vector<srv::SqlParam> seq = {n};
  // Brings the stored clock level with the highest change_seq just inserted.
  conn.run("UPDATE stat_clock SET seq = $1 WHERE id = 1", seq);
  conn.script("COMMIT");
}

void BM_ApiAroundPlayer(benchmark::State& state) {
  srv::setServerLogEnabled(false);
  const auto n = state.range(0);
  std::string dir = (fs::temp_directory_path() / ("memory-bench-" + srv::randomHex(6))).string();
  fs::create_directories(dir);
  {
    // The inner block destroys the Api and then the storage before the directory is removed.
    // Seeding comes before api.start(), so the service starts with the full board in place.
    srv::SqliteStorage storage(dir + "/bench.sqlite");
    storage.open();
    storage.putStatisticDef({"HighScore", srv::Aggregation::Max});
    seed(dir + "/bench.sqlite", n);
    srv::Api api(storage, {});
    api.start();
    // One real session per benchmark; the players looked around vary by account id.
    auto login = nlohmann::json::parse(api.handle({"login", R"({"customId":"bench-viewer","createAccount":true})", "", "b"}).body);
    std::string ticket = login["data"]["sessionTicket"];
    std::int64_t i = 0;
    for (auto _ : state) {
      // Matches the account ids written by seed(), "P1" up to "P" plus n.
      std::string who = "P" + std::to_string(1 + (i++ * 7919) % n);
      auto r = api.handle({"leaderboard/around",
                           R"({"statistic":"HighScore","maxResults":10,"accountId":")" + who +
                               R"(","profileConstraints":{"showDisplayName":true}})",
                           ticket, "b"});
      if (r.status != 200) state.SkipWithError("around-player failed");
      benchmark::DoNotOptimize(r);
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ApiAroundPlayer)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
