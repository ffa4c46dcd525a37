// Whole-app scenarios of a game's end on the real binary, headless: the summary of a won game in
// the interval before the next deal, shown again for two seconds after the interstitial that
// covered it while the next deal's preview waits, and a lost game's summary after its reveal.
#include <gtest/gtest.h>

#include <string>

#include "FlowDriver.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

// The fixed seed makes each run deal alike, and "--script -" lets the driver send its commands
// while the app runs.
std::vector<std::string> args(const DataDir& dir) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "5", "--window", "360x800", "--script", "-"};
}

// A new installation signed up with its first board dealt face down; that STATE, or null.
json firstBoard(FlowDriver& app) {
  // Each step that fails returns a null json, so the caller's is_object() assertion stops the test
  // there.
  if (!e2e::signUp(app, "Avatar2", "Summer")) return json();
  if (!app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object()) return json();
  app.send("wait 0.3\ntap TutorialCloseButton\n");
  // The face-down check alone could pass with the tutorial still on screen, so the windows must be
  // gone too; it looks every 0.1 s for up to 10 s.
  return app.waitFor([](const json& s) { return e2e::allCardsFaceDown(s) && s["windows"].empty(); }, 10, 0.1);
}

// Returns a reference into the given state, which must outlive it; at() throws when the key is
// absent.
const json& summary(const json& s) { return s.at("summary"); }

}  // namespace

TEST(GameSummary, AWonGameIsSummedUpAndAfterTheAdAgainWhileTheNextPreviewWaits) {
  DataDir dir("summary-won");
  FlowDriver app(args(dir));
  json board = firstBoard(app);
  ASSERT_TRUE(board.is_object());
  EXPECT_EQ(summary(board)["showing"], false);
  app.send("wait 0.5\n");
  // One mistake first, then every pair.
  const auto pairs = e2e::pairsOf(board);
  // The pairs are keyed by card name, so the first cells of two neighbouring entries hold
  // different cards and cannot match.
  auto first = pairs.begin(), second = std::next(first);
  // The full second lets the two cards turn back, since the loop below taps both cells again.
  app.send("tapcell " + std::to_string(first->second[0]) + "\ntapcell " + std::to_string(second->second[0]) +
           "\nwait 1\n");
  for (const auto& [name, cells] : pairs)
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  json over = app.dump();
  ASSERT_EQ(over["hud"]["status"], "You Won");
  // Refers into `over`, so that state must stay unchanged while these checks run.
  const json& sum = summary(over);
  EXPECT_EQ(sum["showing"], true);
  EXPECT_EQ(sum["holds"], false) << "the board is empty: nothing to hold";
  EXPECT_EQ(sum["headline"], "Board cleared!");
  // The expected figures come from the same dump's hud, so the check holds whatever score and time
  // the taps leave.
  EXPECT_EQ(sum["score"], "Score " + std::to_string(over["hud"]["score"].get<int>()));
  EXPECT_EQ(sum["matches"], "Matches 10 of 10");
  EXPECT_EQ(sum["mistakes"], "Mistakes 1");
  EXPECT_EQ(sum["best"], "Best " + std::to_string(over["hud"]["best"].get<int>()));
  EXPECT_EQ(sum["timeLeft"], "Time left " + std::to_string(over["hud"]["timer"].get<int>()) + " s");
  EXPECT_GE(sum["stars"].get<int>(), 2) << "a quick game with one mistake";

  // The interstitial covers the summary; the next deal comes under it.
  json ad = app.waitFor([](const json& s) { return s["ads"]["showing"] == true; }, 3, 0.1);
  ASSERT_TRUE(ad.is_object());
  app.send("wait 3\n");
  json under = app.dump();
  EXPECT_EQ(under["cards"].size(), 20u) << "dealt under the ad";
  app.send("tap AdCloseButton\nwait 0.1\n");
  json again = app.dump();
  EXPECT_EQ(summary(again)["showing"], true) << "shown again once the ad has gone";
  EXPECT_EQ(summary(again)["holds"], true);
  EXPECT_EQ(again["hud"]["covered"], true) << "it covers the new board";
  // Timer at 0.1 s into the second showing, the reference for the clock standing still.
  const double full = again["hud"]["timer"].get<double>();
  // Brings the showing to about 1.8 s, just short of its two seconds.
  app.send("wait 1.7\n");
  json held = app.dump();
  EXPECT_EQ(summary(held)["showing"], true);
  EXPECT_EQ(held["hud"]["timer"].get<double>(), full) << "the preview and the clock wait";
  EXPECT_FALSE(e2e::allCardsFaceDown(held)) << "the preview has not run yet";

  // Now about 2.1 s after the close, so the summary has ended and the preview has run for roughly
  // 0.1 s.
  app.send("wait 0.3\n");
  json gone = app.dump();
  EXPECT_EQ(summary(gone)["showing"], false) << "two seconds after the ad";
  EXPECT_EQ(gone["hud"]["covered"], false);
  // Puts the preview at about 0.9 s of its one second; had it started under the summary, the cards
  // would already be face down.
  app.send("wait 0.8\n");
  EXPECT_FALSE(e2e::allCardsFaceDown(app.dump())) << "the preview runs its whole second after the summary";
  json played = app.waitFor(e2e::allCardsFaceDown, 1, 0.1);
  ASSERT_TRUE(played.is_object());
  EXPECT_EQ(summary(played)["showing"], false);
  EXPECT_EQ(app.finish(), 0);
}

TEST(GameSummary, ALostGameIsSummedUpOnceItsRevealIsOver) {
  DataDir dir("summary-lost");
  FlowDriver app(args(dir));
  ASSERT_TRUE(firstBoard(app).is_object());
  // No card is tapped, so the 45 second countdown runs out within the 50 allowed. The text goes on
  // with the time taken, hence the prefix match, and quarter-second steps catch the loss while the
  // reveal still shows.
  json lost = app.waitFor([](const json& s) { return s["hud"]["status"].get<std::string>().rfind("You Lost", 0) == 0; },
                          50, 0.25);
  ASSERT_TRUE(lost.is_object());
  EXPECT_EQ(summary(lost)["showing"], false) << "the reveal's faces come first";
  // Fails if the reveal holds the summary back for more than 1.5 s.
  json shown = app.waitFor([](const json& s) { return s["summary"]["showing"] == true; }, 1.5, 0.1);
  ASSERT_TRUE(shown.is_object());
  EXPECT_TRUE(shown["cards"].empty()) << "the revealed cards have gone";
  EXPECT_EQ(summary(shown)["headline"], "Out of time");
  EXPECT_EQ(summary(shown)["stars"], 1);
  EXPECT_EQ(summary(shown)["matches"], "Matches 0 of 10");
  EXPECT_EQ(summary(shown)["timeLeft"], "Time left 0 s");
  EXPECT_EQ(app.finish(), 0);
}
