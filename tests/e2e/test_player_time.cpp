// Whole-app scenarios on the real binary, headless: nothing runs the game while something
// covers the board (a full-screen ad, a window, a dialog), the top layer takes the input, and
// a restart during flips deals a clean board.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FlowDriver.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using e2e::pairsOf;
using json = nlohmann::json;

namespace {

std::vector<std::string> args(const DataDir& dir) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "9", "--script", "-"};
}

bool allFaceDown(const json& s, bool faceDown) {
  if (!s.contains("cards") || s["cards"].empty()) return false;
  for (const auto& c : s["cards"])
    if (c["faceDown"].get<bool>() != faceDown) return false;
  return true;
}

// A game in play: the board dealt, turned face down and at rest (the turn-back flip is over).
json waitForPlay(FlowDriver& app) {
  json s = app.waitFor([](const json& st) { return allFaceDown(st, true) && st["hud"]["covered"] == false; }, 60);
  if (s.is_object()) app.send("wait 0.45\n");
  return app.dump();
}

// A fresh installation signed up, with the first-run tutorial closed, in play.
json signUpAndPlay(FlowDriver& app) {
  if (!e2e::signUp(app, "Avatar0", "Tester")) return json();
  if (!app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object()) return json();
  app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
  return waitForPlay(app);
}

}  // namespace

TEST(PlayerTime, AnAdAfterAWinLeavesTheNextGameWholeUntilItIsClosed) {
  DataDir dir("time-ad");
  FlowDriver app(args(dir));
  json s = signUpAndPlay(app);
  ASSERT_TRUE(allFaceDown(s, true));
  for (const auto& [name, cells] : pairsOf(s))
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  json ad = app.waitFor([](const json& st) { return st["ads"]["showing"] == true; }, 3, 0.05);
  ASSERT_TRUE(ad.is_object());
  EXPECT_EQ(ad["hud"]["status"], "You Won");
  EXPECT_EQ(ad["hud"]["covered"], true);

  app.send("wait 10\n");
  s = app.dump();
  ASSERT_EQ(s["ads"]["showing"], true);
  EXPECT_EQ(s["cards"].size(), 20u) << "the next deal came two seconds after the end";
  EXPECT_TRUE(allFaceDown(s, false)) << "its preview waits for the ad";
  EXPECT_EQ(s["hud"]["timer"], 45);
  EXPECT_EQ(s["hud"]["score"], 100);

  app.send("tap AdCloseButton\nwait 0.1\n");
  s = app.dump();
  EXPECT_EQ(s["ads"]["showing"], false);
  EXPECT_EQ(s["summary"]["holds"], true) << "the won game's summary comes again first";
  app.send("wait 2.8\n");  // two seconds of it, then most of the preview
  s = app.dump();
  EXPECT_EQ(s["hud"]["covered"], false);
  EXPECT_TRUE(allFaceDown(s, false)) << "the preview gets its whole second";
  EXPECT_EQ(s["hud"]["timer"], 45);
  app.send("wait 0.2\n");
  s = app.dump();
  EXPECT_TRUE(allFaceDown(s, true));
  EXPECT_EQ(s["hud"]["timer"], 44);
  EXPECT_EQ(app.finish(), 0);
}

// With a cover open: five seconds cost neither time nor score; once `closes` has closed it the
// clock goes on.
static void expectCoverHolds(FlowDriver& app, const std::string& closes) {
  json open = app.dump();
  ASSERT_EQ(open["hud"]["covered"], true);
  app.send("wait 5\n");
  json later = app.dump();
  EXPECT_EQ(later["hud"]["timer"], open["hud"]["timer"]);
  EXPECT_EQ(later["hud"]["score"], open["hud"]["score"]);
  app.send(closes + "wait 2.5\n");
  json after = app.dump();
  EXPECT_EQ(after["hud"]["covered"], false);
  EXPECT_LT(after["hud"]["timer"].get<double>(), open["hud"]["timer"].get<double>()) << "the clock goes on";
}

