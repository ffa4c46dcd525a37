// Four memory-backend instances on one PostgreSQL and one Redis (with its read replicas) behind
// HAProxy, all started by scripts/cluster.sh: hammered with statistic submissions and rank queries
// while one instance is killed and Redis restarts empty. Afterwards nothing is lost (the sums add
// up) and every instance answers the same ranks (storage caught Redis up).
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <unistd.h>

#include "server/RedisConnection.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/support/NeededService.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int kPlayers = 16;
constexpr int kRounds = 120;

struct Cluster {
  std::string dir, script, env;
  std::map<std::string, std::string> settings;

  int run(const std::string& args) const {
    std::string cmd = env + " bash '" + script + "' " + args + " >>'" + dir + "/script.log' 2>&1";
    return std::system(cmd.c_str());
  }
  int port(const std::string& key) const { return std::atoi(settings.at(key).c_str()); }
  ~Cluster() {
    if (!dir.empty()) {
      run("stop");
      fs::remove_all(dir);
    }
  }
};

std::pair<int, Json> post(httplib::Client& c, const std::string& op, const Json& body, const std::string& ticket = "") {
  httplib::Headers headers;
  if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
  auto res = c.Post(("/api/v1/" + op).c_str(), headers, body.dump(), "application/json");
  if (!res) return {0, Json()};
  return {res->status, Json::parse(res->body, nullptr, false)};
}

std::unique_ptr<httplib::Client> client(int port) {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
  c->set_keep_alive(true);
  c->set_read_timeout(10, 0);
  return c;
}

// (account, value) in board order, as one instance answers the top of "Wins".
std::vector<std::pair<std::string, std::int64_t>> topOf(int port, const std::string& ticket) {
  auto c = client(port);
  auto [status, body] = post(*c, "leaderboard/top", {{"statistic", "Wins"}, {"maxResults", 100}}, ticket);
  std::vector<std::pair<std::string, std::int64_t>> out;
  if (status != 200) return out;
  for (auto& e : body["data"]["leaderboard"]) out.emplace_back(e["accountId"], e["value"]);
  return out;
}

