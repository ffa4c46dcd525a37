// Drives the real memory-game binary headless through --script -: commands go to its standard
// input, STATE lines come back on its standard output, and its log (standard error) is kept in
// a file for checks after the run. Reads time out, so a hung app fails the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

class FlowDriver {
 public:
  using json = nlohmann::json;

  explicit FlowDriver(const std::vector<std::string>& args) {
    static int counter = 0;
    logPath_ = std::filesystem::temp_directory_path() /
               ("memory-flow-log-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int err = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(MEMORY_GAME_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(MEMORY_GAME_BINARY, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toApp_ = in[1];
    fromApp_ = out[0];
  }
  ~FlowDriver() {
    if (toApp_ >= 0) close(toApp_);
    if (fromApp_ >= 0) close(fromApp_);
    if (pid_ > 0 && exitCode_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(logPath_);
  }
  FlowDriver(const FlowDriver&) = delete;
  FlowDriver& operator=(const FlowDriver&) = delete;

  // False once the app has closed its end (it quit).
  bool send(const std::string& lines) {
    if (toApp_ < 0) return false;
    return write(toApp_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  }
  // Sends `dump`; the STATE it answers with, or null when the app has gone or timed out.
  json dump() {
    if (!send("dump\n")) return json();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.rfind("STATE ", 0) == 0) return json::parse(line.substr(6));
        continue;
      }
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fromApp_, &set);
      timeval tv{0, 100000};
      if (select(fromApp_ + 1, &set, nullptr, nullptr, &tv) > 0) {
        char chunk[4096];
        auto n = read(fromApp_, chunk, sizeof chunk);
        if (n <= 0) return json();
        buffer_.append(chunk, static_cast<std::size_t>(n));
      }
    }
    return json();
  }
  // Advances `step` seconds at a time until `done` holds (at most `maxSeconds` of game time):
  // the backend answers in real time, so start-up takes a varying number of frames.
  json waitFor(const std::function<bool(const json&)>& done, double maxSeconds = 30, double step = 0.1) {
    for (double t = 0; t <= maxSeconds; t += step) {
      json state = dump();
      if (!state.is_object() || done(state)) return state;
      send("wait " + std::to_string(step) + "\n");
    }
    return json();
  }
  // Closes standard input (the app runs its quit steps) and waits for the exit code.
  int finish() {
    if (toApp_ >= 0) close(toApp_);
    toApp_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }
  // The log written so far.
  std::string log() const {
    std::ifstream f(logPath_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  static constexpr int kRunning = -2;
  pid_t pid_ = -1;
  int toApp_ = -1, fromApp_ = -1;
  int exitCode_ = kRunning;
  std::string buffer_;
  std::filesystem::path logPath_;
};

inline bool contains(const nlohmann::json& list, const std::string& name) {
  if (!list.is_array()) return false;
  for (const auto& v : list)
    if (v == name) return true;
  return false;
}

}  // namespace e2e
