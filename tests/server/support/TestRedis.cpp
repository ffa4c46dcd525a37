/*
 * Runs redis-server as a child process on a loopback port chosen once, so a stop and a new start
 * keep the same URL. Starting forks the server, then probes the port until it answers, the child
 * exits or ten seconds pass. pid_ is positive while there is a child to kill and reap, and -1
 * otherwise; stop the running server before starting it again, since a start overwrites pid_.
 */
#include "tests/server/support/TestRedis.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/RedisConnection.h"
#include "tests/server/support/TestPostgres.h"

namespace testsupport {

TestRedis::TestRedis(int primaryPort) : primaryPort_(primaryPort) {
  // The directory and port must be set before start(), which puts both on the command line.
  dir_ = makeTempDir("memory-redis-");
  port_ = freeLoopbackPort();
  if (!start() && reason_.empty()) reason_ = "redis-server did not start";
}

TestRedis::~TestRedis() {
  stop();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

bool TestRedis::start() {
  if (access("/usr/bin/redis-server", X_OK) != 0) {
    reason_ = "redis-server not installed (scripts/install-deps.sh installs it)";
    return false;
  }
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    // The parent may die between fork and prctl, and then no death signal would come. A changed
    // parent id reveals that case.
    if (getppid() != parent) _exit(1);
    std::vector<std::string> all = {"/usr/bin/redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                    "--save", "", "--appendonly", "no", "--dir", dir_, "--loglevel", "warning",
                                    "--logfile", dir_ + "/log", "--unixsocket", dir_ + "/redis.sock",
                                    "--repl-diskless-sync-delay", "0"};
    if (primaryPort_ > 0)
      all.insert(all.end(), {"--replicaof", "127.0.0.1", std::to_string(primaryPort_), "--replica-serve-stale-data", "no"});
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    srv::RedisConnection probe({"127.0.0.1", port_, 0, ""}, 200);
    if (probe.healthy()) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Kills a child that runs but never answered. After an early exit pid_ is already -1 and this
  // does nothing.
  stop();
  reason_ = "redis-server did not start (see " + dir_ + "/log)";
  return false;
}

void TestRedis::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace testsupport
