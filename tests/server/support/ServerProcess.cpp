/*
 * Runs the memory-backend binary for tests by fork and exec, either to completion, collecting exit
 * code and output, or as a server that lives as long as its object. The server's child writes its
 * port to a file in a temporary directory, and the constructor polls that file until it reads a
 * positive number. The parent holds the write end of the pipe behind the child's standard input,
 * so the server sees end of file once that end closes. Stopping sends the signal first and then
 * waits, which reaps the child and clears the stored pid.
 */
#include "tests/server/support/ServerProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/server/support/TestPostgres.h"

namespace testsupport {

std::string backendBinary() {
#ifdef MEMORY_BACKEND_BINARY
  return MEMORY_BACKEND_BINARY;  // the build knows exactly where it put it
#else
  const char* dir = std::getenv("MEMORY_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/server/memory-backend";
#endif
}

bool runAdmin(const std::string& dbUrl, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> all = {backendBinary(), "admin", "--db", dbUrl};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so `all` must be complete before this loop and
    // unchanged until execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the test process's exit handlers and copied stdio
    // buffers, and 127 makes the parent return false.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Run runBackend(const std::vector<std::string>& args) {
  std::string dir = makeTempDir("memory-run-");
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> all = {backendBinary()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    freopen("/dev/null", "r", stdin);
    // Files rather than pipes, so a child with much output cannot block while the parent sits in
    // waitpid.
    freopen((dir + "/out").c_str(), "w", stdout);
    freopen((dir + "/err").c_str(), "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Run run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir + "/out"), readFile(dir + "/err")};
  std::filesystem::remove_all(dir);
  return run;
}

ServerProcess::ServerProcess(const std::string& dbUrl, const std::vector<std::string>& extraArgs, bool logged,
                             const std::vector<std::string>& launcher) {
  dir_ = makeTempDir("memory-server-");
  std::string portFile = dir_ + "/port";
  int pipeFds[2];
  // pid_ and port_ keep their initial values here, so started() is false and the destructor only
  // removes the directory.
  if (pipe(pipeFds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[0], 0);
    close(pipeFds[0]);
    // The child must drop its own copy of the write end, or its standard input would never end
    // when the test process dies.
    close(pipeFds[1]);
    std::vector<std::string> all = {backendBinary(), "serve", "--host", "127.0.0.1", "--port", "0", "--db", dbUrl,
                                    "--port-file", portFile, "--stop-on-stdin-eof"};
    if (logged) freopen((dir_ + "/log").c_str(), "w", stderr);
    else all.push_back("--quiet");
    all.insert(all.end(), extraArgs.begin(), extraArgs.end());
    // Goes in front last, so the whole server command becomes the launcher's trailing arguments:
    // after "sh -c script", the binary is $0 and "serve" is $1.
    all.insert(all.begin(), launcher.begin(), launcher.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[0]);
  stdinFd_ = pipeFds[1];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(portFile);
    // A missing or empty file leaves port_ at 0 and the loop tries again.
    if (in >> port_ && port_ > 0) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child ended early and has just been reaped. Forgetting the pid keeps stop() from
      // signalling a number the system may give to another process.
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int ServerProcess::stop() {
  signalStop();
  return wait();
}

void ServerProcess::signalStop() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

int ServerProcess::wait() {
  int status = -1;
  if (pid_ > 0) {
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // Closed only after the process has ended, so wait() alone does not ask the server to stop. A
  // repeated call finds both handles cleared and returns -1.
  if (stdinFd_ >= 0) close(stdinFd_), stdinFd_ = -1;
  return status;
}

std::string ServerProcess::log() const { return readFile(dir_ + "/log"); }

ServerProcess::~ServerProcess() {
  stop();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

}  // namespace testsupport
