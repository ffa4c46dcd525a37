// The memory-backend process under abuse and bad luck: a database stalled by a lock held
// elsewhere, account floods, a disk running out, a flood of connections at a low open-file
// limit. Every server is a real process on loopback over real SQLite or PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <thread>

#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/support/NeededService.h"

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

// A login from `client` (the address a trusted proxy forwards) that creates the account if need be.
Answer loginFrom(const std::string& url, const std::string& customId, const std::string& client) {
  return call(url, "login", R"({"customId":")" + customId + R"(","createAccount":true})", "",
              {{"X-Forwarded-For", client}});
}

std::string metrics(int port) {
  httplib::Client client("127.0.0.1", port);
  auto r = client.Get("/metrics");
  return r ? r->body : "";
}

int metricsPortOf(const testsupport::ServerProcess& server) {
  std::smatch m;
  std::string log = server.log();
  static const std::regex line("metrics_port=(\\d+)");
  return std::regex_search(log, m, line) ? std::stoi(m[1]) : -1;
}

std::int64_t bytesUnder(const std::string& dir) {
  std::int64_t total = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) total += static_cast<std::int64_t>(e.file_size());
  return total;
}

// A value of `n` bytes that does not compress away.
std::string filler(std::size_t n, int seed) {
  std::string out;
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
  while (out.size() < n) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    out += static_cast<char>('a' + x % 26);
  }
  return out;
}

