// backend_load: an HTTP load client for a running memory-backend (or a balancer in front of
// several). Each client is one thread with one kept-alive connection.
//
//   backend_load --port N [--host H] --mode login|score|game|around|health [--clients 256]
//                [--seconds 10] [--warmup 2] [--players 1000000] [--rate R] [--games N]
//                [--ready-file F]
//
// Without --rate the clients run closed-loop: each sends its next request when the answer to the
// last has arrived, which finds the highest rate. With --rate the clients together send R
// requests/s on a fixed schedule (client c every clients/R s), and a request's latency counts from
// when it was due, not from when a late client got round to it: this is the latency a player sees
// at that rate, queueing included.
//
// login: logs in players "bench-K" (K random below --players) asking for the player info the game
// asks for; score: each client logs in once, then submits "Score" +1; around: each client logs in
// once as a player spread over the board, then asks for the 10 places around it on "HighScore";
// health: GET /health (the cost of HTTP alone). With --ready-file the client creates F when every
// client is set up and waits half a second before it starts, so that whoever measures the servers'
// CPU can leave the set-up out (setup_requests in the output says how many requests it took).
// Prints one line: requests, errors, req/s and
// latency percentiles of the measured window, and all requests sent (warm-up and set-up too).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/support/PlayedGame.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string mode = "around";
  int clients = 256;
  double seconds = 10, warmup = 2;
  long long players = 1'000'000;
  double rate = 0;  // requests/s over all clients; 0: closed-loop
  long long games = 0;  // game mode: signed deals each client takes before the clock starts
  std::string readyFile;  // created once every client is set up
};

// A game the client will submit: the player's ticket and the stats/update body.
struct Submission {
  std::string ticket, body;
};

// One kept-alive HTTP/1.1 connection; reconnects when the server closes it.
class Connection {
 public:
  explicit Connection(const Options& o) : o_(o) {}
  ~Connection() { close(); }

