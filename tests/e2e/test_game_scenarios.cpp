// Whole-app game scenarios on the real binary, headless: a game won by tapping the pairs read
// from STATE lines (the driver answers through --script -), and a game lost on time.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FlowDriver.h"

using e2e::FlowDriver;
using e2e::hasWindow;
using nlohmann::json;

namespace {

bool dealtFaceDown(const json& s) { return e2e::allCardsFaceDown(s); }

std::string status(const json& s) {
  return s.contains("hud") && s["hud"].contains("status") ? s["hud"]["status"].get<std::string>() : "";
}

// Advances in half-second steps until `done` holds (at most 90 s of game time), so the
// scenarios do not depend on how long start-up takes.
json waitFor(FlowDriver& app, const std::function<bool(const json&)>& done) { return app.waitFor(done, 90, 0.5); }

// A fresh installation signs up as a guest, then closes the first-run tutorial that opens
// over the board.
void signUpAndCloseTutorial(FlowDriver& app) {
  ASSERT_TRUE(e2e::signUp(app, "Avatar0", "Tester"));
  ASSERT_TRUE(waitFor(app, [](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n"));
}

}  // namespace

TEST(GameScenarios, WinByTappingThePairsReadFromState) {
  e2e::DataDir data("win");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "11", "--script", "-"});
  signUpAndCloseTutorial(app);
  json state = waitFor(app, dealtFaceDown);  // the first deal and its preview
  ASSERT_TRUE(state.is_object());
  ASSERT_TRUE(app.send("wait 0.45\n"));  // the turn-back flip, which takes no taps
  ASSERT_EQ(state["cards"].size(), 20u);
  ASSERT_TRUE(state["prefs"].contains("isSFXEnabled"));
  const auto byName = e2e::pairsOf(state);
  ASSERT_EQ(byName.size(), 10u);
  for (const auto& [name, cells] : byName) {
    ASSERT_EQ(cells.size(), 2u) << name;
    ASSERT_TRUE(app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n"));
  }
  state = app.dump();
  EXPECT_EQ(status(state), "You Won");
  EXPECT_TRUE(state["cards"].empty());
  EXPECT_GT(state["hud"]["score"].get<double>(), 100);  // ten pairs (+200) beat the seconds spent

  ASSERT_TRUE(app.send("wait 1\n"));
  state = app.dump();
  EXPECT_EQ(status(state), "Starting new Game");
  ASSERT_TRUE(app.send("wait 1\n"));
  state = app.dump();
  EXPECT_EQ(state["hud"]["score"], 100);
  EXPECT_EQ(status(state), "");
  EXPECT_EQ(state["cards"].size(), 20u);
  EXPECT_EQ(app.finish(), 0);
}

TEST(GameScenarios, LoseWhenTimeRunsOut) {
  e2e::DataDir data("lose");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "5", "--script", "-"});
  signUpAndCloseTutorial(app);
  json over = waitFor(app, [](const json& s) { return status(s).rfind("You Lost", 0) == 0; });
  ASSERT_TRUE(over.is_object());
  EXPECT_EQ(status(over), "You Lost Time Taken 45");
  EXPECT_EQ(over["hud"]["score"], 10);  // 100 less two for each of the 45 seconds
  EXPECT_EQ(over["hud"]["timer"], 0);
  EXPECT_TRUE(over["cards"].empty());
  ASSERT_TRUE(app.send("wait 1\n"));
  EXPECT_EQ(status(app.dump()), "Starting new Game");
  EXPECT_EQ(app.finish(), 0);
}
