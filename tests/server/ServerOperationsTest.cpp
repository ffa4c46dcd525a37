// The memory-backend process as an operator meets it: start-up errors and help, health and
// metrics, request logs, connection caps, deadlines for slow clients, stopping with requests in
// flight, proxies. Every server is a real process on a free loopback port.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/support/NeededService.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Returns a connected loopback socket that the caller must close, or -1 when the connection is
// refused. The stop test relies on that -1 to see that the server no longer listens.
int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
// whole test program. A failed ASSERT here leaves only this helper, so the calling test runs on
// with the failure recorded.
void sendText(int fd, const std::string& text) { ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size())); }

// Everything the peer sends until it closes, or until `limit` passes (then `closed` is false).
std::string readUntilClosed(int fd, std::chrono::milliseconds limit, bool* closed = nullptr) {
  std::string got;
  // One deadline covers the whole read, so a peer that sends a byte now and then cannot stretch
  // it.
  auto deadline = Clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
      if (closed) *closed = false;
      return got;
    }
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed, because a server may cut a connection either way.
    if (n <= 0) {
      if (closed) *closed = true;
      return got;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// One whole answer (head and Content-Length body) on a kept-alive connection; whatever came
// when the peer closes or `limit` passes.
std::string readAnswer(int fd, std::chrono::milliseconds limit) {
  std::string got;
  auto deadline = Clock::now() + limit;
  for (;;) {
    // The answer can arrive in any number of pieces, so everything received so far is examined
    // again after each one.
    if (auto head = got.find("\r\n\r\n"); head != std::string::npos) {
      std::smatch length;
      const std::string headers = got.substr(0, head);
      std::size_t body = 0;
      // Without a Content-Length the body counts as empty and the answer ends with its head.
      if (std::regex_search(headers, length, std::regex("Content-Length: *([0-9]+)", std::regex::icase)))
        body = std::stoul(length[1]);
      // The 4 is the blank line that ends the head: with the head ending at 120 and a body of 50,
      // 174 bytes are needed.
      if (got.size() >= head + 4 + body) return got;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return got;
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// extraHeaders is pasted in as it stands, so each header in it must end with its own \r\n.
// customId is not escaped either and must be plain text. With no Connection header, HTTP/1.1 keeps
// the connection open after the answer, which the cap and idle tests need.
std::string loginRequest(const std::string& customId, const std::string& extraHeaders = "") {
  std::string body = R"({"customId":")" + customId + R"(","createAccount":true})";
  return "POST /api/v1/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each test gets its own folder and SQLite file. All servers a test starts through start() share
// that file, so what one stored is there for the next, and for an admin command given the same
// --db.
class ServerOps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::makeTempDir("memory-ops-");
    db_ = "sqlite:" + dir_ + "/backend.sqlite";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The caller owns the process. A failed start is recorded but does not end the test, because
  // ASSERT cannot be used in a function that returns a value. Tests that read log() pass logged =
  // true.
  std::unique_ptr<testsupport::ServerProcess> start(const std::vector<std::string>& args = {}, bool logged = false) {
    auto server = std::make_unique<testsupport::ServerProcess>(db_, args, logged);
    EXPECT_TRUE(server->started());
    return server;
  }

  std::string dir_, db_;
};

// Two instances on one database, each having checked (and cached) the player's session: a ban
// and unban by the admin tool end that session on both well before their cached checks would
// lapse (5 s); only a new login gets in again.
TEST_F(ServerOps, ABanEndsTheSessionOnEveryInstanceAtOnce) {
  auto a = start();
  auto b = start();
  auto post = [](testsupport::ServerProcess& s, const std::string& op, const nlohmann::json& body,
                 const std::string& ticket = "") {
    httplib::Client c(s.url());
    httplib::Headers h;
    if (!ticket.empty()) h.emplace("Authorization", "Bearer " + ticket);
    auto r = c.Post(("/api/v1/" + op).c_str(), h, body.dump(), "application/json");
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  };
  auto in = post(*a, "login", {{"customId", "device-banned-everywhere"}, {"createAccount", true}});
  const std::string ticket = in["data"]["sessionTicket"];
  const std::string account = in["data"]["accountId"];
  for (auto* s : {a.get(), b.get()}) ASSERT_TRUE(post(*s, "title/news", {{"count", 1}}, ticket).contains("data"));
  ASSERT_TRUE(testsupport::runAdmin(db_, {"ban", account}));
  ASSERT_TRUE(testsupport::runAdmin(db_, {"unban", account}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (auto* s : {a.get(), b.get()}) {
    nlohmann::json answer;
    do {
      answer = post(*s, "title/news", {{"count", 1}}, ticket);
    } while (answer.contains("data") && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(answer["error"]["code"], 1201) << answer.dump();
  }
  EXPECT_TRUE(post(*b, "login", {{"customId", "device-banned-everywhere"}}).contains("data"));
}

TEST_F(ServerOps, HelpAndVersionPrintOnStandardOutput) {
  auto help = testsupport::runBackend({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--host", "--port", "--db", "--cert", "--key", "--title-config", "--title-id",
                             "--ticket-hours", "--threads", "--workers", "--db-connections", "--max-connections",
                             "--max-connections-per-address", "--request-timeout", "--idle-timeout", "--trusted-proxy",
                             "--metrics-port", "--log-format", "--quiet", "--port-file", "--stop-on-stdin-eof",
                             "--worker-wait", "--db-statement-timeout", "--db-lock-timeout", "--db-pool-wait",
                             "--new-accounts-per-address", "--new-accounts-per-network", "--max-user-data-bytes",
                             "--disk-watch", "--disk-min-free", "--metrics-token-file", "--help", "--version"}) {
    // Each option on its own line, followed by a sentence.
    std::regex line(std::string("\n  ") + option + "( [^\n]*)?\n      [A-Z][^\n]+\\.\n");
    EXPECT_TRUE(std::regex_search(help.out, line)) << option;
  }
  auto version = testsupport::runBackend({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("memory-backend \\d+\\.\\d+\\.\\d+\n"))) << version.out;
  auto admin = testsupport::runBackend({"admin", "--help"});
  EXPECT_EQ(admin.exitCode, 0);
  EXPECT_EQ(admin.err, "");
  for (const char* command : {"list-players", "show-player", "leaderboard", "ban", "unban", "reset-statistic",
                              "set-statistic", "set-currency", "set-title-data", "add-news", "show"})
    EXPECT_NE(admin.out.find(std::string("\n  ") + command), std::string::npos) << command;
}

TEST_F(ServerOps, StartUpErrorsAreOneLineAndExitOne) {
  // This server holds the port that the first case then asks for, and it must still be answering
  // after all the failed starts.
  auto first = start();
  std::string port = std::to_string(first->port());
  std::string badConfig = dir_ + "/bad.json";
  // The unnamed stream is destroyed at the end of the statement, which writes the file out and
  // closes it before any backend reads it.
  std::ofstream(badConfig) << R"({"currencies": {"CN": -5}})";
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--host", "127.0.0.1", "--port", port, "--db", db_}, "port " + port},
      {{"--port", "0", "--db", "sqlite:" + dir_ + "/no/such/folder/db.sqlite"}, dir_ + "/no/such/folder"},
      {{"--port", "0", "--db", db_, "--title-config", badConfig}, "CN"},
      {{"--port", "0", "--db", db_, "--title-config", dir_ + "/missing.json"}, dir_ + "/missing.json"},
      {{"--port", "99999"}, "--port"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--trusted-proxy", "10.0.0.0/40"}, "10.0.0.0/40"},
      {{"--log-format", "xml"}, "xml"},
      {{"--port", "0", "--db", db_, "--ranks", "redis+unix://"}, "redis+unix://PATH"},
  };
  for (const auto& c : cases) {
    auto run = testsupport::runBackend(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args[0] << ": " << run.err;
    // Exactly one newline means the message is a single finished line, with no usage text or
    // second error after it. The next check wants the message to name the setting, path or port at
    // fault.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
  }
  // The first server still owns its port alone.
  httplib::Client client(first->url());
  auto live = client.Get("/health/live");
  ASSERT_TRUE(live);
  EXPECT_EQ(live->status, 200);
}

TEST_F(ServerOps, AnEmptyDatabaseGetsTheBuiltInTitleAndAGivenOneIsAppliedOnce) {
  {
    auto server = start();
    httplib::Client client(server->url());
    auto login = client.Post("/api/v1/login", R"({"customId":"device-fresh","createAccount":true,
                                                  "infoRequest":{"virtualCurrency":true}})", "application/json");
    ASSERT_TRUE(login);
    Json j = Json::parse(login->body);
    EXPECT_EQ(j["data"]["playerInfo"]["virtualCurrency"]["CN"], 1000);
    httplib::Headers auth{{"Authorization", "Bearer " + j["data"]["sessionTicket"].get<std::string>()}};
    // Configured, and written by verified games only.
    for (const char* stat : {"HighScore", "HighScoreEasy", "HighScoreHard", "Score", "WastedFlips"}) {
      auto r = client.Post("/api/v1/stats/update", auth,
                           Json{{"statistics", {{{"name", stat}, {"value", 5}}}}}.dump(), "application/json");
      ASSERT_TRUE(r);
      EXPECT_EQ(Json::parse(r->body)["error"]["code"], 1306) << stat << r->body;
    }
  }
  std::string file = dir_ + "/title.json";
  std::ofstream(file) << R"({"statistics": {"Wins": "sum"}, "currencies": {"GM": 5},
                             "titleData": {"motd": "hello"}, "news": [{"title": "Open", "body": "We are open"}]})";
  for (int run = 0; run < 2; ++run) {
    auto server = start({"--title-config", file});
    ASSERT_TRUE(server->started());
  }
  auto show = testsupport::runBackend({"admin", "--db", db_, "show"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  Json shown = Json::parse(show.out);
  EXPECT_EQ(shown["statistics"]["Wins"], "sum");
  EXPECT_EQ(shown["statistics"]["HighScore"], "max");  // the built-in stays
  EXPECT_EQ(shown["currencies"]["GM"], 5);
  EXPECT_EQ(shown["titleData"]["motd"], "hello");
  ASSERT_EQ(shown["news"].size(), 1u);  // applied twice, added once
  EXPECT_EQ(shown["news"][0]["title"], "Open");
}

TEST_F(ServerOps, ReadinessAndMetrics) {
  const std::string secret = "the-game-secret-of-this-test-0123456789";
  std::ofstream(dir_ + "/game.key") << secret << "\n";
  auto server = start({"--metrics-port", "0", "--game-secret-file", dir_ + "/game.key"}, true);
  httplib::Client client(server->url());
  EXPECT_EQ(client.Get("/health")->status, 200);
  EXPECT_EQ(client.Get("/health/live")->status, 200);
  EXPECT_EQ(client.Get("/health/ready")->status, 200);
  EXPECT_EQ(client.Get("/metrics")->status, 404);  // only on the metrics port
  auto login = client.Post("/api/v1/login", R"({"customId":"device-metrics","createAccount":true})", "application/json");
  ASSERT_TRUE(login);
  std::string ticket = Json::parse(login->body)["data"]["sessionTicket"];
  client.Post("/api/v1/stats/update", httplib::Headers{{"Authorization", "Bearer " + ticket}},
              R"({"game":{"deal":{"gameId":"forged"},"log":{}}})", "application/json");
  client.Post("/api/v1/no/such", "{}", "application/json");

  std::smatch m;
  std::regex portLine("metrics_port=(\\d+)");
  std::string log = server->log();
  ASSERT_TRUE(std::regex_search(log, m, portLine)) << log;
  httplib::Client metricsClient("127.0.0.1", std::stoi(m[1]));
  auto metrics = metricsClient.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->status, 200);
  const std::string& text = metrics->body;
  for (const char* expected : {"memory_backend_requests_total{op=\"login\",status=\"200\"} 1\n",
                               "memory_backend_requests_total{op=\"stats/update\",status=\"400\"} 1\n",
                               "memory_backend_requests_total{op=\"unknown\",status=\"404\"} 2\n",  // with /metrics
                               "memory_backend_request_duration_seconds_count{op=\"login\"} 1\n",
                               "memory_backend_request_duration_seconds_bucket{op=\"login\",le=\"+Inf\"} 1\n",
                               "memory_backend_game_refusals_total{reason=\"GameInvalid\"} 1\n",
                               "memory_backend_game_refusals_total{reason=\"GameUsed\"} 0\n",
                               "memory_backend_refused_connections_total{reason=\"total\"} 0\n",
                               "memory_backend_storage_errors_total 0\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nmemory_backend_open_connections [1-9]"))) << text;

  // One line per request, with what an operator needs and no secret.
  server->stop();
  log = server->log();
  std::string accountId = Json::parse(login->body)["data"]["accountId"];
  EXPECT_TRUE(std::regex_search(log, std::regex("Z INFO request op=login status=200 ms=[0-9.]+ account=" + accountId)))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("INFO request op=stats/update status=400 ms=[0-9.]+ account=" + accountId)));
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find(ticket), std::string::npos);
  EXPECT_EQ(log.find("device-metrics"), std::string::npos);
}

TEST_F(ServerOps, JsonLogsAreOneObjectPerLine) {
  auto server = start({"--log-format", "json"}, true);
  httplib::Client client(server->url());
  ASSERT_TRUE(client.Post("/api/v1/login", R"({"customId":"device-jsonlog","createAccount":true})", "application/json"));
  // Stopping first means the shutdown lines are in the log too, and they must be JSON objects like
  // the rest.
  server->stop();
  std::istringstream lines(server->log());
  int requests = 0;
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a line that is not JSON fails the check below and is printed, instead
    // of ending the test by a throw.
    Json j = Json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_TRUE(j.contains("time") && j.contains("level") && j.contains("msg")) << line;
    if (j["msg"] == "request") {
      ++requests;
      EXPECT_EQ(j["op"], "login");
      // The status is written as a string, not as a JSON number.
      EXPECT_EQ(j["status"], "200");
    }
  }
  EXPECT_EQ(requests, 1);
}

TEST_F(ServerOps, PastTheCapsConnectionsAreRefusedAtOnceWith503) {
  struct Case {
    std::vector<std::string> args;
    int allowed;
    std::string reason;
  };
  const Case cases[] = {
      {{"--max-connections-per-address", "3"}, 3, "per_address"},
      {{"--max-connections", "2"}, 2, "total"},
  };
  const std::string tokenFile = dir_ + "/metrics-token";
  std::ofstream(tokenFile) << "metrics-token-for-the-test\n";
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--metrics-token-file", tokenFile});
    auto server = start(args);
    std::vector<int> held;
    for (int i = 0; i < c.allowed; ++i) {
      held.push_back(connectTo(server->port()));
      sendText(held.back(), loginRequest("device-cap-" + std::to_string(i)));
      std::string answer = readAnswer(held.back(), std::chrono::seconds(10));
      EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;  // kept alive, still counted
    }
    int extra = connectTo(server->port());
    sendText(extra, loginRequest("device-cap-extra"));
    bool closed = false;
    auto begin = Clock::now();
    std::string refused = readUntilClosed(extra, std::chrono::seconds(5), &closed);
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(2));
    EXPECT_TRUE(closed);
    EXPECT_NE(refused.find("HTTP/1.1 503"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos) << refused;
    EXPECT_NE(refused.find("\"code\":1123"), std::string::npos) << refused;
    close(extra);
    for (int fd : held) close(fd);
    // Room again once they have gone.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    std::string after;
    while (Clock::now() < deadline && after.find("HTTP/1.1 200") == std::string::npos) {
      int fd = connectTo(server->port());
      sendText(fd, loginRequest("device-cap-after"));
      after = readAnswer(fd, std::chrono::seconds(5));
      close(fd);
    }
    EXPECT_NE(after.find("HTTP/1.1 200"), std::string::npos) << after;
    httplib::Client client(server->url());
    client.set_keep_alive(true);  // one connection for the three: the cap may be 2
    EXPECT_EQ(client.Get("/metrics")->status, 401);
    EXPECT_EQ(client.Get("/metrics", {{"Authorization", "Bearer metrics-token-for-the-tesT"}})->status, 401);
    auto metrics = client.Get("/metrics", {{"Authorization", "Bearer metrics-token-for-the-test"}});
    ASSERT_TRUE(metrics);
    EXPECT_TRUE(std::regex_search(metrics->body, std::regex("refused_connections_total\\{reason=\"" + c.reason + "\"\\} [1-9]")))
        << metrics->body;
  }
}