  // Sends one request; returns the status (0 when the connection failed) and fills `body`.
  int send(const std::string& method, const std::string& path, const std::string& body, const std::string& ticket,
           std::string& answer) {
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: " + o_.host + "\r\nContent-Type: application/json\r\n";
    if (!ticket.empty()) req += "Authorization: Bearer " + ticket + "\r\n";
    req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && !open()) return 0;
      int status = exchange(req, answer);
      if (status > 0) return status;
      close();
    }
    return 0;
  }

 private:
  bool open() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(o_.port));
    inet_pton(AF_INET, o_.host.c_str(), &a.sin_addr);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close();
      return false;
    }
    buf_.clear();
    return true;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int exchange(const std::string& req, std::string& answer) {
    for (std::size_t sent = 0; sent < req.size();) {
      ssize_t n = ::send(fd_, req.data() + sent, req.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return 0;
      sent += static_cast<std::size_t>(n);
    }
    std::size_t headEnd;
    while ((headEnd = buf_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return 0;
    int status = std::atoi(buf_.c_str() + 9);
    std::size_t length = 0;
    for (const char* key : {"Content-Length:", "content-length:"})
      if (auto p = buf_.find(key); p != std::string::npos && p < headEnd) length = std::strtoull(buf_.c_str() + p + 15, nullptr, 10);
    bool closing = buf_.find("Connection: close") < headEnd || buf_.find("connection: close") < headEnd;
    while (buf_.size() < headEnd + 4 + length)
      if (!fill()) return 0;
    answer.assign(buf_, headEnd + 4, length);
    buf_.erase(0, headEnd + 4 + length);
    if (closing) close();
    return status;
  }
  bool fill() {
    char tmp[16384];
    ssize_t n = recv(fd_, tmp, sizeof tmp, 0);
    if (n <= 0) return false;
    buf_.append(tmp, static_cast<std::size_t>(n));
    return true;
  }

  const Options& o_;
  int fd_ = -1;
  std::string buf_;
};

std::string field(const std::string& json, const std::string& name) {
  auto p = json.find("\"" + name + "\":\"");
  if (p == std::string::npos) return "";
  p += name.size() + 4;
  return json.substr(p, json.find('"', p) - p);
}

std::string loginBody(long long player) {
  return R"({"customId":"bench-)" + std::to_string(player) +
         R"(","createAccount":true,"infoRequest":{"accountInfo":true,"playerProfile":true,"virtualCurrency":true,)"
         R"("userData":true,"statistics":true,"titleData":true,"profileConstraints":{"showDisplayName":true}}})";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--host") o.host = v;
    else if (a == "--port") o.port = std::atoi(v.c_str());
    else if (a == "--mode") o.mode = v;
    else if (a == "--clients") o.clients = std::atoi(v.c_str());
    else if (a == "--seconds") o.seconds = std::atof(v.c_str());
    else if (a == "--warmup") o.warmup = std::atof(v.c_str());
    else if (a == "--players") o.players = std::atoll(v.c_str());
    else if (a == "--rate") o.rate = std::atof(v.c_str());
    else if (a == "--games") o.games = std::atoll(v.c_str());
    else if (a == "--ready-file") o.readyFile = v;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (o.port <= 0 ||
      (o.mode != "login" && o.mode != "score" && o.mode != "game" && o.mode != "around" && o.mode != "health")) {
    std::fprintf(stderr, "usage: backend_load --port N --mode login|score|game|around|health [--clients N] "
                         "[--seconds S] [--warmup S] [--players N] [--rate R] [--games N]\n");
    return 2;
  }

  std::atomic<bool> measuring{false}, stop{false}, go{false};
  std::atomic<int> ready{0};
  std::atomic<long long> setupFailures{0};
  Clock::time_point scheduleStart;  // written before `go`; the paced clients' first due time
  if (o.mode == "game" && o.games <= 0)
    o.games = o.rate > 0 ? static_cast<long long>(o.rate * (o.seconds + o.warmup) * 1.2 / o.clients) + 10 : 1500;
  std::atomic<long long> setupRequests{o.mode == "score" || o.mode == "around" ? o.clients : 0};  // one login each
  std::vector<std::vector<float>> latencies(o.clients);
  std::vector<long long> errors(o.clients, 0);
  std::vector<long long> sent(o.clients, 0);  // warm-up and set-up included: what the servers' CPU covers
  std::vector<std::thread> threads;
  for (int c = 0; c < o.clients; ++c) {
    threads.emplace_back([&, c] {
      Connection conn(o);
      std::mt19937_64 rng(c + 1);
      std::string answer, ticket;
      if (o.mode == "score" || o.mode == "around") {
        long long player = o.mode == "around" ? (c * (o.players / o.clients)) % o.players : c;
        if (conn.send("POST", "/api/v1/login", loginBody(player), "", answer) != 200) ++setupFailures;
        ticket = field(answer, "sessionTicket");
      }
      std::vector<Submission> games;
      std::size_t nextGame = 0;
      if (o.mode == "game") {
        // Players of this client's own: a slice of the seeded ones.
        long long player = static_cast<long long>(c) * (o.players / o.clients);
        while (static_cast<long long>(games.size()) < o.games && setupFailures < o.clients) {
          setupRequests += 2;
          if (conn.send("POST", "/api/v1/login", loginBody(player++ % o.players), "", answer) != 200) {
            ++setupFailures;
            continue;
          }
          const std::string playerTicket = field(answer, "sessionTicket");
          if (conn.send("POST", "/api/v1/game/batch", R"({"board":"Normal","count":10})", playerTicket, answer) != 200) {
            ++setupFailures;
            continue;
          }
          auto batch = nlohmann::json::parse(answer, nullptr, false);
          if (!batch.is_object() || !batch.contains("data")) continue;
          for (const auto& deal : batch["data"]["deals"]) {
            const auto seed = std::strtoull(deal.value("seed", "0").c_str(), nullptr, 10);
            auto played = testsupport::playGame(seed, Difficulty::Normal, rng, 0.6);
            nlohmann::json body{{"statistics", {{{"name", "HighScore"}, {"value", played.result.score}}}},
                                {"game", {{"deal", deal}, {"log", played.log.toJson()}}}};
            games.push_back({playerTicket, body.dump()});
          }
        }
      }
      const std::string score = R"({"statistics":[{"name":"Score","value":1}]})";
      const std::string around = R"({"statistic":"HighScore","maxResults":10,"profileConstraints":{"showDisplayName":true}})";
      latencies[c].reserve(1 << 16);
      ++ready;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto interval = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(o.rate > 0 ? o.clients / o.rate : 0));
      auto due = scheduleStart + interval * c / o.clients;
      while (!stop) {
        auto t0 = Clock::now();
        if (o.rate > 0) {
          if (due > t0) std::this_thread::sleep_until(due);
          t0 = due;
          due += interval;
        }
        int status;
        if (o.mode == "login") status = conn.send("POST", "/api/v1/login", loginBody(rng() % o.players), "", answer);
        else if (o.mode == "score") status = conn.send("POST", "/api/v1/stats/update", score, ticket, answer);
        else if (o.mode == "game") {
          if (nextGame == games.size()) break;  // every deal submitted: this client is done
          const Submission& g = games[nextGame++];
          status = conn.send("POST", "/api/v1/stats/update", g.body, g.ticket, answer);
        }
        else if (o.mode == "around") status = conn.send("POST", "/api/v1/leaderboard/around", around, ticket, answer);
        else status = conn.send("GET", "/health", "", "", answer);
        ++sent[c];
        if (!measuring) continue;
        latencies[c].push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
        if (status != 200) ++errors[c];
      }
    });
  }
  auto setupStart = Clock::now();
  while (ready < o.clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (o.mode == "game")
    std::fprintf(stderr, "game mode: %lld deals taken per client in %.1f s\n", o.games,
                 std::chrono::duration<double>(Clock::now() - setupStart).count());
  if (!o.readyFile.empty()) {
    if (FILE* f = std::fopen(o.readyFile.c_str(), "w")) std::fclose(f);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  scheduleStart = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  measuring = true;
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  measuring = false;
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& t : threads) t.join();

  std::vector<float> all;
  long long failed = 0, total = setupRequests.load();
  for (int c = 0; c < o.clients; ++c) {
    all.insert(all.end(), latencies[c].begin(), latencies[c].end());
    failed += errors[c];
    total += sent[c];
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))]; };
  std::printf("mode=%s clients=%d rate=%.0f requests=%zu errors=%lld setup_errors=%lld rps=%.0f p50_ms=%.2f p99_ms=%.2f "
              "p999_ms=%.2f all_requests=%lld setup_requests=%lld\n",
              o.mode.c_str(), o.clients, o.rate, all.size(), failed, setupFailures.load(), all.size() / elapsed, pct(0.5),
              pct(0.99), pct(0.999), total, setupRequests.load());
  return 0;
}
