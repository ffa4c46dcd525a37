// Whole-app game scenarios on the real binary, headless: a game won by tapping the pairs read
// from STATE lines (the driver answers through --script -), and a game lost on time.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "cardgame/rules/Replay.h"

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

// Mismatches (the same pair twice: two wasted flips), a pause in mid-game and a win: the move
// log the game recorded, replayed through the rules from the game's seed, ends exactly where the
// game did.
TEST(GameScenarios, TheRecordedMoveLogReplaysToTheSameEndState) {
  e2e::DataDir data("replayed");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "23", "--script", "-"});
  signUpAndCloseTutorial(app);
  json state = waitFor(app, dealtFaceDown);
  ASSERT_TRUE(state.is_object());
  ASSERT_TRUE(app.send("wait 0.45\n"));
  const auto byName = e2e::pairsOf(state);
  ASSERT_GE(byName.size(), 2u);
  const int a = byName.begin()->second[0];
  const int b = std::next(byName.begin())->second[0];
  for (int round = 0; round < 2; ++round)
    ASSERT_TRUE(app.send("tapcell " + std::to_string(a) + "\ntapcell " + std::to_string(b) + "\nwait 0.9\n"));
  ASSERT_TRUE(app.send("tap PauseButton\nwait 1.5\ntap ResumeButton\nwait 0.6\n"));
  EXPECT_FALSE(hasWindow(app.dump(), "PauseWindow"));
  for (const auto& [name, cells] : byName)
    ASSERT_TRUE(app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n"));
  state = app.dump();
  ASSERT_EQ(status(state), "You Won");
  ASSERT_TRUE(state["game"].is_object());
  const json& game = state["game"];
  EXPECT_TRUE(game["over"].get<bool>());
  EXPECT_FALSE(game["practice"].get<bool>()) << "dealt from a deal the backend signed";
  EXPECT_EQ(game["board"], "Normal");
  EXPECT_EQ(state["hud"]["wastedFlips"], 2);
  bool resultShown = false;  // and says it over the empty board
  for (const auto& l : state["layout"]["labels"])
    resultShown |= l["text"].get<std::string>() == "2 wasted flips";
  EXPECT_TRUE(resultShown);

  std::string error;
  const auto log = rules::MoveLog::fromJson(game["log"], &error);
  ASSERT_TRUE(log.has_value()) << error;
  EXPECT_EQ(log->taps.size(), 4u + 20u);
  EXPECT_FALSE(log->holds.empty()) << "the pause is a hold";
  const auto board = rules::ParseBoard(game["board"].get<std::string>());
  ASSERT_TRUE(board.has_value());
  const auto replayed = rules::Replay(std::stoull(game["seed"].get<std::string>()), *board, *log);
  ASSERT_TRUE(replayed.legal) << replayed.fault;
  EXPECT_TRUE(replayed.won);
  EXPECT_EQ(replayed.score, state["hud"]["score"].get<int>());
  EXPECT_EQ(replayed.mismatches, 2);
  EXPECT_EQ(replayed.matches, 10);
  EXPECT_EQ(replayed.wastedFlips, 2);
  EXPECT_EQ((replayed.timeLeftMs + 999) / 1000, state["hud"]["timer"].get<int>()) << "the seconds the countdown had left";
  EXPECT_EQ(app.finish(), 0);
}
