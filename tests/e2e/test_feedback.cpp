// Whole-app scenarios on the real binary, headless, for what a player sees, hears and feels as
// they play: every button and switch sounds and ticks, a matched pair sends its points up and
// bursts, a mismatched pair shakes, matches in a row show as a streak, and the motion switch
// (a kept preference) stills all the movement while the scoring stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "5", "--script", "-"};
}

bool allFaceDown(const json& s) {
  if (!s.contains("cards") || s["cards"].empty()) return false;
  for (const auto& c : s["cards"])
    if (!c["faceDown"].get<bool>()) return false;
  return true;
}

json waitForPlay(FlowDriver& app) {
  json s = app.waitFor([](const json& st) { return allFaceDown(st) && st["hud"]["covered"] == false; }, 60);
  if (s.is_object()) app.send("wait 0.45\n");
  return app.dump();
}

json signUpAndPlay(FlowDriver& app) {
  if (!e2e::signUp(app, "Avatar0", "Tester")) return json();
  if (!app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object()) return json();
  app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
  return waitForPlay(app);
}

// Turns two cells and stops just after the pair is judged (two 0.4 s flips).
json turn(FlowDriver& app, int a, int b) {
  app.send("tapcell " + std::to_string(a) + "\ntapcell " + std::to_string(b) + "\nwait 0.42\n");
  return app.dump();
}

// Where each card's centre is: a flip narrows a card about its centre, a shake moves it.
std::map<int, std::pair<double, double>> cardCentres(const json& s) {
  std::map<int, std::pair<double, double>> out;
  for (const auto& c : s["layout"]["cards"]) {
    const json& r = c["rect"];
    out[c["cell"].get<int>()] = {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
  }
  return out;
}

// How far the furthest card moved between two states, in pixels.
double furthestMove(const std::map<int, std::pair<double, double>>& a,
                    const std::map<int, std::pair<double, double>>& b) {
  double most = 0;
  for (const auto& [cell, at] : a)
    if (auto it = b.find(cell); it != b.end())
      most = std::max({most, std::abs(at.first - it->second.first), std::abs(at.second - it->second.second)});
  return most;
}

// The score a pair leaves: `points` plus the countdown's own 2 a second in between.
int expectedScore(const json& before, const json& after, int points) {
  return before["hud"]["score"].get<int>() + points -
         2 * (before["hud"]["timer"].get<int>() - after["hud"]["timer"].get<int>());
}

// The streak label's text when it shows, else "".
std::string streakShown(const json& s) {
  for (const auto& l : s["layout"]["labels"])
    if (l["name"] == "StatusLine/StreakLabel") return l["text"];
  return "";
}

}  // namespace

// Each tap on a button or a switch sounds once and ticks once, also the one that closes its own
// window; a switch has its own sound, and with effects off it is felt but not heard.
TEST(Feedback, EveryButtonAndSwitchSoundsAndTicks) {
  DataDir dir("feel-controls");
  FlowDriver app(args(dir));
  json s = signUpAndPlay(app);
  ASSERT_TRUE(allFaceDown(s));
  struct Step {
    const char* tap;
    const char* sound;
  };
  for (const Step& step : {Step{"PauseButton", "ButtonTap"}, Step{"SFXToggle", "Switch"},
                           Step{"SFXToggle", "Switch"}, Step{"MusicToggle", "Switch"}, Step{"ResumeButton", "ButtonTap"},
                           Step{"SettingsButton", "ButtonTap"}, Step{"MotionToggle", "Switch"},
                           Step{"MotionToggle", "Switch"}, Step{"SettingsCloseButton", "ButtonTap"}}) {
    SCOPED_TRACE(step.tap);
    const int felt = s["haptics"]["count"].get<int>();
    app.send(std::string("tap ") + step.tap + "\nwait 0.5\n");
    json after = app.dump();
    EXPECT_EQ(after["haptics"]["count"], felt + 1);
    EXPECT_EQ(after["haptics"]["last"], "Selection");
    const bool effectsOn = after["prefs"]["isSFXEnabled"].get<bool>();
    if (effectsOn) {
      ASSERT_FALSE(after["audio"]["effects"].empty());
      EXPECT_EQ(after["audio"]["effects"].back(), step.sound) << after["audio"].dump();
    } else {
      EXPECT_EQ(after["audio"]["effects"], s["audio"]["effects"]) << "effects switched off: silent";
    }
    s = after;
  }
  // A key press on a focused button is a tap too.
  app.send("key tab\nkey space\nwait 0.5\n");
  json after = app.dump();
  ASSERT_TRUE(hasWindow(after, "PauseWindow")) << "the first control, PauseButton, pressed by key";
  EXPECT_EQ(after["haptics"]["count"], s["haptics"]["count"].get<int>() + 1);
  EXPECT_EQ(after["audio"]["effects"].back(), "ButtonTap");
  EXPECT_NE(after["audio"]["effects"], s["audio"]["effects"]);
  EXPECT_EQ(app.finish(), 0);
}