// A data/update body of 15 keys of 4000 bytes (60 KB: under the 64 KB body limit).
std::string bigWrite(int round) {
  Json data = Json::object();
  for (int k = 0; k < 15; ++k) data["k" + std::to_string(round) + "_" + std::to_string(k)] = filler(4000, round * 100 + k);
  return Json{{"data", data}}.dump();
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
    MEMORY_NEED_SERVICE(pg, "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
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
  EXPECT_LT(live.seconds, 2.0);  // at once, where it used to wait out the whole stall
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

TEST(AccountFlood, OneAddressIsLimitedItsDiskUseStaysBoundedAndOthersStillLogIn) {
  std::string dir = testsupport::makeTempDir("memory-flood-");
  testsupport::ServerProcess server("sqlite:" + dir + "/db.sqlite",
                                    {"--trusted-proxy", "127.0.0.1", "--metrics-port", "0"}, true);
  ASSERT_TRUE(server.started());
  const std::string url = server.url();
  const std::string attacker = "203.0.113.7";
  int created = 0, limited = 0, quotaRefusals = 0;
  for (int i = 0; i < 120; ++i) {
    Answer a = loginFrom(url, "device-flood-" + std::to_string(i), attacker);
    if (a.status == 429) {
      ++limited;
      EXPECT_GE(std::stoi(a.retryAfter.empty() ? "0" : a.retryAfter), 1);
      EXPECT_EQ(a.body["error"]["name"], "TooManyRequests");
      continue;
    }
    ASSERT_EQ(a.status, 200) << a.body.dump();
    ++created;
    // Each account tries to store 8 x 60 KB: its 256 KiB quota stops it.
    std::string ticket = a.body["data"]["sessionTicket"];
    for (int round = 0; round < 8; ++round) {
      Answer w = call(url, "data/update", bigWrite(round), ticket);
      if (w.status == 413) {
        EXPECT_EQ(w.body["error"]["name"], "UserDataQuotaExceeded");
        ++quotaRefusals;
      } else {
        EXPECT_EQ(w.status, 200) << w.body.dump();
      }
    }
  }
  // 20 at once, then 360 an hour: the test runs for seconds, so at most one more.
  EXPECT_GE(created, 20);
  EXPECT_LE(created, 21);
  EXPECT_EQ(created + limited, 120);
  EXPECT_EQ(quotaRefusals, created * 4);  // 4 x 60 KB fit in 256 KiB, the other 4 did not
  // An account that exists still logs in from the limited address; other addresses sign up.
  EXPECT_EQ(loginFrom(url, "device-flood-0", attacker).status, 200);
  EXPECT_EQ(loginFrom(url, "device-elsewhere", "198.51.100.9").status, 200);
  // The network of the address (/24) has a budget of its own: 100 at once.
  int networkLimited = 0;
  for (int i = 0; i < 100; ++i) {
    Answer a = loginFrom(url, "device-neighbour-" + std::to_string(i), "203.0.113." + std::to_string(20 + i / 20));
    if (a.status == 429) ++networkLimited;
  }
  EXPECT_GE(networkLimited, 100 - (100 - created) - 1);
  EXPECT_LE(networkLimited, 100 - (100 - created) + 1);

  const std::int64_t used = bytesUnder(dir);
  for (const char* file : {"/db.sqlite", "/db.sqlite-wal"})  // players' data: its owner's only
    EXPECT_EQ(fs::status(dir + file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << file;
  std::printf("[ flood ] 120 sign-ups from one address: %d created, %d refused 429; %d writes over quota "
              "refused 413; database %.1f MB (unbounded: about %.0f MB)\n",
              created, limited, quotaRefusals, used / 1e6, 120 * 8 * 60e3 / 1e6);
  EXPECT_LT(used, 40'000'000);
  std::string text = metrics(metricsPortOf(server));
  EXPECT_NE(text.find("memory_backend_refused_requests_total{reason=\"new_accounts_per_address\"} " +
                      std::to_string(limited)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("memory_backend_refused_requests_total{reason=\"user_data_quota\"} " +
                      std::to_string(quotaRefusals)),
            std::string::npos);
  EXPECT_NE(text.find("memory_backend_refused_requests_total{reason=\"new_accounts_per_network\"} " +
                      std::to_string(networkLimited)),
            std::string::npos);
  server.stop();
  fs::remove_all(dir);
}

// The database on a small tmpfs of its own (in a user and mount namespace: no root needed), or,
// where namespaces are not allowed, on the real file system with the threshold set above its free
// space (the probe's settings as the seam).
TEST(LowDisk, GrowingWritesAreRefusedInTimeWhileLoginsReadsAndShrinkingWritesGoOn) {
  std::string dir = testsupport::makeTempDir("memory-disk-");
  const bool tmpfs = std::system("unshare -rm true >/dev/null 2>&1") == 0;
  std::vector<std::string> launcher, args = {"--new-accounts-per-address", "0/0", "--new-accounts-per-network", "0/0",
                                             "--metrics-port", "0"};
  if (tmpfs) {
    launcher = {"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=48m memory-test " + dir + " && exec \"$0\" \"$@\""};
    args.insert(args.end(), {"--disk-min-free", "16"});
  } else {
    struct statvfs st {};
    ASSERT_EQ(statvfs(dir.c_str(), &st), 0);
    const auto freeMb = static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize) / (1024 * 1024);
    args.insert(args.end(), {"--disk-min-free", std::to_string(freeMb + 64)});
  }
  testsupport::ServerProcess server("sqlite:" + dir + "/db.sqlite", args, true, launcher);
  ASSERT_TRUE(server.started()) << server.log();
  const std::string url = server.url();
  // On the tmpfs this account is made while there is room; on the seam the disk is low at once.
  Answer first = call(url, "login", R"({"customId":"device-disk-keeper","createAccount":true})");
  std::string keeper;
  if (first.status == 200) keeper = first.body["data"]["sessionTicket"];

  int filled = 0;
  Answer refusal;
  if (tmpfs) {
    ASSERT_FALSE(keeper.empty()) << first.body.dump();
    ASSERT_EQ(call(url, "data/update", R"({"data":{"keep":")" + filler(3000, 1) + R"("}})", keeper).status, 200);
    // Fill: new accounts, each with up to 100 keys of 4000 bytes, until the guard refuses.
    for (int account = 0; account < 200 && refusal.status == 0; ++account) {
      Answer a = call(url, "login", R"({"customId":"device-disk-)" + std::to_string(account) + R"(","createAccount":true})");
      if (a.status == 503) {
        refusal = a;
        break;
      }
      ASSERT_EQ(a.status, 200) << a.body.dump();
      std::string ticket = a.body["data"]["sessionTicket"];
      for (int round = 0; round < 4; ++round) {
        Answer w = call(url, "data/update", bigWrite(round), ticket);
        if (w.status == 503) {
          refusal = w;
          break;
        }
        ASSERT_EQ(w.status, 200) << "every write before the threshold is stored, none fails: " << w.body.dump();
        filled += 60'000;
      }
    }
  } else {
    refusal = first;
  }
  ASSERT_EQ(refusal.status, 503) << "the threshold was never reached";
  EXPECT_EQ(refusal.body["error"]["name"], "DiskSpaceLow") << refusal.body.dump();
  EXPECT_FALSE(refusal.retryAfter.empty());

  // New accounts and growing writes are refused; logins, reads and shrinking writes go on.
  EXPECT_EQ(call(url, "login", R"({"customId":"device-disk-late","createAccount":true})").status, 503);
  Answer again = call(url, "login", R"({"customId":"device-disk-keeper","createAccount":true})");
  if (tmpfs) {
    ASSERT_EQ(again.status, 200) << again.body.dump();
    std::string ticket = again.body["data"]["sessionTicket"];
    Answer kept = call(url, "data/get", R"({"keys":["keep"]})", ticket);
    EXPECT_EQ(kept.body["data"]["data"]["keep"]["value"], filler(3000, 1)) << "stored data damaged";
    Answer grow = call(url, "data/update", R"({"data":{"keep":")" + filler(6000, 2) + R"("}})", ticket);
    EXPECT_EQ(grow.status, 503);
    EXPECT_EQ(grow.body["error"]["name"], "DiskSpaceLow");
    EXPECT_EQ(call(url, "data/update", R"({"data":{"keep":"short"}})", ticket).status, 200);
    EXPECT_EQ(call(url, "data/get", R"({"keys":["keep"]})", ticket).body["data"]["data"]["keep"]["value"], "short");
    EXPECT_EQ(call(url, "events/player", R"({"eventName":"x","body":{}})", ticket).status, 503);
    EXPECT_EQ(call(url, "game/start", R"({"board":"Normal"})", ticket).status, 503) << "a new game is a new row";
    Answer stat = call(url, "stats/update", R"({"statistics":[{"name":"HighScore","value":3}]})", ticket);
    EXPECT_EQ(stat.body["error"]["name"], "GameRequired") << "refused for what it is, not for the disk";
  }
  httplib::Client client(url);
  auto ready = client.Get("/health/ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  EXPECT_NE(ready->body.find("disk space low"), std::string::npos) << ready->body;
  std::string text = metrics(metricsPortOf(server));
  EXPECT_NE(text.find("memory_backend_disk_free_bytes "), std::string::npos);
  EXPECT_EQ(server.log().find("storage full"), std::string::npos) << "the disk filled up after all";
  std::printf("[ disk ] %s: %.1f MB stored before the guard refused; ready says: %s", tmpfs ? "48 MB tmpfs" : "seam",
              filled / 1e6, ready->body.c_str());
  server.stop();
  fs::remove_all(dir);
}

// A connection from `source` (a loopback address) to the server; -1 when it cannot be opened.
int connectFrom(const std::string& source, int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(ConnectionFlood, AtALowOpenFileLimitConnectionsPastTheCapGet503AtOnce) {
  // This process holds every flood connection itself: it needs more descriptors than the server.
  rlimit own{};
  getrlimit(RLIMIT_NOFILE, &own);
  if (own.rlim_max < 4096) GTEST_SKIP() << "this process may open only " << own.rlim_max << " files";
  own.rlim_cur = own.rlim_max;
  setrlimit(RLIMIT_NOFILE, &own);
  std::string dir = testsupport::makeTempDir("memory-fds-");
  testsupport::ServerProcess server("sqlite:" + dir + "/db.sqlite", {}, true,
                                    {"sh", "-c", "ulimit -n 1024 && exec \"$0\" \"$@\""});
  ASSERT_TRUE(server.started());
  // Five addresses, each within the per-address cap, together past what 1,024 files allow.
  std::vector<int> flood;
  for (int a = 2; a <= 6; ++a)
    for (int i = 0; i < 250; ++i) {
      int fd = connectFrom("127.0.0." + std::to_string(a), server.port());
      ASSERT_GE(fd, 0) << "connection " << flood.size();
      flood.push_back(fd);
    }
  const std::string request = "GET /health/live HTTP/1.1\r\nHost: t\r\n\r\n";
  for (int fd : flood) ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  // Every connection is answered: 200 while there is room, 503 past the cap; none waits.
  int served = 0, refused = 0, silent = 0;
  auto start = Clock::now();
  for (int fd : flood) {
    std::string got;
    auto deadline = start + std::chrono::seconds(4);
    while (got.find("\r\n\r\n") == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buf[1024];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    if (got.rfind("HTTP/1.1 200", 0) == 0) ++served;
    else if (got.rfind("HTTP/1.1 503", 0) == 0) ++refused;
    else ++silent;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A normal client meanwhile: answered at once (503: every slot is taken by the flood).
  Answer normal = get(server.url(), "/health/live");
  for (int fd : flood) close(fd);
  std::printf("[ fds ] 1250 connections at 1024 open files: %d served, %d refused 503, %d unanswered, all "
              "in %.2f s; a normal client meanwhile %d in %.3f s\n",
              served, refused, silent, seconds, normal.status, normal.seconds);
  EXPECT_EQ(silent, 0);
  EXPECT_GT(served, 300);
  EXPECT_GT(refused, 0);
  EXPECT_NE(normal.status, 0);
  EXPECT_NE(server.log().find("connection cap fitted to the open-file limit"), std::string::npos);
  // Once the flood is gone, the normal client is served.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(loginFrom(server.url(), "device-after-flood", "").status, 200);
  server.stop();
  fs::remove_all(dir);
}

}  // namespace
