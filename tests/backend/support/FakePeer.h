// A loopback HTTP peer for the client tests that needs to misbehave on purpose (trickle, hold,
// answer something that is not the service, drop the answer) or to stand between the client and
// a real memory-backend. Each connection runs `serve` on its own thread; destruction shuts every
// connection down and joins.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpExchange {
  std::string head;  // request line and headers
  std::string path;  // e.g. "/api/v1/login"
  std::string body;
};

class FakePeer {
 public:
  // Called per connection with its socket; return to close it.
  using Serve = std::function<void(FakePeer& peer, int fd)>;
  explicit FakePeer(Serve serve);
  ~FakePeer();
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool stopping() const { return stopping_; }

  // One request from `fd` (head and Content-Length body); false when the connection ended.
  static bool readRequest(int fd, HttpExchange& out);
  static bool writeAll(int fd, const std::string& data);
  // A complete answer with Content-Length.
  static std::string answer(int status, const std::string& body, const std::string& type = "application/json");
  // Sends `request` to a real server at 127.0.0.1:`port` and returns its whole answer ("" on failure).
  static std::string forward(int port, const HttpExchange& request);

 private:
  void acceptLoop();

  Serve serve_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<int> fds_;
  std::vector<std::thread> connections_;
};

}  // namespace testsupport
