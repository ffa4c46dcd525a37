// Whole-app game scenarios on the real binary, headless: a game won by tapping the pairs read
// from STATE lines (the driver answers through --script -), and a game lost on time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>


namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The app with its standard input and output on pipes, so a test can read a STATE line and
// answer it. Reads time out, so a hung app fails the test instead of hanging it.
class Driver {
 public:
  explicit Driver(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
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
  ~Driver() {
    if (toApp_ >= 0) close(toApp_);
    if (fromApp_ >= 0) close(fromApp_);
    if (pid_ > 0 && exitCode_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& lines) {
    ASSERT_EQ(write(toApp_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  }
  // Sends `dump` and returns the STATE it answers with (null on a timeout).
  json dump() {
    send("dump\n");
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.rfind("STATE ", 0) == 0) return json::parse(line.substr(6));
        continue;
      }
      char chunk[4096];
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fromApp_, &set);
      timeval tv{0, 100000};
      if (select(fromApp_ + 1, &set, nullptr, nullptr, &tv) > 0) {
        auto n = read(fromApp_, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer_.append(chunk, static_cast<std::size_t>(n));
      }
    }
    return json();
  }
  // Closes standard input (the app runs its quit steps) and waits for the exit code.
  int finish() {
    close(toApp_);
    toApp_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  pid_t pid_ = -1;
  int toApp_ = -1, fromApp_ = -1;
  int exitCode_ = -1;
  std::string buffer_;
};

// Advances in half-second steps until `done` holds for a STATE (at most `maxSeconds` of game
// time), so the scenarios do not depend on how long start-up takes.
json waitFor(Driver& app, const std::function<bool(const json&)>& done, double maxSeconds = 90) {
  for (double t = 0; t <= maxSeconds; t += 0.5) {
    json state = app.dump();
    if (!state.is_object()) return state;
    if (done(state)) return state;
    app.send("wait 0.5\n");
  }
  return json();
}

bool dealtFaceDown(const json& s) {
  if (!s.contains("cards") || s["cards"].empty()) return false;
  for (const auto& c : s["cards"])
    if (!c["faceDown"].get<bool>()) return false;
  return true;
}

std::string status(const json& s) {
  return s.contains("hud") && s["hud"].contains("status") ? s["hud"]["status"].get<std::string>() : "";
}

bool hasWindow(const json& s, const std::string& name) {
  if (!s.contains("windows")) return false;
  for (const auto& w : s["windows"])
    if (w == name) return true;
  return false;
}

// A fresh installation signs up as a guest, then closes the first-run tutorial that opens
// over the board.
void signUpAndCloseTutorial(Driver& app) {
  ASSERT_TRUE(waitFor(app, [](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  app.send("wait 1.3\ntap Avatar0\ntype Tester\ntap ConfirmButton\n");
  ASSERT_TRUE(waitFor(app, [](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
}

fs::path freshDataDir(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("memory-e2e-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(GameScenarios, WinByTappingThePairsReadFromState) {
  auto data = freshDataDir("win");
  Driver app({"--headless", "--data-dir", data.string(), "--seed", "11", "--script", "-"});
  signUpAndCloseTutorial(app);
  json state = waitFor(app, dealtFaceDown);  // the first deal, its preview and the turn-back
  ASSERT_TRUE(state.is_object());
  ASSERT_EQ(state["cards"].size(), 20u);
  ASSERT_TRUE(state["prefs"].contains("isSFXEnabled"));
  std::map<std::string, std::vector<int>> byName;
  for (const auto& c : state["cards"]) byName[c["name"].get<std::string>()].push_back(c["cell"].get<int>());
  ASSERT_EQ(byName.size(), 10u);
  for (const auto& [name, cells] : byName) {
    ASSERT_EQ(cells.size(), 2u) << name;
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  }
  state = app.dump();
  EXPECT_EQ(status(state), "You Won");
  EXPECT_TRUE(state["cards"].empty());
  EXPECT_GT(state["hud"]["score"].get<double>(), 100);  // ten pairs (+200) beat the seconds spent

  app.send("wait 1\n");
  state = app.dump();
  EXPECT_EQ(status(state), "Starting new Game");
  app.send("wait 1\n");
  state = app.dump();
  EXPECT_EQ(state["hud"]["score"], 100);
  EXPECT_EQ(status(state), "");
  EXPECT_EQ(state["cards"].size(), 20u);
  EXPECT_EQ(app.finish(), 0);
  fs::remove_all(data);
}

TEST(GameScenarios, LoseWhenTimeRunsOut) {
  auto data = freshDataDir("lose");
  Driver app({"--headless", "--data-dir", data.string(), "--seed", "5", "--script", "-"});
  signUpAndCloseTutorial(app);
  json over = waitFor(app, [](const json& s) { return status(s).rfind("You Lost", 0) == 0; });
  ASSERT_TRUE(over.is_object());
  EXPECT_EQ(status(over), "You Lost Time Taken 45");
  EXPECT_EQ(over["hud"]["score"], 10);  // 100 less two for each of the 45 seconds
  EXPECT_EQ(over["hud"]["timer"], 0);
  EXPECT_TRUE(over["cards"].empty());
  app.send("wait 1\n");
  EXPECT_EQ(status(app.dump()), "Starting new Game");
  EXPECT_EQ(app.finish(), 0);
  fs::remove_all(data);
}
