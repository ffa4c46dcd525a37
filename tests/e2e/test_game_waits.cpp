// Whole-app scenarios on the real binary, headless: the game waits for its player. The app
// leaving the screen (focus lost, minimised, hidden) pauses a game in play with the pause
// window, as the pause control does, and nothing runs until the player resumes it; a game the
// app is killed in comes back at the next start, paused, where it stood.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "FlowDriver.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

std::vector<std::string> args(const DataDir& dir) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "11", "--script", "-"};
}

// A fresh installation signed up, the tutorial closed, a game in play (face down, at rest).
json signUpAndPlay(FlowDriver& app) {
  if (!e2e::signUp(app, "Avatar0", "Waiter")) return json();
  if (!app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object()) return json();
  app.send("wait 0.3\ntap TutorialCloseButton\n");
  json s = app.waitFor([](const json& st) { return e2e::allCardsFaceDown(st) && st["hud"]["covered"] == false; }, 30);
  if (s.is_object()) app.send("wait 0.5\n");
  return app.dump();
}

}  // namespace

TEST(GameWaits, LeavingTheScreenPausesWithThePauseWindowUntilThePlayerResumes) {
  DataDir dir("waits-background");
  FlowDriver app(args(dir));
  json s = signUpAndPlay(app);
  ASSERT_TRUE(e2e::allCardsFaceDown(s));
  const json timer = s["hud"]["timer"], score = s["hud"]["score"];

  app.send("app background\nwait 4\n");
  s = app.dump();
  EXPECT_TRUE(hasWindow(s, "PauseWindow")) << "the pause window shows, as the pause button would";
  EXPECT_EQ(s["pause"]["paused"], true);
  EXPECT_EQ(s["hud"]["timer"], timer) << "no countdown while away";
  EXPECT_EQ(s["hud"]["score"], score);

  // Coming back finds the game waiting under the pause window; a second trip away changes nothing.
  app.send("app foreground\nwait 3\napp background\napp foreground\nwait 1\n");
  s = app.dump();
  EXPECT_TRUE(hasWindow(s, "PauseWindow"));
  EXPECT_EQ(s["hud"]["timer"], timer);

  app.send("tap ResumeButton\nwait 2.5\n");
  s = app.dump();
  EXPECT_FALSE(hasWindow(s, "PauseWindow"));
  EXPECT_EQ(s["pause"]["paused"], false);
  EXPECT_LT(s["hud"]["timer"].get<double>(), timer.get<double>()) << "the clock goes on once resumed";
  EXPECT_EQ(app.finish(), 0);
}

TEST(GameWaits, LeavingTheSignUpOpensNoPauseWindow) {
  DataDir dir("waits-signup");
  FlowDriver app(args(dir));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  app.send("app background\nwait 1\napp foreground\nwait 0.5\n");
  json s = app.dump();
  EXPECT_TRUE(hasWindow(s, "GuestLoginWindow"));
  EXPECT_FALSE(hasWindow(s, "PauseWindow")) << "no game to pause yet";
  EXPECT_EQ(app.finish(), 0);
}

namespace {

// Each cell on the board: its card and whether it lies face down.
std::map<int, std::pair<std::string, bool>> boardOf(const json& s) {
  std::map<int, std::pair<std::string, bool>> cells;
  for (const auto& c : s["cards"]) cells[c["cell"].get<int>()] = {c["name"], c["faceDown"].get<bool>()};
  return cells;
}

// The second start on the same data: the automatic login, then the first deal, which is the
// kept game.
json comeBack(FlowDriver& app) {
  json s = app.waitFor([](const json& st) { return !st["cards"].empty() && hasWindow(st, "PauseWindow"); }, 30);
  if (!s.is_object()) return s;
  app.send("wait 0.5\n");  // the window's fade-in
  return app.dump();
}

}  // namespace

// Kills at moments drawn at random (fixed seed): in the preview, and after a few pairs with a
// card of the next one just tapped, while it turns or at rest. The game comes back paused under
// the pause window with the same cards where they were, the same score and seconds, no second
// preview, and plays on to its end.
TEST(GameWaits, AGameKilledAtAnyMomentComesBackPausedWhereItStood) {
  std::mt19937 random(2027);
  const double waits[] = {0.02, 0.2, 0.5, 1.3};
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DataDir dir("waits-kill-" + std::to_string(round));
    json before;
    {
      FlowDriver app(args(dir));
      json s = signUpAndPlay(app);
      if (round == 0) {
        // In the preview of the next game, which a restart deals (under the ad it asks for).
        ASSERT_TRUE(e2e::allCardsFaceDown(s));
        app.send("tap RestartButton\nwait 0.6\ntap DialogYesButton\n");
        before = app.waitFor([](const json& st) { return st["cards"].size() == 20 && !st["cards"][0]["faceDown"]; },
                             5, 1.0 / 60);
        ASSERT_TRUE(before.is_object());
      } else {
        ASSERT_TRUE(e2e::allCardsFaceDown(s));
        auto pairs = e2e::pairsOf(s);
        std::vector<std::vector<int>> list;
        for (const auto& [name, cells] : pairs) list.push_back(cells);
        const int played = static_cast<int>(random() % 4);
        for (int i = 0; i < played; ++i) {
          // A match, then (every other pair) a mismatch of two cards of different pairs.
          const auto& p = list[static_cast<std::size_t>(i)];
          if (i % 2 == 1)
            app.send("tapcell " + std::to_string(p[0]) + "\nwait 0.45\ntapcell " +
                     std::to_string(list.back()[0]) + "\nwait 1\n");
          app.send("tapcell " + std::to_string(p[0]) + "\nwait 0.45\ntapcell " + std::to_string(p[1]) + "\nwait 1\n");
        }
        app.send("tapcell " + std::to_string(list[static_cast<std::size_t>(played)][0]) + "\nwait " +
                 std::to_string(waits[random() % 4]) + "\n");
        before = app.dump();
        ASSERT_EQ(before["cards"].size(), 20u - 2 * played);
      }
      app.killNow();
    }
    FlowDriver app(args(dir));
    json after = comeBack(app);
    ASSERT_TRUE(after.is_object()) << "the kept game came back under the pause window";
    EXPECT_EQ(after["pause"]["paused"], true);
    EXPECT_EQ(boardOf(after), boardOf(before)) << "the same cards where they were, no new preview";
    EXPECT_EQ(after["hud"]["timer"], before["hud"]["timer"]);
    EXPECT_EQ(after["hud"]["score"], before["hud"]["score"]);
    app.send("wait 3\n");
    EXPECT_EQ(app.dump()["hud"]["timer"], before["hud"]["timer"]) << "it waits for its player";

    // Resumed, it plays on to a win; a preview the kill caught first runs its second.
    app.send("tap ResumeButton\nwait 2\n");
    json s = app.dump();
    int faceUp = 0;
    for (const auto& c : s["cards"]) faceUp += !c["faceDown"].get<bool>();
    EXPECT_EQ(faceUp, round == 0 ? 0 : 1) << "the preview is over; the card tapped last waits for its twin";
    for (const auto& [name, cells] : e2e::pairsOf(s)) {
      if (cells.size() != 2) continue;
      app.send("tapcell " + std::to_string(cells[0]) + "\nwait 0.45\ntapcell " + std::to_string(cells[1]) +
               "\nwait 0.45\n");
    }
    s = app.waitFor([](const json& st) { return st["hud"]["status"] == "You Won"; }, 2, 0.05);
    ASSERT_TRUE(s.is_object()) << "the resumed game is won";
    EXPECT_EQ(app.finish(), 0);
  }
}