TEST_F(ServerOps, SlowAndSilentClientsAreCutAtTheDeadlineWhileOthersAreServed) {
  // Both time-outs are one second, to keep the test short.
  auto server = start({"--request-timeout", "1", "--idle-timeout", "1"});
  std::vector<int> slow, silent;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(connectTo(server->port()));
    // The blank line that ends a head is missing, so these twenty requests never become complete.
    sendText(slow.back(), "POST /api/v1/login HTTP/1.1\r\nHost: t\r\n");
    silent.push_back(connectTo(server->port()));  // connects, then sends nothing
  }
  // A client trickling its head, one line at a time, is still cut when the whole head is late.
  auto trickleStart = Clock::now();
  bool cut = false;
  int trickler = slow.front();
  // Forty lines at about 100 ms each would take some four seconds. If each line renewed the
  // deadline, the loop would finish uncut; with one deadline for the whole head, the cut comes
  // after about one second.
  for (int line = 0; line < 40 && !cut; ++line) {
    if (send(trickler, "X-Pad: y\r\n", 10, MSG_NOSIGNAL) < 0) cut = true;
    // This read also sets the pace: it waits up to 100 ms and sets cut as soon as the server
    // closes.
    readUntilClosed(trickler, std::chrono::milliseconds(100), &cut);
    if (!cut) {
      // Meanwhile others log in at once.
      httplib::Client client(server->url());
      // A fresh client each round needs a new connection accepted while forty others hang, so it
      // would fail if waiting clients held up the serving threads.
      auto r = client.Post("/api/v1/login", R"({"customId":"device-others","createAccount":true})", "application/json");
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 200);
    }
  }
  EXPECT_TRUE(cut);
  EXPECT_LT(Clock::now() - trickleStart, std::chrono::milliseconds(2500));
  // The trickler is still in the slow group. Reading a closed socket again reports the close
  // again, so it needs no special case.
  for (auto* group : {&slow, &silent}) {
    for (int fd : *group) {
      bool closed = false;
      readUntilClosed(fd, std::chrono::seconds(3), &closed);
      EXPECT_TRUE(closed);
      close(fd);
    }
  }
  // A kept-alive connection left idle is closed after the idle time-out.
  int idle = connectTo(server->port());
  // This request is complete and gets its answer, so only the idle time-out can close the
  // connection afterwards. One read collects both the answer and the close.
  sendText(idle, loginRequest("device-idle"));
  bool closed = false;
  std::string answer = readUntilClosed(idle, std::chrono::seconds(3), &closed);
  EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos);
  EXPECT_TRUE(closed);
  close(idle);
}

