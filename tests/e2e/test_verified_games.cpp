// Whole-app scenarios of verified games on the real binary, headless, against a real
// memory-backend process on loopback: a game played through the script lands on the board with
// the score the server's replay gave, the admin replay and the leaderboard's Watch action end
// as the game did (at real speed, and skipped), and a game finished offline (the server out of
// reach behind a proxy) shows its XP and best marked as pending until the server verified it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "ServerGate.h"
#include "tests/server/support/ServerProcess.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

// A server on its own SQLite file, configured as the game's title is.
struct Server {
  DataDir dir{"verified-server"};
  std::string db = "sqlite:" + (dir.path() / "backend.sqlite").string();
  std::unique_ptr<testsupport::ServerProcess> process;

  Server() {
    EXPECT_TRUE(testsupport::runAdmin(db, {"set-currency", "CN", "1000"}));
    for (const char* stat : {"HighScore", "HighScoreEasy", "HighScoreHard"})
      EXPECT_TRUE(testsupport::runAdmin(db, {"set-statistic", stat, "max"}));
    EXPECT_TRUE(testsupport::runAdmin(db, {"set-statistic", "Score", "sum"}));
    process = std::make_unique<testsupport::ServerProcess>(db);
  }
};

std::vector<std::string> args(const DataDir& dir, const std::string& backend) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "11", "--network", "lan",
          "--backend", backend, "--script", "-"};
}

void closeAdIfShowing(FlowDriver& app) {
  json s = app.dump();
  if (s.is_object() && s["ads"]["showing"] == true) app.send("tap AdCloseButton\nwait 0.3\n");
}

void signUp(FlowDriver& app, const std::string& name) {
  ASSERT_TRUE(e2e::signUp(app, "Avatar2", name));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n"));
}

// Clears the dealt Normal board by the pairs read from STATE; the STATE at its end, or null.
json winBoard(FlowDriver& app) {
  json s;
  for (int i = 0; i < 200; ++i) {
    closeAdIfShowing(app);
    s = app.dump();
    if (!s.is_object() || (e2e::allCardsFaceDown(s) && s["windows"].empty() && s["cards"].size() == 20)) break;
    app.send("wait 0.25\n");
  }
  if (!s.is_object() || !e2e::allCardsFaceDown(s)) {
    ADD_FAILURE() << "no board dealt: " << s.dump().substr(0, 300);
    return json();
  }
  app.send("wait 0.5\n");
  for (const auto& [name, cells] : e2e::pairsOf(s))
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  return app.waitFor([](const json& st) { return st["game"].is_object() && st["game"]["over"] == true; }, 10);
}

// The end of a game as the player sees it, and the taps that led there.
json endOf(const json& s) {
  return {{"score", s["hud"]["score"]}, {"status", s["hud"]["status"]}, {"wastedFlips", s["hud"]["wastedFlips"]},
          {"won", s["game"]["won"]},    {"seed", s["game"]["seed"]},    {"taps", s["game"]["log"]["t"]},
          {"endMs", s["game"]["log"]["e"]}};
}

// The replayed result the admin tool prints for a game ("replayed: legal {...}").
json adminReplay(const std::string& db, const std::string& gameId) {
  auto run = testsupport::runBackend({"admin", "--db", db, "replay", gameId});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("replayed: legal ", 0) == 0) return json::parse(line.substr(16), nullptr, false);
  ADD_FAILURE() << "no legal replay in: " << run.out;
  return json();
}

bool replayOver(const json& s) { return s["game"].is_object() && s["game"]["replay"] == true && s["game"]["over"] == true; }

}  // namespace