TEST(PlayerTime, TheTutorialOrARestartDialogLeftOpenCostsNeitherTimeNorScore) {
  DataDir dir("time-cover");
  FlowDriver app(args(dir));
  ASSERT_TRUE(e2e::signUp(app, "Avatar0", "Tester"));
  // The tutorial opens by itself over the first game.
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  app.send("wait 0.3\n");
  {
    SCOPED_TRACE("tutorial");
    expectCoverHolds(app, "tap TutorialCloseButton\n");
  }
  ASSERT_TRUE(allFaceDown(waitForPlay(app), true));
  app.send("wait 1.5\ntap RestartButton\nwait 0.6\n");
  {
    SCOPED_TRACE("restart dialog");
    expectCoverHolds(app, "tap DialogNoButton\n");
  }
  EXPECT_EQ(app.finish(), 0);
}

// A tap, another 0.5 s later, and a restart confirmed at once while the second card turns.
TEST(PlayerTime, ARestartDuringFlipsDealsACleanBoard) {
  DataDir dir("time-restart");
  FlowDriver app(args(dir));
  json s = signUpAndPlay(app);
  ASSERT_TRUE(allFaceDown(s, true));
  auto pairs = pairsOf(s);
  ASSERT_GE(pairs.size(), 2u);
  const int first = pairs.begin()->second[0];
  const int other = std::next(pairs.begin())->second[0];
  app.send("tapcell " + std::to_string(first) + "\nwait 0.5\ntapcell " + std::to_string(other) +
           "\ntap RestartButton\ntap DialogYesButton\n");
  // The answer takes effect when the dialog has faded out, while the two cards turn back.
  json restarting = app.waitFor([](const json& st) { return st["hud"]["status"] == "Restaring the Game"; }, 2, 0.0166);
  ASSERT_TRUE(restarting.is_object());
  const json score = restarting["hud"]["score"];
  json dealt;
  for (int frame = 0; frame < 80 && !dealt.is_object(); ++frame) {
    app.send("wait 0.0166\n");
    json st = app.dump();
    ASSERT_TRUE(st.is_object());
    if (st["hud"]["status"] == "Restaring the Game") {
      EXPECT_EQ(st["hud"]["score"], score) << "no comparison after the reset";
    } else {
      dealt = st;
    }
  }
  ASSERT_TRUE(dealt.is_object());
  EXPECT_EQ(dealt["cards"].size(), 20u);
  EXPECT_TRUE(allFaceDown(dealt, false)) << "every card face up for its preview";
  EXPECT_EQ(dealt["hud"]["timer"], 45) << "the full time at once";
  EXPECT_EQ(dealt["hud"]["score"], 100);
  if (dealt["ads"]["showing"] == true) app.send("tap AdCloseButton\n");
  json played = waitForPlay(app);
  ASSERT_TRUE(allFaceDown(played, true));
  auto fresh = pairsOf(played);
  const auto& cells = fresh.begin()->second;
  app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  s = app.dump();
  EXPECT_EQ(s["cards"].size(), 18u) << "the new board plays";
  EXPECT_EQ(app.finish(), 0);
}