// A match: "+20" rises and each card bursts, both gone within a second; a mismatch: both cards
// shake and come to rest where they were. Matches in a row show from the second on, a
// mismatch ends the streak, and the score moves exactly as without any of it.
TEST(Feedback, MatchesRiseAndBurstMismatchesShakeAndStreaksShow) {
  DataDir dir("feel-pairs");
  FlowDriver app(args(dir));
  json s = signUpAndPlay(app);
  ASSERT_TRUE(allFaceDown(s));
  EXPECT_EQ(s["feedback"]["reducedMotion"], false);
  EXPECT_EQ(s["feedback"]["systemReducedMotion"], nullptr) << "headless reads no system setting";
  auto pairs = pairsOf(s);
  ASSERT_GE(pairs.size(), 4u);
  auto pair = pairs.begin();

  json before = s;
  s = turn(app, pair->second[0], pair->second[1]);
  EXPECT_EQ(s["hud"]["score"], expectedScore(before, s, 20));
  EXPECT_EQ(s["feedback"]["rising"], json::array({"+20"}));
  EXPECT_EQ(s["feedback"]["bursts"], 2);
  EXPECT_EQ(s["feedback"]["streak"], 1);
  EXPECT_EQ(streakShown(s), "") << "one match is no streak yet";
  app.send("wait 1\n");
  s = app.dump();
  EXPECT_TRUE(s["feedback"]["rising"].empty());
  EXPECT_EQ(s["feedback"]["bursts"], 0);

  ++pair;
  s = turn(app, pair->second[0], pair->second[1]);
  EXPECT_EQ(s["feedback"]["streak"], 2);
  EXPECT_EQ(streakShown(s), "2 in a row");
  app.send("wait 1\n");

  // A mismatch: one card of each of two pairs left.
  ++pair;
  auto other = std::next(pair);
  s = app.dump();
  const auto rest = cardCentres(s);
  before = s;
  s = turn(app, pair->second[0], other->second[0]);
  EXPECT_EQ(s["hud"]["score"], expectedScore(before, s, -2));
  std::vector<int> both{pair->second[0], other->second[0]};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(s["feedback"]["shaking"], json(both));
  EXPECT_TRUE(s["feedback"]["rising"].empty()) << "a mismatch sends nothing up";
  EXPECT_EQ(s["feedback"]["streak"], 0);
  EXPECT_EQ(streakShown(s), "");
  EXPECT_GT(furthestMove(cardCentres(s), rest), 1.0) << "mid-shake the cards are off their places";
  app.send("wait 1\n");
  s = app.dump();
  EXPECT_TRUE(s["feedback"]["shaking"].empty());
  EXPECT_LT(furthestMove(cardCentres(s), rest), 0.5) << "back where they were";
  EXPECT_EQ(app.finish(), 0);
}

// With the motion switch off nothing moves: no points rise, no burst, no shake; the streak is
// still counted and shown. The choice is kept for the next start.
TEST(Feedback, TheMotionSwitchStillsItAndIsKept) {
  DataDir dir("feel-still");
  {
    FlowDriver app(args(dir));
    json s = signUpAndPlay(app);
    ASSERT_TRUE(allFaceDown(s));
    app.send("tap SettingsButton\nwait 0.5\ntap MotionToggle\ntap SettingsCloseButton\nwait 0.5\n");
    s = waitForPlay(app);
    ASSERT_EQ(s["prefs"]["reducedMotion"], true);
    ASSERT_EQ(s["feedback"]["reducedMotion"], true);
    auto pairs = pairsOf(s);
    auto pair = pairs.begin();
    const json before = s;
    s = turn(app, pair->second[0], pair->second[1]);
    EXPECT_EQ(s["hud"]["score"], expectedScore(before, s, 20));
    EXPECT_TRUE(s["feedback"]["rising"].empty());
    EXPECT_EQ(s["feedback"]["bursts"], 0);
    ++pair;
    s = turn(app, pair->second[0], pair->second[1]);
    EXPECT_EQ(streakShown(s), "2 in a row");
    const auto rest = cardCentres(s);
    ++pair;
    s = turn(app, pair->second[0], std::next(pair)->second[0]);
    EXPECT_TRUE(s["feedback"]["shaking"].empty());
    EXPECT_LT(furthestMove(cardCentres(s), rest), 0.5) << "no shake";
    EXPECT_EQ(app.finish(), 0);
  }
  FlowDriver again(args(dir));
  json s = again.waitFor([](const json& st) { return st["prefs"]["reducedMotion"] == true; }, 30);
  EXPECT_TRUE(s.is_object()) << "the choice outlives the run";
  EXPECT_EQ(again.finish(), 0);
}
