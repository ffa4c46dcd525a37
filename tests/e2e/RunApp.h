// Starting the real memory-game binary from a test: the process itself, and runApp, which runs
// it with arguments and standard input and collects its exit code, standard output and
// standard error. A watchdog kills a run that hangs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

struct AppRun {
  int exitCode = -1;
  std::string out, err;
};

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A path in the temporary directory that no other call, in this process or another, returns.
inline std::filesystem::path uniqueTempPath(const std::string& stem) {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// Starts the binary with `in`, `out` and `err` as its standard streams and returns its pid.
// The caller opens them close-on-exec, so the app holds no other descriptor of the test's: a
// pipe's write end left open in the app would keep its standard input from ever ending.
inline pid_t spawnApp(const std::vector<std::string>& args, int in, int out, int err) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(MEMORY_GAME_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MEMORY_GAME_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

inline AppRun runApp(const std::vector<std::string>& args, const std::string& input = "",
                     int timeoutSeconds = 60) {
  namespace fs = std::filesystem;
  fs::path dir = uniqueTempPath("memory-e2e-run");
  fs::create_directories(dir);
  std::ofstream(dir / "in") << input;
  int in = open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
  int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = spawnApp(args, in, out, err);
  close(in);
  close(out);
  close(err);
  AppRun run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.err = "watchdog: killed after " + std::to_string(timeoutSeconds) + " s\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = readAll(dir / "out");
  run.err += readAll(dir / "err");
  fs::remove_all(dir);
  return run;
}

}  // namespace e2e