// The quit dialog asks for an interstitial 0.7 s after it opens, so the ad comes over it: the
// ad takes the taps and the back key first, and the dialog is answered only after it is gone.
TEST(PlayerTime, AnAdOverADialogTakesTheTapsAndTheBackKeyFirst) {
  DataDir dir("time-top");
  FlowDriver app(args(dir));
  ASSERT_TRUE(allFaceDown(signUpAndPlay(app), true));
  app.send("key back\n");
  ASSERT_EQ(app.dump()["dialog"]["title"], "QUIT GAME");
  json ad = app.waitFor([](const json& s) { return s["ads"]["showing"] == true; }, 2, 0.05);
  ASSERT_TRUE(ad.is_object());
  app.send("tap DialogNoButton\nwait 0.6\n");
  json s = app.dump();
  EXPECT_EQ(s["ads"]["showing"], true);
  EXPECT_EQ(s["dialog"]["showing"], true) << "the tap did not pass through the ad";

  app.send("key back\nwait 0.6\n");
  s = app.dump();
  EXPECT_EQ(s["ads"]["showing"], false) << "the back key closed the ad";
  EXPECT_EQ(s["dialog"]["showing"], true) << "and nothing under it";
  EXPECT_EQ(s["dialog"]["title"], "QUIT GAME");
  EXPECT_EQ(s["hud"]["covered"], true);

  app.send("key back\nwait 0.6\n");
  s = app.dump();
  EXPECT_EQ(s["dialog"]["showing"], false) << "now the dialog has the key";
  EXPECT_EQ(s["hud"]["covered"], false);
  EXPECT_EQ(app.finish(), 0);
}

bool hasEffect(const json& s, const std::string& name) { return e2e::contains(s["audio"]["effects"], name); }

// The haptic triggers and the sounds show in STATE: a card tap, a mismatch, a match, a win and
// a loss each make one request, none while the vibration switch is off.
TEST(PlayerTime, HapticsAndSoundsShowInState) {
  DataDir dir("time-feel");
  FlowDriver app(args(dir));
  json s = signUpAndPlay(app);
  ASSERT_TRUE(allFaceDown(s, true));
  EXPECT_EQ(s["audio"]["music"], "playing");
  auto pairs = pairsOf(s);
  const int before = s["haptics"]["count"].get<int>();
  auto mismatch = [&](const std::map<std::string, std::vector<int>>& p) {
    app.send("tapcell " + std::to_string(p.begin()->second[0]) + "\ntapcell " +
             std::to_string(std::next(p.begin())->second[0]) + "\nwait 0.9\n");
    return app.dump();
  };
  s = mismatch(pairs);
  EXPECT_EQ(s["haptics"]["count"], before + 3) << "two card taps and the mismatch";
  EXPECT_EQ(s["haptics"]["last"], "Warning");
  EXPECT_TRUE(hasEffect(s, "ButtonTap") && hasEffect(s, "WrongTap")) << s["audio"].dump();

  for (const auto& [name, cells] : pairs)
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  s = app.dump();
  ASSERT_EQ(s["hud"]["status"], "You Won");
  EXPECT_EQ(s["haptics"]["last"], "Success");
  EXPECT_TRUE(hasEffect(s, "Slide") && hasEffect(s, "LevelWin")) << s["audio"].dump();
  s = app.waitFor([](const json& st) { return st["ads"]["showing"] == true; }, 3, 0.05);
  app.send("key back\n");

  // Vibration off in the settings, music too: the next mismatch is heard but not felt.
  app.send("tap SettingsButton\nwait 0.4\ntap VibrationToggle\ntap MusicToggle\ntap SettingsCloseButton\nwait 0.4\n");
  s = waitForPlay(app);
  ASSERT_EQ(s["prefs"]["vibrationEnabled"], false);
  EXPECT_EQ(s["audio"]["music"], "muted");
  const json felt = s["haptics"];
  s = mismatch(pairsOf(s));
  EXPECT_EQ(s["haptics"], felt);
  EXPECT_EQ(s["audio"]["effects"].back(), "WrongTap");

  app.send("tap SettingsButton\nwait 0.4\ntap VibrationToggle\ntap SettingsCloseButton\nwait 0.4\n");
  s = app.waitFor([](const json& st) { return st["hud"]["status"] == "You Lost Time Taken 45"; }, 60, 0.5);
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["haptics"]["last"], "Failure");
  EXPECT_TRUE(hasEffect(s, "LevelLose"));
  EXPECT_EQ(app.finish(), 0);
}
