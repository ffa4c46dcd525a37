// sqlite_login_bench: the in-process cost of one login on SQLite (Api + storage, no HTTP), alone
// and from 8 threads at once, over 10,000 existing players who log in again (the load client's
// login body, asking for the player info the game asks for). items_per_second is logins/s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"
#include "server/Tickets.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPlayers = 10'000;

std::string loginBody(long long player) {
  return R"({"customId":"bench-)" + std::to_string(player) +
         R"(","createAccount":true,"infoRequest":{"accountInfo":true,"playerProfile":true,"virtualCurrency":true,)"
         R"("userData":true,"statistics":true,"titleData":true,"profileConstraints":{"showDisplayName":true}}})";
}

struct Service {
  std::string dir;
  std::unique_ptr<srv::SqliteStorage> storage;
  std::unique_ptr<srv::Api> api;

  Service() {
    srv::setServerLogEnabled(false);
    dir = (fs::temp_directory_path() / ("memory-bench-" + srv::randomHex(6))).string();
    fs::create_directories(dir);
    storage = std::make_unique<srv::SqliteStorage>(dir + "/bench.sqlite");
    storage->open();
    storage->putStatisticDef({"HighScore", srv::Aggregation::Max});
    storage->putCurrencyDef({"CN", 1000});
    srv::ServiceSettings settings;
    settings.throttle.freeFailures = 1 << 30;
    api = std::make_unique<srv::Api>(*storage, settings);
    api->start();
    for (int p = 0; p < kPlayers; ++p) api->handle({"login", loginBody(p), "", "bench"});
  }
  ~Service() {
    api.reset();
    storage.reset();
    fs::remove_all(dir);
  }
};

std::atomic<int> failures{0};

void BM_ApiLoginSqlite(benchmark::State& state) {
  static Service shared;  // built once (its players take a few seconds), removed at exit
  Service* service = &shared;
  std::mt19937_64 rng(static_cast<unsigned>(state.thread_index()) + 1);
  for (auto _ : state) {
    auto reply = service->api->handle({"login", loginBody(static_cast<long long>(rng() % kPlayers)), "", "bench"});
    if (reply.status != 200) failures.fetch_add(1);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) state.counters["failed"] = failures.exchange(0);
}
BENCHMARK(BM_ApiLoginSqlite)->Threads(1)->Threads(8)->UseRealTime()->MinTime(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