TEST_F(ServerOps, AHalfClosedClientGetsItsAnswer) {
  // With the default pool and with a pool of two.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--workers", "2"}}) {
    auto server = start(args);
    int fd = connectTo(server->port());
    sendText(fd, loginRequest("device-halfclosed"));
    // The server now sees end of input right after the request. It must take that as "no more
    // requests" and not as a client that has gone, or the answer would be dropped.
    shutdown(fd, SHUT_WR);
    bool closed = false;
    std::string answer = readUntilClosed(fd, std::chrono::seconds(3), &closed);
    close(fd);
    EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\"sessionTicket\""), std::string::npos);
    EXPECT_TRUE(closed);
  }
}

TEST_F(ServerOps, AStopFinishesTheRequestInFlightThenExitsZero) {
  auto server = start();
  int fd = connectTo(server->port());
  std::string request = loginRequest("device-inflight");
  // Holding back the last 10 bytes leaves the body shorter than its Content-Length, so the server
  // has begun the request but cannot run it yet.
  std::size_t half = request.size() - 10;
  sendText(fd, request.substr(0, half));
  // Connections are accepted in order: once a later one is answered, this one is being read.
  httplib::Client other(server->url());
  ASSERT_TRUE(other.Get("/health"));
  // This only sends the signal; the exit status is collected by wait() further down, once the
  // answer has been read.
  server->signalStop();
  // Once no longer accepting, the rest arrives and is still answered.
  auto deadline = Clock::now() + std::chrono::seconds(3);
  // Each probe that still connects is closed and tried again. A result of -1 means the listening
  // socket is gone, and only then is the rest of the request sent.
  int probe = -1;
  while (Clock::now() < deadline && (probe = connectTo(server->port())) >= 0) close(probe);
  EXPECT_LT(probe, 0) << "still accepting";
  sendText(fd, request.substr(half));
  std::string answer = readUntilClosed(fd, std::chrono::seconds(3));
  close(fd);
  EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
  // The request did not ask for a close, so this header shows the server telling the client not to
  // reuse the connection while it stops.
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  int status = server->wait();
  // wait() gives the raw wait status, so a process ended by a signal fails here even though it has
  // no exit code to compare.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ServerOps, BehindATrustedProxyTheThrottleCountsTheForwardedClient) {
  // The tests connect from loopback, so trusting that range makes the test itself the proxy.
  auto server = start({"--trusted-proxy", "127.0.0.0/8"});
  httplib::Client client(server->url());
  auto attempt = [&](const std::string& client_address, const std::string& customId, bool create) {
    // The first entry stands for text the client made up, the last for what the proxy added. The
    // first is the same for both players below, so a throttle that counted it, or the proxy's own
    // address, would refuse the second player too.
    httplib::Headers h{{"X-Forwarded-For", "198.51.100.7, " + client_address}};
    return client.Post("/api/v1/login", h, Json{{"customId", customId}, {"createAccount", create}}.dump(),
                       "application/json");
  };
  // Six failed logins, each with a different customId, use up what one address may try. The count
  // must therefore go by address and not by account.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(attempt("203.0.113.5", "device-missing-" + std::to_string(i), false)->status, 404);
  // This login would succeed on its own, yet it is refused before it is looked at, with a wait
  // given in Retry-After.
  auto throttled = attempt("203.0.113.5", "device-good", true);
  ASSERT_TRUE(throttled);
  EXPECT_EQ(throttled->status, 429);
  EXPECT_EQ(throttled->get_header_value("Retry-After"), "1");
  EXPECT_EQ(Json::parse(throttled->body)["error"]["code"], 1231);
  // The same customId from another forwarded address goes through, so the earlier refusal was
  // about the address.
  EXPECT_EQ(attempt("203.0.113.6", "device-good", true)->status, 200);  // another player behind the same proxy
}

TEST(ServerOpsPostgres, ReadyFollowsTheDatabase) {
  auto* pg = testsupport::TestPostgres::get();
  MEMORY_NEED_SERVICE(pg, "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
  testsupport::ServerProcess server("postgres:" + pg->newDatabase());
  ASSERT_TRUE(server.started());
  httplib::Client client(server.url());
  client.set_read_timeout(10, 0);
  EXPECT_EQ(client.Get("/health/ready")->status, 200);
  ASSERT_TRUE(pg->pause());
  auto down = client.Get("/health/ready");
  bool resumed = pg->resume();  // before any assertion can end the test with the server stopped
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 503);
  EXPECT_EQ(down->get_header_value("Retry-After"), "1");
  EXPECT_EQ(client.Get("/health/live")->status, 200);
  ASSERT_TRUE(resumed);
  auto up = client.Get("/health/ready");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 200) << up->body;
  auto login = client.Post("/api/v1/login", R"({"customId":"device-pg-back","createAccount":true})", "application/json");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
}

}  // namespace