TEST(ClusterTest, InstancesBehindTheBalancerAgreeAndLoseNothingWhenOneDiesAndRedisRestarts) {
  for (const char* tool : {"/usr/sbin/haproxy", "/usr/bin/redis-server"})
    MEMORY_NEED_SERVICE(access(tool, X_OK) == 0, tool << " is not installed (scripts/install-deps.sh)");
  MEMORY_NEED_SERVICE(fs::exists("/usr/lib/postgresql"), "PostgreSQL is not installed (scripts/install-deps.sh)");
  const char* source = std::getenv("MEMORY_SOURCE_DIR");
  ASSERT_TRUE(source) << "MEMORY_SOURCE_DIR names the source tree";

  Cluster cluster;
  cluster.dir = testsupport::makeTempDir("memory-cluster-");
  fs::permissions(cluster.dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);  // PostgreSQL runs as its own user
  cluster.script = std::string(source) + "/scripts/cluster.sh";
  // The browser page the instances serve beside the API.
  const std::string page = "<!doctype html><title>Memory</title><canvas id=game></canvas>";
  fs::create_directories(cluster.dir + "/web");
  std::ofstream(cluster.dir + "/web/index.html") << page;
  // A fast upkeep and a short lag keep the catching up within the test's seconds.
  // A sum any client may write ("Score" is written by verified games only).
  std::ofstream(cluster.dir + "/title.json") << R"({"statistics": {"Wins": "sum"}})";
  cluster.env = "MEMORY_CLUSTER_DIR='" + cluster.dir + "/c' MEMORY_BACKEND='" + testsupport::backendBinary() +
                "' MEMORY_CLUSTER_FAST=1 MEMORY_CLUSTER_RANKS='upkeep-ms=100&lag-ms=300' MEMORY_CLUSTER_WEB_ROOT='" +
                cluster.dir + "/web' MEMORY_CLUSTER_ARGS='--title-config " + cluster.dir + "/title.json'";
  auto log = [&] {
    std::ifstream in(cluster.dir + "/script.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_EQ(cluster.run("start 4"), 0) << log();
  std::ifstream envFile(cluster.dir + "/c/cluster.env");
  for (std::string line; std::getline(envFile, line);)
    if (auto eq = line.find('='); eq != std::string::npos) cluster.settings[line.substr(0, eq)] = line.substr(eq + 1);
  const int balancer = cluster.port("BALANCER_PORT");
  // One URL gives the game and its backend: the page comes through the balancer, isolated.
  for (int i = 0; i < 4; ++i) {  // whichever instance answers
    auto res = client(balancer)->Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, page);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
  }

  struct Player {
    std::string ticket, accountId;
    std::int64_t acknowledged = 0, uncertain = 0;  // uncertain: sent, but no answer came back
  };
  std::vector<Player> players(kPlayers);
  {
    auto c = client(balancer);
    for (int i = 0; i < kPlayers; ++i) {
      auto [status, body] = post(*c, "login", {{"customId", "cluster-player-" + std::to_string(i)}, {"createAccount", true}});
      ASSERT_EQ(status, 200) << body.dump();
      players[i].ticket = body["data"]["sessionTicket"];
      players[i].accountId = body["data"]["accountId"];
    }
  }

  // Every fourth player stops early: after Redis restarts, only storage knows their values.
  auto rounds = [](int player) { return player % 4 == 0 ? kRounds / 4 : kRounds; };
  int submissions = 0, early = 0;
  for (int i = 0; i < kPlayers; ++i) submissions += rounds(i), early += i % 4 == 0;
  std::atomic<int> done{0}, rankAnswers{0}, stopped{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    threads.emplace_back([&, i] {
      Player& p = players[i];
      auto c = client(balancer);
      for (int round = 0; round < rounds(i); ++round) {
        int value = 1 + (round + i) % 3;
        auto [status, body] = post(*c, "stats/update", {{"statistics", {{{"name", "Wins"}, {"value", value}}}}}, p.ticket);
        (status == 200 ? p.acknowledged : p.uncertain) += value;
        if (status != 200) c = client(balancer);  // the balancer may have closed it
        if (round % 4 == 0 &&
            post(*c, "leaderboard/around", {{"statistic", "Wins"}, {"maxResults", 5}}, p.ticket).first == 200)
          ++rankAnswers;
        ++done;
      }
      if (rounds(i) < kRounds) ++stopped;
    });
  }
  auto waitFor = [&](const std::atomic<int>& counter, int count) {
    while (counter < count) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  // Redis first, so that only the upkeep's catching up can recover what the killed instance
  // committed but never sent.
  waitFor(stopped, early);
  waitFor(done, submissions / 3);
  EXPECT_EQ(cluster.run("restart-redis"), 0);
  waitFor(done, submissions * 2 / 3);
  EXPECT_EQ(cluster.run("kill-instance 2"), 0);
  for (auto& t : threads) t.join();
  EXPECT_GT(rankAnswers, 0);

  // Storage holds every acknowledged submission (and perhaps some whose answer was lost).
  std::map<std::string, std::int64_t> stored;
  {
    auto c = client(balancer);
    std::int64_t acknowledged = 0, total = 0;
    for (auto& p : players) {
      auto [status, body] = post(*c, "stats/get", {{"names", {"Wins"}}}, p.ticket);
      ASSERT_EQ(status, 200) << body.dump();
      std::int64_t value = body["data"]["statistics"][0]["value"];
      EXPECT_GE(value, p.acknowledged) << p.accountId;
      EXPECT_LE(value, p.acknowledged + p.uncertain) << p.accountId;
      stored[p.accountId] = value;
      acknowledged += p.acknowledged;
      total += value;
    }
    EXPECT_GT(acknowledged, submissions);  // most went through (each is worth 1 to 3)
    EXPECT_GE(total, acknowledged);
  }

  // The surviving instances converge on the stored values, in one order; so does the killed
  // one once it is back (it starts without filling anything).
  auto sortedByValue = [](const std::vector<std::pair<std::string, std::int64_t>>& board) {
    for (std::size_t i = 1; i < board.size(); ++i)
      if (board[i - 1].second < board[i].second) return false;
    return true;
  };
  std::vector<std::vector<std::pair<std::string, std::int64_t>>> boards;
  auto agree = [&](const std::vector<int>& instances) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      boards.clear();
      for (int i : instances) boards.push_back(topOf(cluster.port("INSTANCE_PORT_" + std::to_string(i)), players[0].ticket));
      std::map<std::string, std::int64_t> seen(boards[0].begin(), boards[0].end());
      bool agreed = seen == stored && sortedByValue(boards[0]);
      for (auto& b : boards) agreed = agreed && b == boards[0];
      if (agreed || std::chrono::steady_clock::now() > deadline) return agreed;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };
  ASSERT_TRUE(agree({1, 3, 4})) << "instance 1 answers " << Json(boards[0]).dump() << "; storage holds "
                                << Json(stored).dump();
  ASSERT_EQ(cluster.run("start-instance 2"), 0);
  ASSERT_TRUE(agree({1, 2, 3, 4})) << "instance 1 answers " << Json(boards[0]).dump();

  // Reads come from the replicas, once they have caught up with the restarted primary. The
  // reader never writes: a player's own recent writes are read from the primary.
  std::string reader;
  {
    auto c = client(balancer);
    auto [status, body] = post(*c, "login", {{"customId", "cluster-reader"}, {"createAccount", true}});
    ASSERT_EQ(status, 200) << body.dump();
    reader = body["data"]["sessionTicket"];
  }
  const int replicas = std::atoi(cluster.settings.at("REPLICAS").c_str());
  ASSERT_GE(replicas, 1);
  // A connection to the Redis whose socket the cluster's setting `key` names.
  auto redisAt = [&](const std::string& key, int timeoutMs) {
    srv::RedisAddress address;
    address.socketPath = cluster.settings.at(key);
    return std::make_unique<srv::RedisConnection>(address, timeoutMs);
  };
  auto replicaReads = [&] {
    long long calls = 0;
    for (int r = 1; r <= replicas; ++r) {
      auto info = redisAt("REPLICA_SOCKET_" + std::to_string(r), 1000)->command({"INFO", "commandstats"});
      EXPECT_TRUE(info) << info.error().message;
      const std::string key = "cmdstat_zrevrange:calls=";
      if (info)
        if (auto pos = info->text.find(key); pos != std::string::npos) calls += std::atoll(info->text.c_str() + pos + key.size());
    }
    return calls;
  };
  // A replica that has just synced may trail the primary for up to an upkeep round (by design);
  // once every replica holds all the primary's writes, whichever answers answers the same.
  auto acked = redisAt("REDIS_SOCKET", 10000)->command({"WAIT", std::to_string(replicas), "5000"});
  ASSERT_TRUE(acked) << acked.error().message;
  ASSERT_EQ(acked->integer, replicas);
  const long long before = replicaReads();
  bool served = false;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20); !served;) {
    for (int i = 1; i <= 4; ++i) topOf(cluster.port("INSTANCE_PORT_" + std::to_string(i)), reader);
    served = replicaReads() > before;
    if (std::chrono::steady_clock::now() > deadline) break;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(served) << "no top window came from a replica";
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(topOf(cluster.port("INSTANCE_PORT_" + std::to_string(i)), reader), boards[0]) << i;
}

}  // namespace
