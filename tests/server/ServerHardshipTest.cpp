// The memory-backend process under abuse and bad luck: a database stalled by a lock held
// elsewhere, account floods, a disk running out, a flood of connections at a low open-file
// limit. Every server is a real process on loopback over real SQLite or PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Answer {
  int status = 0;  // 0: no answer
  Json body;
  std::string retryAfter;
  double seconds = 0;
};

Answer call(const std::string& url, const std::string& op, const std::string& body, const std::string& ticket = "",
            const httplib::Headers& extra = {}) {
  httplib::Client client(url);
  client.set_read_timeout(20, 0);
  httplib::Headers headers = extra;
  if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
  auto start = Clock::now();
  auto r = client.Post("/api/v1/" + op, headers, body, "application/json");
  Answer a;
  a.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!r) return a;
  a.status = r->status;
  a.body = Json::parse(r->body, nullptr, false);
  a.retryAfter = r->get_header_value("Retry-After");
  return a;
}

Answer get(const std::string& url, const std::string& path) {
  httplib::Client client(url);
  client.set_read_timeout(20, 0);
  auto start = Clock::now();
  auto r = client.Get(path);
  Answer a;
  a.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (r) a.status = r->status;
  return a;
}

std::string login(const std::string& url, const std::string& customId) {
  Answer a = call(url, "login", R"({"customId":")" + customId + R"(","createAccount":true})");
  EXPECT_EQ(a.status, 200) << a.body.dump();
  return a.status == 200 ? a.body["data"]["sessionTicket"].get<std::string>() : "";
}

// A lock on the tables that writes touch, held by another connection until released.
struct HeldLock {
  std::function<void()> release;
};

HeldLock lockSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  return {[db] {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }};
}

HeldLock lockPostgres(const std::string& conninfo) {
  PGconn* conn = PQconnectdb(conninfo.c_str());
  EXPECT_EQ(PQstatus(conn), CONNECTION_OK);
  PGresult* r = PQexec(conn, "BEGIN; LOCK TABLE user_data, events IN ACCESS EXCLUSIVE MODE");
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
  PQclear(r);
  return {[conn] {
    PQclear(PQexec(conn, "ROLLBACK"));
    PQfinish(conn);
  }};
}

struct StallCase {
  const char* name;
  bool postgres;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class DatabaseStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(DatabaseStall, HealthAndCachedReadsGoOnWritesAnswer503InTimeAndTheServerRecovers) {
  std::string db, dir;
  std::function<HeldLock()> hold;
  if (GetParam().postgres) {
    auto* pg = testsupport::TestPostgres::get();
    if (!pg) GTEST_SKIP() << "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason();
    std::string conninfo = pg->newDatabase();
    db = "postgres:" + conninfo;
    hold = [conninfo] { return lockPostgres(conninfo); };
  } else {
    dir = testsupport::makeTempDir("memory-stall-");
    db = "sqlite:" + dir + "/db.sqlite";
    hold = [path = dir + "/db.sqlite"] { return lockSqlite(path); };
  }
  testsupport::ServerProcess server(db, {"--metrics-port", "0"});
  ASSERT_TRUE(server.started());
  const std::string url = server.url();
  std::string ticket = login(url, "device-stall-1");
  ASSERT_EQ(call(url, "data/update", R"({"data":{"k":"before"}})", ticket).status, 200);
  // A board value from a real game, which the server replays.
  Answer started = call(url, "game/start", R"({"board":"Normal"})", ticket);
  ASSERT_EQ(started.status, 200) << started.body.dump();
  const Json deal = started.body["data"]["deal"];
  std::mt19937_64 rng(3);
  const auto game = testsupport::playGame(std::stoull(deal["seed"].get<std::string>()), Difficulty::Normal, rng);
  const Json submission{{"statistics", {{{"name", "HighScore"}, {"value", game.result.score}}}},
                        {"game", {{"deal", deal}, {"log", game.log.toJson()}}}};
  ASSERT_EQ(call(url, "stats/update", submission.dump(), ticket).status, 200);

  HeldLock lock = hold();
  // More writers than there are workers for writes: some wait on the lock, the rest for a worker.
  std::vector<std::future<Answer>> writes;
  for (int i = 0; i < 60; ++i)
    writes.push_back(std::async(std::launch::async, [&, i] {
      return call(url, "data/update", R"({"data":{"k":"during-)" + std::to_string(i) + R"("}})", ticket);
    }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let them reach the lock
  Answer live = get(url, "/health/live");
  Answer board = call(url, "leaderboard/top", R"({"statistic":"HighScore","maxResults":5})", ticket);
  double slowest = 0;
  int refused = 0;
  for (auto& w : writes) {
    Answer a = w.get();
    slowest = std::max(slowest, a.seconds);
    if (a.status == 503) {
      ++refused;
      EXPECT_FALSE(a.retryAfter.empty());
      EXPECT_EQ(a.body["error"]["name"], "StorageBusy") << a.body.dump();
    } else {
      ADD_FAILURE() << "a write during the stall answered " << a.status << " " << a.body.dump();
    }
  }
  lock.release();

  EXPECT_EQ(live.status, 200);
  EXPECT_LT(live.seconds, 1.0);
  EXPECT_EQ(board.status, 200) << board.body.dump();
  EXPECT_EQ(board.body["data"]["leaderboard"][0]["value"], game.result.score);
  EXPECT_EQ(refused, 60);
  EXPECT_LT(slowest, 10.0) << "past the client's deadline";
  std::printf("[ stall ] %s: live %.3f s, cached board %.3f s, 60 writes refused, slowest %.2f s\n",
              GetParam().name, live.seconds, board.seconds, slowest);

  Answer after = call(url, "data/update", R"({"data":{"k":"after"}})", ticket);
  EXPECT_EQ(after.status, 200) << after.body.dump();
  Answer read = call(url, "data/get", R"({"keys":["k"]})", ticket);
  EXPECT_EQ(read.body["data"]["data"]["k"]["value"], "after");
  if (!dir.empty()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Storages, DatabaseStall,
                         ::testing::Values(StallCase{"sqlite", false}, StallCase{"postgres", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
