// Load on a real memory-backend process over loopback, with many kept-alive clients at once.
//
// For SQLite and for PostgreSQL (a private server started here, when its binaries are
// installed): login and leaderboard-around-player at 8, 256 and 4,096 concurrent clients
// (requests/s, p50, p99, server CPU per request); the server's memory per idle kept-alive
// connection with 10,000 of them open; and login p99 of 8 normal clients while 200 slow clients
// trickle their request heads. The clients are asynchronous (a few threads carry them all), so
// the figures measure the server, not a thread per client.
//
//   backend_load_bench [--storage sqlite|postgres|both] [--seconds S] [--players N]
//                      [--threads N] [--workers N]   (the server's; default its own)
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/support/TestPostgres.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Starts the backend as a child process and drives it over loopback, reading its CPU and memory
// use from /proc. For each storage, run() starts a Server, seeds players to obtain tickets, then
// calls load() with a function that makes each client's next call. load() spreads the Client
// objects over a few threads sharing one io_context and merges their latencies once those threads
// have ended. The same server and data serve all the loads, the idle connections and the slow
// clients, so later figures come from a server that has already worked.
constexpr int kClientThreads = 4;

// A memory-backend child process on a free loopback port.
class Server {
 public:
  // Returns once the child has written its port to the port file, or after about 20 seconds (2,000
  // tries, 10 ms apart). In the latter case port() stays 0, which run() takes as a failed start.
  Server(const std::string& db, const std::vector<std::string>& extra) {
    dir_ = testsupport::makeTempDir("memory-load-");
    std::string portFile = dir_ + "/port";
    pid_ = fork();
    if (pid_ == 0) {
      // The connection limits are raised because all clients come from one address, and up to
      // 10,000 connections are open at once.
      std::vector<std::string> args = {MEMORY_BACKEND_BINARY, "--port", "0", "--db", db, "--port-file", portFile,
                                       "--quiet", "--max-connections", "100000", "--max-connections-per-address",
                                       "100000", "--idle-timeout", "120",
                                       // every simulated player signs up from loopback
                                       "--new-accounts-per-address", "0/0", "--new-accounts-per-network", "0/0"};
      args.insert(args.end(), extra.begin(), extra.end());
      // execv wants a null-terminated array of writable pointers. They point into the strings of
      // args, which must not change from here on.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit skips the exit handlers and buffered output copied
      // from the parent, which would otherwise run or appear twice.
      _exit(127);
    }
    for (int i = 0; i < 2000 && port_ == 0; ++i) {
      std::ifstream in(portFile);
      if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Server() {
    kill(pid_, SIGTERM);
    // Waiting reaps the child and makes sure it has ended before its directory is removed.
    waitpid(pid_, nullptr, 0);
    fs::remove_all(dir_);
  }
  int port() const { return port_; }
  // User plus system CPU seconds so far.
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the process name in parentheses, which may itself contain spaces or
    // parentheses. Starting two characters after the last ')' makes the first word read field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long long utime = 0, stime = 0;
    // Fields 14 and 15 are user and system time in clock ticks; at 100 ticks a second, 250 ticks
    // are 2.5 seconds.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stoll(f);
      if (i == 15) stime = std::stoll(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  long long rssKb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    // The line looks like "VmRSS:   5120 kB": the label is six characters, and stoll skips the
    // blanks and stops at the unit. Without such a line the result is 0.
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
};

struct Call {
  std::string target;
  std::string body;
  std::string ticket;
};

// One kept-alive client sending calls made by `next` until `until`, recording latencies.
class Client : public std::enable_shared_from_this<Client> {
 public:
  using Next = std::function<Call(int client, long long n)>;
  // Keeps references to the latency vector and the failure counter, so both must outlive the last
  // handler.
  Client(asio::io_context& ioc, int id, Next next, Clock::time_point until, std::vector<double>& latencies,
         std::atomic<long long>& failures)
      : socket_(ioc), id_(id), next_(std::move(next)), until_(until), latencies_(latencies), failures_(failures) {}

  // The client must already be owned by a shared_ptr. Each pending handler holds a reference,
  // which keeps the client alive between steps without an owner elsewhere.
  void start(const tcp::endpoint& server) {
    socket_.async_connect(server, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->fail();
      self->socket_.set_option(tcp::no_delay(true));
      self->send();
    });
  }

 private:
  void send() {
    // The deadline is checked only before sending, so a request under way is still finished and
    // counted. Returning here queues no new handler, the last reference goes, and the connection
    // closes.
    if (Clock::now() >= until_) return;
    Call c = next_(id_, n_++);
    req_ = {};
    req_.method(http::verb::post);
    req_.target(c.target);
    req_.version(11);
    req_.set(http::field::host, "127.0.0.1");
    req_.set(http::field::content_type, "application/json");
    if (!c.ticket.empty()) req_.set(http::field::authorization, "Bearer " + c.ticket);
    req_.body() = std::move(c.body);
    // Sets Content-Length from the body, so it must follow the body's assignment.
    req_.prepare_payload();
    sent_ = Clock::now();
    http::async_write(socket_, req_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->fail();
      self->res_ = {};
      // The buffer is kept between responses because a read may take in bytes beyond the current
      // message. Each step starts the next from its handler, so a client has one request
      // outstanding and its members need no lock.
      http::async_read(self->socket_, self->buffer_, self->res_, [self](beast::error_code ec, std::size_t) {
        if (ec) return self->fail();
        // An answer other than 200 counts as a failure and also as a request with a latency; a
        // broken connection counts only as a failure.
        if (self->res_.result_int() != 200) ++self->failures_;
        self->latencies_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - self->sent_).count());
        self->send();
      });
    });
  }
  // Starts no further step, so the client stops for the rest of the run.
  void fail() { ++failures_; }

  tcp::socket socket_;
  int id_;
  Next next_;
  Clock::time_point until_;
  std::vector<double>& latencies_;
  std::atomic<long long>& failures_;
  long long n_ = 0;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
  Clock::time_point sent_;
};

