// A real memory-backend process on 127.0.0.1 and a free port, for end-to-end tests. It stops
// when this object goes (SIGTERM) and also when the test process dies (its stdin closes).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Path of the built memory-backend.
std::string backendBinary();
// Runs `memory-backend admin --db URL args...`; true on exit code 0.
bool runAdmin(const std::string& dbUrl, const std::vector<std::string>& args);

// What a run of memory-backend printed and its exit code (-1 when it did not exit normally).
struct Run {
  int exitCode = -1;
  std::string out, err;
};
// Runs `memory-backend args...` to its end (standard input closed).
Run runBackend(const std::vector<std::string>& args);

class ServerProcess {
 public:
  // Starts the server on `dbUrl` with `extraArgs`; started() says whether it is listening.
  // Quiet unless `logged`: then its log goes to a file that log() reads. A `launcher` (a command
  // found on PATH and its arguments) runs the server as its last arguments, e.g. a shell that
  // lowers a limit first: {"sh", "-c", "ulimit -n 1024 && exec \"$0\" \"$@\""}.
  ServerProcess(const std::string& dbUrl, const std::vector<std::string>& extraArgs = {}, bool logged = false,
                const std::vector<std::string>& launcher = {});
  pid_t pid() const { return pid_; }
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Stops it now (SIGTERM) and waits; returns the exit status.
  int stop();
  // Sends SIGTERM without waiting; wait() then collects the exit status.
  void signalStop();
  int wait();
  // Its log so far (logged servers only).
  std::string log() const;

 private:
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int port_ = 0;
  std::string dir_;
};

}  // namespace testsupport
