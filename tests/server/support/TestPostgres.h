// A private PostgreSQL server for one test process: copied from a template cluster made once
// per machine, started as the unprivileged postgres user on a free loopback port, stopped when
// the process ends (a watchdog stops it even if the process dies).
#pragma once

#include <memory>
#include <string>

namespace testsupport {

class TestPostgres {
 public:
  // The process's server, started on first use; null when PostgreSQL is not available here
  // (unavailableReason() says why).
  static TestPostgres* get();
  static const std::string& unavailableReason();
  // Stops the server (registered with the test environment).
  static void shutdown();

  // A connection string to a new, empty database.
  std::string newDatabase();
  // Stops the server (fast shutdown: connections are cut) and starts it again on the same port.
  bool pause();
  bool resume();

  ~TestPostgres();

 private:
  TestPostgres() = default;
  std::string bin_, dataDir_, startOptions_;
  int port_ = 0;
  int databases_ = 0;
};

// A free TCP port on 127.0.0.1 at the time of the call.
int freeLoopbackPort();
// A fresh temporary directory (removed by the caller).
std::string makeTempDir(const std::string& prefix);

}  // namespace testsupport