struct Figures {
  double rps = 0, p50 = 0, p99 = 0, cpuUsPerRequest = 0;
  long long requests = 0, failures = 0;
};

// Reorders v but does not sort it fully; nth_element puts only the wanted element in place. For
// 200 values, p99 is index 198, and the min keeps p = 1 within range.
double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// `clients` kept-alive clients for `seconds`; each client's latencies are kept apart (one
// client is carried by one thread at a time) and merged at the end.
Figures load(const Server& server, int clients, double seconds, const Client::Next& next) {
  asio::io_context ioc;
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port()));
  std::vector<std::vector<double>> latencies(clients);
  std::atomic<long long> failures{0};
  double cpu0 = server.cpuSeconds();
  auto begin = Clock::now();
  // Time starts before the clients are created, so making them and connecting takes up part of the
  // run.
  auto until = begin + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
  for (int c = 0; c < clients; ++c) {
    latencies[c].reserve(4096);
    // The temporary shared_ptr ends with this statement; the pending connect then holds the only
    // reference to the client.
    std::make_shared<Client>(ioc, c, next, until, latencies[c], failures)->start(endpoint);
  }
  std::vector<std::thread> threads;
  // run() returns when no work is left, that is, when each client has passed the deadline or
  // failed. The connects are queued before this point, so no thread finds the context empty too
  // early.
  for (int t = 0; t < kClientThreads; ++t) threads.emplace_back([&] { ioc.run(); });
  for (auto& t : threads) t.join();
  // Measured up to the last answer, so it can exceed the requested seconds, and the rate is
  // computed over the time really used.
  double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  double cpu = server.cpuSeconds() - cpu0;
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  Figures f;
  f.requests = static_cast<long long>(all.size());
  f.failures = failures.load();
  f.rps = static_cast<double>(all.size()) / elapsed;
  f.p50 = percentile(all, 0.50);
  f.p99 = percentile(all, 0.99);
  // For example, 1.5 CPU seconds over 30,000 requests gives 50 microseconds each.
  f.cpuUsPerRequest = all.empty() ? 0 : cpu * 1e6 / static_cast<double>(all.size());
  return f;
}

std::string customId(long long i) { return "bench-player-" + std::to_string(i); }

