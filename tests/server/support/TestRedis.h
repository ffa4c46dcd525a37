// A private Redis server for one test process on a free loopback port, without persistence
// (a restart empties it, as a crash would). It dies with the test process.
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

class TestRedis {
 public:
  // Starts one; started() is false (and unavailableReason() says why) when it cannot. With
  // `primaryPort`, a read replica of the Redis on that port that refuses reads while its link
  // to it is down.
  explicit TestRedis(int primaryPort = 0);
  ~TestRedis();
  TestRedis(const TestRedis&) = delete;
  TestRedis& operator=(const TestRedis&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& unavailableReason() const { return reason_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  // The same server through its Unix socket.
  std::string socketUrl() const { return "redis+unix://" + dir_ + "/redis.sock"; }
  int port() const { return port_; }
  // Stops it (SIGKILL: nothing is saved) and waits.
  void stop();
  // Starts it again on the same port, empty.
  bool start();

 private:
  pid_t pid_ = -1;
  int port_ = 0, primaryPort_ = 0;
  std::string dir_, reason_;
};

}  // namespace testsupport