TEST(VerifiedGames, AGameLandsOnTheBoardWithTheServersScoreAndItsReplaysEndAsItDid) {
  Server server;
  ASSERT_TRUE(server.process->started());
  DataDir data("verified-play");
  FlowDriver app(args(data, server.process->url()));
  signUp(app, "Vera");

  const json won = winBoard(app);
  ASSERT_TRUE(won.is_object());
  ASSERT_EQ(won["hud"]["status"], "You Won");
  ASSERT_EQ(won["game"]["practice"], false) << "a signed deal";
  const json played = endOf(won);
  const int score = played["score"].get<int>();

  // The server's replay is what counts, and it agrees with the device.
  json verified = app.waitFor([](const json& s) { return s["verified"]["last"].is_object(); }, 10);
  ASSERT_TRUE(verified.is_object());
  EXPECT_EQ(verified["verified"]["last"]["score"], score);
  EXPECT_EQ(verified["verified"]["last"]["practice"], false);
  const json admin = adminReplay(server.db, won["game"]["gameId"]);
  EXPECT_EQ(admin["score"], score);
  EXPECT_EQ(admin["won"], true);
  EXPECT_EQ(admin["wastedFlips"], played["wastedFlips"]);

  // On the board with that score; its Watch button plays the game again, to the same end.
  app.send("wait 2.5\n");
  closeAdIfShowing(app);
  app.send("tap LeaderboardButton\nwait 0.4\n");
  json board = app.waitFor([](const json& s) { return s["leaderboard"]["loading"] == false; }, 10);
  ASSERT_TRUE(board.is_object());
  ASSERT_EQ(board["leaderboard"]["rows"].size(), 1u);
  EXPECT_EQ(board["leaderboard"]["rows"][0]["value"], score);
  EXPECT_EQ(board["leaderboard"]["rows"][0]["me"], true);
  app.send("tap WatchButton1\n");
  json watching =
      app.waitFor([](const json& s) { return s["game"]["replay"] == true && s["windows"].empty(); }, 10, 0.05);
  ASSERT_TRUE(watching.is_object()) << "the window makes way for the replay";
  EXPECT_EQ(watching["game"]["over"], false) << "played at real speed, not at once";
  EXPECT_EQ(watching["hud"]["status"], "Replay");
  json replayed = app.waitFor(replayOver, 90, 0.1);
  ASSERT_TRUE(replayed.is_object());
  EXPECT_EQ(endOf(replayed), played);

  // Skipped, a replay ends the same at once.
  app.send("wait 2.5\n");
  closeAdIfShowing(app);
  app.send("tap LeaderboardButton\nwait 0.4\n");
  ASSERT_TRUE(app.waitFor([](const json& s) { return s["leaderboard"]["loading"] == false; }, 10).is_object());
  app.send("tap WatchButton1\n");
  ASSERT_TRUE(app.waitFor([](const json& s) { return s["game"]["replay"] == true && s["windows"].empty(); }, 10, 0.05)
                  .is_object());
  app.send("tap ReplaySkipButton\n");
  json skipped = app.dump();
  ASSERT_TRUE(replayOver(skipped)) << skipped["game"].dump();
  EXPECT_EQ(endOf(skipped), played);
  EXPECT_EQ(app.finish(), 0);
}

TEST(VerifiedGames, AGameFinishedOfflineShowsItsXpAndBestAsPendingUntilTheServerVerifiesIt) {
  Server server;
  ASSERT_TRUE(server.process->started());
  e2e::ServerGate gate(server.process->port());
  DataDir data("verified-pending");
  FlowDriver app(args(data, gate.url()));
  signUp(app, "Otto");
  ASSERT_TRUE(app.waitFor([](const json& s) { return s["verified"]["heldDeals"]["Normal"].get<int>() > 0; }, 10)
                  .is_object());
  json before = app.dump();
  EXPECT_EQ(before["hud"]["pendingGames"], 0);
  EXPECT_EQ(before["hud"]["bestPending"], false);

  app.send("network offline\n");
  gate.down(true);
  const json won = winBoard(app);
  ASSERT_TRUE(won.is_object());
  ASSERT_EQ(won["game"]["practice"], false);
  const int score = won["hud"]["score"].get<int>();
  ASSERT_GT(score, 0);
  json pending = app.waitFor([](const json& s) { return s["hud"]["pendingGames"] == 1; }, 5);
  ASSERT_TRUE(pending.is_object());
  EXPECT_EQ(pending["hud"]["pendingXP"], score);
  EXPECT_EQ(pending["hud"]["bestPending"], true);
  EXPECT_EQ(pending["hud"]["best"], score);
  EXPECT_EQ(pending["xp"], score) << "the XP shown counts the pending game";
  EXPECT_TRUE(pending["verified"]["last"].is_null());

  // Back online the outbox delivers it; the server's verdict clears the marks.
  gate.down(false);
  app.send("network lan\n");
  json done = app.waitFor([](const json& s) { return s["verified"]["last"].is_object() && s["hud"]["pendingGames"] == 0; }, 20);
  ASSERT_TRUE(done.is_object());
  EXPECT_EQ(done["verified"]["last"]["score"], score);
  EXPECT_EQ(done["hud"]["pendingXP"], 0);
  EXPECT_EQ(done["hud"]["bestPending"], false);
  EXPECT_EQ(done["hud"]["best"], score);
  EXPECT_EQ(done["xp"], score);
  EXPECT_EQ(app.finish(), 0);
}
