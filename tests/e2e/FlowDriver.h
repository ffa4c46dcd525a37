// Drives the real memory-game binary headless through --script -: commands go to its standard
// input, STATE lines come back on its standard output, and its log (standard error) is kept in
// a file for checks after the run. Reads time out, so a hung app fails the test. Below it, what
// the scenarios share: a fresh data directory and the sign-up of a new installation.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunApp.h"

namespace e2e {

class FlowDriver {
 public:
  using json = nlohmann::json;

  explicit FlowDriver(const std::vector<std::string>& args) : logPath_(uniqueTempPath("memory-flow-log")) {
    signal(SIGPIPE, SIG_IGN);  // writing to an app that has quit fails instead of ending the test
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    int err = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = spawnApp(args, in[0], out[1], err);
    close(in[0]);
    close(out[1]);
    close(err);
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
  // Ends the app at once with SIGKILL, as a crash or the system would: no quit steps run.
  void killNow() {
    if (pid_ <= 0 || exitCode_ != kRunning) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exitCode_ = -1;
  }
  // The log written so far.
  std::string log() const { return readAll(logPath_); }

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

// Throws on a state that is not one (the app has gone), so a check that a window is absent
// cannot pass by accident.
inline bool hasWindow(const nlohmann::json& state, const std::string& name) {
  return contains(state.at("windows"), name);
}

// A board is dealt and every card on it lies face down.
inline bool allCardsFaceDown(const nlohmann::json& state) {
  if (!state.contains("cards") || state["cards"].empty()) return false;
  for (const auto& c : state["cards"])
    if (!c["faceDown"].get<bool>()) return false;
  return true;
}

// The board's cells by card name: two cells each.
inline std::map<std::string, std::vector<int>> pairsOf(const nlohmann::json& state) {
  std::map<std::string, std::vector<int>> byName;
  for (const auto& c : state.at("cards")) byName[c["name"].get<std::string>()].push_back(c["cell"].get<int>());
  return byName;
}

// A fresh installation's sign-up: waits for its window and its strip's glide, then chooses the
// avatar, types the name and confirms. False when the window never came.
[[nodiscard]] inline bool signUp(FlowDriver& app, const std::string& avatar, const std::string& name) {
  if (!app.waitFor([](const nlohmann::json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object())
    return false;
  return app.send("wait 1.3\ntap " + avatar + "\ntype " + name + "\ntap ConfirmButton\n");
}

// An empty data directory, that is a new installation of the app; removed with its contents
// when it goes out of scope (declare it before the FlowDriver that uses it).
class DataDir {
 public:
  explicit DataDir(const std::string& name) : path_(uniqueTempPath("memory-e2e-" + name)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~DataDir() { std::filesystem::remove_all(path_); }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace e2e