// Logs in `players` players (creating them) and gives each a HighScore; returns their tickets.
std::vector<std::string> seed(const Server& server, int players) {
  // Sized in advance so each worker can store a ticket at its player's index. A player whose login
  // failed keeps an empty one.
  std::vector<std::string> tickets(players);
  std::mutex mutex;
  std::atomic<long long> failures{0};
  std::atomic<int> nextPlayer{0};
  auto worker = [&] {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port())));
    beast::flat_buffer buffer;
    // The atomic increment gives each player to exactly one worker; a worker ends when its index
    // reaches players.
    for (int i; (i = nextPlayer++) < players;) {
      auto post = [&](const std::string& target, const std::string& body, const std::string& ticket) {
        http::request<http::string_body> req{http::verb::post, target, 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/json");
        if (!ticket.empty()) req.set(http::field::authorization, "Bearer " + ticket);
        req.body() = body;
        req.prepare_payload();
        beast::error_code ec;
        http::write(socket, req, ec);
        http::response<http::string_body> res;
        if (!ec) http::read(socket, buffer, res, ec);
        return ec ? std::string() : res.body();
      };
      std::string answer = post("/api/v1/login", Json{{"customId", customId(i)}, {"createAccount", true}}.dump(), "");
      // With exceptions off, an empty or malformed answer gives a discarded value, which fails the
      // is_object test and is counted.
      Json j = Json::parse(answer, nullptr, false);
      if (!j.is_object() || !j.contains("data")) {
        ++failures;
        continue;
      }
      std::string ticket = j["data"]["sessionTicket"];
      // 7919 shares no factor with 100,000, so the first 100,000 players get different scores:
      // player 1 gets 7919, player 13 gets 2947.
      post("/api/v1/stats/update", Json{{"statistics", {{{"name", "HighScore"}, {"value", (i * 7919) % 100000}}}}}.dump(),
           ticket);
      std::lock_guard lock(mutex);
      tickets[i] = ticket;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 32; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  if (failures > 0) std::cerr << "seeding: " << failures << " logins failed\n";
  return tickets;
}

void print(const std::string& what, int clients, const Figures& f) {
  std::printf("%-28s %6d clients  %9.0f req/s  p50 %7.2f ms  p99 %8.2f ms  server CPU %6.1f us/req  (%lld requests, %lld failed)\n",
              what.c_str(), clients, f.rps, f.p50, f.p99, f.cpuUsPerRequest, f.requests, f.failures);
  std::fflush(stdout);
}

// Opens `count` connections, each answered once and then left idle.
std::vector<std::unique_ptr<tcp::socket>> idleConnections(asio::io_context& ioc, int port, int count) {
  std::vector<std::unique_ptr<tcp::socket>> sockets;
  std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  for (int i = 0; i < count; ++i) {
    auto s = std::make_unique<tcp::socket>(ioc);
    beast::error_code ec;
    s->connect(endpoint, ec);
    if (ec) {
      std::cerr << "idle connection " << i << ": " << ec.message() << "\n";
      // Stops at the first refused connection; the caller divides by the number actually opened.
      break;
    }
    asio::write(*s, asio::buffer(request), ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(*s, buffer, res, ec);
    sockets.push_back(std::move(s));
  }
  return sockets;
}

void run(const std::string& storageName, const std::string& db, double seconds, int players,
         const std::vector<std::string>& serverArgs) {
  std::printf("== %s\n", storageName.c_str());
  Server server(db, serverArgs);
  if (server.port() == 0) {
    std::printf("the server did not start\n");
    return;
  }
  auto tickets = seed(server, players);
  std::string aroundBody = Json{{"statistic", "HighScore"}, {"maxResults", 10}}.dump();
  Client::Next login = [&](int client, long long n) {
    // Does not ask for account creation, so it relies on the seeded players. Clients start 7919
    // players apart and move on by one with each request.
    return Call{"/api/v1/login", Json{{"customId", customId((client * 7919 + n) % players)}}.dump(), ""};
  };
  Client::Next around = [&](int client, long long n) {
    // Moves 64 players per request: client 3 asks for players 3, 67 and 131.
    return Call{"/api/v1/leaderboard/around", aroundBody, tickets[(client + n * 64) % players]};
  };
  for (int clients : {8, 256, 4096}) {
    print("login", clients, load(server, clients, seconds, login));
    print("leaderboard/around", clients, load(server, clients, seconds, around));
  }

  // Memory per idle kept-alive connection.
  {
    // Declared before the sockets so that it is destroyed after them. Leaving the block closes the
    // idle connections before the next measurement.
    asio::io_context ioc;
    long long before = server.rssKb();
    auto idle = idleConnections(ioc, server.port(), 10'000);
    // Gives the server half a second to settle before the second reading. A growth of 40,000 KB
    // over 10,000 connections would be 4.0 KB each.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long long after = server.rssKb();
    std::printf("idle connections: %zu open, server RSS %lld -> %lld KB: %.1f KB per connection\n", idle.size(), before,
                after, idle.empty() ? 0.0 : static_cast<double>(after - before) / static_cast<double>(idle.size()));
  }

  // Login p99 of 8 normal clients, alone and beside 200 clients trickling their heads.
  print("login (alone)", 8, load(server, 8, seconds, login));
  std::atomic<bool> stop{false};
  std::vector<std::thread> slow;
  for (int t = 0; t < 4; ++t) {
    slow.emplace_back([&] {
      asio::io_context ioc;
      tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port()));
      std::vector<std::unique_ptr<tcp::socket>> socks;
      while (!stop) {
        // Keep 50 per thread open; each sends one more header line per round.
        while (socks.size() < 50) {
          auto s = std::make_unique<tcp::socket>(ioc);
          beast::error_code ec;
          s->connect(endpoint, ec);
          // Gives up for this round only; the outer loop tries again after its pause.
          if (ec) break;
          // The head lacks its closing blank line, so the request stays incomplete however many
          // header lines follow.
          asio::write(*s, asio::buffer(std::string("POST /api/v1/login HTTP/1.1\r\nHost: x\r\n")), ec);
          socks.push_back(std::move(s));
        }
        for (auto it = socks.begin(); it != socks.end();) {
          beast::error_code ec;
          asio::write(**it, asio::buffer(std::string("X-Slow: 1\r\n")), ec);
          if (ec) it = socks.erase(it);  // cut by the server: replaced next round
          else ++it;
        }
        // Waits about a second between header lines, in 100 ms pieces so that stop is noticed
        // quickly.
        for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  // Lets the slow clients connect before the measurement begins.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  print("login (200 slow clients)", 8, load(server, 8, seconds, login));
  stop = true;
  // The threads use server and stop by reference, so they must end before run() returns.
  for (auto& t : slow) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  std::string storage = "both";
  double seconds = 3;
  int players = 10'000;
  std::vector<std::string> serverArgs;
  // Reads options as name and value pairs; a name without a value at the end and unknown names are
  // ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--storage") storage = argv[i + 1];
    else if (a == "--threads" || a == "--workers") serverArgs.insert(serverArgs.end(), {a, argv[i + 1]});
    else if (a == "--seconds") seconds = std::stod(argv[i + 1]);
    else if (a == "--players") players = std::stoi(argv[i + 1]);
  }
  // Writing to a connection the server has closed then returns an error, which the clients handle,
  // instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;  // 10,000 idle connections need as many descriptors, here and in the server
  // Must come before run() forks the server, since the child inherits the limit.
  setrlimit(RLIMIT_NOFILE, &limit);
  std::printf("%u cores, %d client threads, %.1f s per run, %d players\n", std::thread::hardware_concurrency(),
              kClientThreads, seconds, players);
  if (storage == "sqlite" || storage == "both") {
    std::string dir = testsupport::makeTempDir("memory-load-sqlite-");
    run("SQLite", "sqlite:" + dir + "/bench.sqlite", seconds, players, serverArgs);
    // run() has stopped its server by the time it returns, so the database is no longer in use.
    fs::remove_all(dir);
  }
  if (storage == "postgres" || storage == "both") {
    auto* pg = testsupport::TestPostgres::get();
    if (!pg) {
      std::printf("== PostgreSQL skipped: %s\n", testsupport::TestPostgres::unavailableReason().c_str());
    } else {
      run("PostgreSQL", "postgres:" + pg->newDatabase(), seconds, players, serverArgs);
    }
    testsupport::TestPostgres::shutdown();
  }
  return 0;
}
