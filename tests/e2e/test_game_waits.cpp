// Whole-app scenarios on the real binary, headless: the game waits for its player. The app
// leaving the screen (focus lost, minimised, hidden) pauses a game in play with the pause
// window, as the pause control does, and nothing runs until the player resumes it.
#include <gtest/gtest.h>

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
