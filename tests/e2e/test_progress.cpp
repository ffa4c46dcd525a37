// Whole-app scenarios of the player's progress on the real binary, headless: XP and level from a
// won game, the board sizes and their own high scores, the settings switches across runs, the
// rate-us achievement, the leaderboard window listing two installations that play against
// one real memory-backend on loopback, and a board of 61 players walked with keys and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "FlowDriver.h"
#include "tests/server/support/ServerProcess.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

// The data directory carries an installation's identity: tests that build these arguments twice
// from one `dir` restart the same player, while two directories make two players. Passing a
// server's URL as `backend` lets separate installations meet on one board, which the embedded
// default, kept per directory, does not.
std::vector<std::string> args(const DataDir& dir, const std::string& backend = "embedded") {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "7", "--network", "lan",
          "--backend", backend, "--script", "-"};
}

// Looks once, at the moment of the call, so an ad that comes up later is not caught; code that
// waits for a board calls it in each round. The `is_object` test comes first because a failed dump
// is null and has no "ads" to read.
void closeAdIfShowing(FlowDriver& app) {
  json s = app.dump();
  if (s.is_object() && s["ads"]["showing"] == true) app.send("tap AdCloseButton\nwait 0.3\n");
}

// Windows count too: a board lying face down under the tutorial or the settings is dealt but takes
// no taps, so it gives false here.
bool dealtFaceDown(const json& s) { return e2e::allCardsFaceDown(s) && s["windows"].empty(); }


// Signs a new installation up and closes the tutorial.
void signUp(FlowDriver& app, const std::string& name) {
  // Google Test's ASSERT macros need a void function, and on failure they leave this helper rather
  // than the test that called it.
  ASSERT_TRUE(e2e::signUp(app, "Avatar3", name));
  // The tutorial opens by itself some time after the sign-up, so its window is awaited before the
  // close button is tapped; the pauses around the tap let it open and go.
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n"));
}

// Waits for a dealt board and clears it by tapping the pairs read from STATE. Returns the
// STATE right after the last pair, or null.
json winBoard(FlowDriver& app, std::size_t cards) {
  // An interstitial (after a restart or a game over) covers the board and holds its clock.
  json s;
  // At most 360 rounds of 0.25 s, about 90 s of waiting. That is longer than one whole game, so if
  // the board in play has another size the loop can see it out and catch the next deal.
  for (int i = 0; i < 360; ++i) {
    closeAdIfShowing(app);
    s = app.dump();
    // The loop stops on two very different states, a lost app and the wanted board; the check
    // after it tells them apart and also catches the rounds running out.
    if (!s.is_object() || (dealtFaceDown(s) && s["cards"].size() == cards)) break;
    app.send("wait 0.25\n");
  }
  if (!s.is_object() || !dealtFaceDown(s) || s["cards"].size() != cards) {
    // This function returns a value, so ASSERT cannot be used. The failure is recorded by hand and
    // the null result makes the caller's own `is_object` assertion stop the test.
    ADD_FAILURE() << "no board of " << cards << " cards: " << s.dump().substr(0, 300);
    return json();
  }
  // The pairs are read once, before the first tap, so the loop relies on cell numbers staying the
  // same as matched cards leave the board.
  const auto byName = e2e::pairsOf(s);
  app.send("wait 0.5\n");  // the turn-back flip may still be running: a card takes no tap until it ends
  // Both cards of a pair go out together and 0.45 s follows for the match to settle before the
  // next pair; ten pairs therefore take about 4.5 s, well inside the Normal board's 45 s.
  for (const auto& [name, cells] : byName)
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  return app.dump();
}

// Level for `xp` by the game's rule (each level costs 50 + 25 * level).
int levelFor(int xp) {
  // Takes the rising costs 50, 75, 100... off `xp` until the rest cannot pay for the next one. For
  // 130: 130 - 50 = 80 is level 1, 80 - 75 = 5 is level 2, and 5 is short of 100, so the answer is
  // 2. Exactly 50 gives level 1, and 49 gives 0.
  int level = 0;
  for (int cost = 50; xp >= cost; cost += 25) {
    xp -= cost;
    ++level;
  }
  return level;
}

// The leaderboard window must already be open, as the tap is on one of its tabs. Waiting for
// `loading` to fall keeps the caller from reading rows before the answer is in; if that never
// happens the result is not an object.
json openLeaderboardTab(FlowDriver& app, const std::string& tab) {
  app.send("tap " + tab + "\n");
  return app.waitFor([](const json& s) { return s["leaderboard"]["loading"] == false; }, 10, 0.1);
}

// Gives the only account in the embedded backend's file `own` on the Normal board and adds
// `others` players ahead of and behind it (values 1000 - 10 * i), as if they had played.
void seedNormalBoard(const DataDir& dir, int own, int others) {
  // Writes straight into the database file, so call it between two runs of the app, after a first
  // run has created the file and its account.
  const std::string path = (dir.path() / "backend.sqlite").string();
  sqlite3* db = nullptr;
  // Opened without SQLITE_OPEN_CREATE, so a missing file fails here instead of becoming a new,
  // empty database without the tables.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // The first INSERT has no WHERE and would give `own` to every account, so it must come before
  // the seeded accounts are added. Each statistic takes `seq + 1` and the clock is then moved on
  // by one, which gives every written row its own, rising `change_seq`.
  std::string sql =
      "BEGIN;"
      "INSERT OR REPLACE INTO statistics (account, name, value, version, change_seq) "
      "SELECT id, 'HighScore', " + std::to_string(own) + ", 1, (SELECT seq + 1 FROM stat_clock) FROM accounts;"
      "UPDATE stat_clock SET seq = seq + 1;";
  // Values fall by ten: i = 1 gives 990, i = 49 gives 510, i = 50 gives 500 and i = 60 gives 400.
  // An `own` that is no multiple of ten, such as 505, can tie with none of them, so its place is
  // certain.
  for (int i = 1; i <= others; ++i) {
    const std::string n = std::to_string(i);
    sql += "INSERT INTO accounts (account_id, custom_hash, display_name, created_ms, last_login_ms) VALUES "
           "('seeded" + n + "', 'seeded" + n + "', 'Seeded" + n + "', 1, 1);"
           "INSERT INTO statistics (account, name, value, version, change_seq) SELECT id, 'HighScore', " +
           std::to_string(1000 - 10 * i) + ", 1, (SELECT seq + 1 FROM stat_clock) FROM accounts WHERE account_id = 'seeded" +
           n + "';UPDATE stat_clock SET seq = seq + 1;";
  }
  sql += "COMMIT;";
  char* error = nullptr;
  // An EXPECT rather than an ASSERT, so that the message is freed and the database closed after a
  // failure as well. `sqlite3_exec` stops at the first failing statement, COMMIT is then not
  // reached, and closing drops the whole transaction. On success `error` stays null, which
  // `sqlite3_free` accepts.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Two screen rects [x, y, w, h] share some area.
bool overlaps(const json& a, const json& b) {
  // Strict comparisons on both axes, so rects that only touch do not count: [0, 0, 10, 10] and
  // [10, 0, 5, 5] fail at 10 < 10 and give false.
  auto at = [](const json& r, int i) { return r[static_cast<std::size_t>(i)].get<double>(); };
  return at(a, 0) < at(b, 0) + at(b, 2) && at(b, 0) < at(a, 0) + at(a, 2) && at(a, 1) < at(b, 1) + at(b, 3) &&
         at(b, 1) < at(a, 1) + at(a, 3);
}

// `shown` holds the places now in view, whereas `rows` holds all that is loaded; a loaded row that
// is scrolled away gives false.
bool shows(const json& s, int position) {
  for (const auto& p : s["leaderboard"]["shown"])
    if (p == position) return true;
  return false;
}

}  // namespace

// A fresh data directory starts at no XP and no best score, so after one game XP, best and the
// achievement's steps can each be compared with the score exactly instead of by difference.
TEST(Progress, AWonGameRaisesXPByItsScoreAndTheHeadsUpDisplayShowsLevelCoinsAndBest) {
  DataDir dir("xp");
  FlowDriver app(args(dir));
  signUp(app, "Wendy");
  json before = app.dump();
  ASSERT_TRUE(before.is_object());
  EXPECT_EQ(before["hud"]["level"], 0);
  EXPECT_EQ(before["hud"]["best"], 0);
  EXPECT_EQ(before["hud"]["coins"], before["coins"]);

  json won = winBoard(app, 20);
  ASSERT_TRUE(won.is_object());
  EXPECT_EQ(won["hud"]["status"], "You Won");
  const int score = won["hud"]["score"].get<int>();
  // A new board already starts with 100 points, so only a score above that shows that the matched
  // pairs earned something.
  ASSERT_GT(score, 100);
  EXPECT_EQ(won["xp"], score);
  EXPECT_EQ(won["hud"]["level"], levelFor(score));
  EXPECT_EQ(won["hud"]["best"], score);
  // The id is checked first because the next line reads the same fixed index; a reordered list
  // then shows as a wrong id and not as a puzzling number of steps.
  EXPECT_EQ(won["achievements"][4]["id"], "score2000xp");
  EXPECT_EQ(won["achievements"][4]["steps"], score);
  EXPECT_EQ(won["hud"]["coins"], won["coins"]);

  // The level-up toast comes a moment after the game-over sound, and the achievements this quick
  // flawless first win unlocks (verified by the embedded service) each get one, their coins with
  // the coin sound.
  std::vector<std::string> toasts;
  // Kept outside the loop because the coins, sounds and achievements below are checked in the
  // state that showed the fourth toast.
  json last;
  // Samples every 0.1 s, for about 12 s at most, and stops at four toasts: the level and three
  // achievements. One toast is seen in many samples, so a text is added only when it differs from
  // the last one recorded.
  for (int i = 0; i < 120 && toasts.size() < 4; ++i) {
    last = app.dump();
    ASSERT_TRUE(last.is_object());
    const std::string text = last["toast"]["text"];
    if (last["toast"]["showing"] == true && (toasts.empty() || toasts.back() != text)) toasts.push_back(text);
    // Each keeps off the controls: none of them lies under its text.
    for (const auto& t : last["layout"]["labels"]) {
      // The toast's label is judged only while the toast is showing; at other times its rect means
      // nothing for the controls.
      if (t["name"] != "Toast/ToastText" || last["toast"]["showing"] != true) continue;
      for (const auto& c : last["layout"]["controls"]) {
        EXPECT_FALSE(overlaps(t["rect"], c["rect"])) << text << " over " << c["name"];
      }
    }
    app.send("wait 0.1\n");
  }
  for (const std::string& expected : {"Level " + std::to_string(levelFor(score)) + "!", std::string("First Win unlocked: +50 coins"),
                                     std::string("Flawless unlocked: +100 coins"),
                                     std::string("Time to Spare unlocked: +100 coins")})
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), expected), toasts.end()) << expected << " in " << json(toasts).dump();
  // The sum of the three rewards announced above, 50 + 100 + 100. The level-up itself adds no
  // coins.
  EXPECT_EQ(last["coins"], before["coins"].get<int>() + 250);
  EXPECT_EQ(last["hud"]["coins"], last["coins"]);
  int jingles = 0;
  // The comparison counts as 1 or 0, so this tallies the coin sounds; one is expected for each of
  // the three rewards.
  for (const auto& e : last["audio"]["effects"]) jingles += e == "CoinJingle";
  EXPECT_GE(jingles, 3) << last["audio"].dump();
  // Looked up by id so that these checks do not depend on the list's order. An id that is missing
  // yields null, which equals neither true nor a number, so the expectation fails.
  std::map<std::string, json> byId;
  for (const auto& a : last["achievements"]) byId[a["id"]] = a;
  for (const char* id : {"firstWin", "perfectWin", "closeWin"}) EXPECT_EQ(byId[id]["completed"], true) << id;
  EXPECT_EQ(byId["hardWins10"]["completed"], false);
  EXPECT_EQ(byId["pairs100"]["steps"], 10) << "the ten pairs of this board";
  EXPECT_EQ(app.log().find("New best "), std::string::npos) << "a first game on a board has no earlier best to beat";
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, TheStatisticsWindowShowsTheServersFiguresOnlineAndTheDevicesOffline) {
  DataDir dir("stats");
  FlowDriver app(args(dir));
  signUp(app, "Stella");
  json won = winBoard(app, 20);
  ASSERT_TRUE(won.is_object());
  ASSERT_EQ(won["hud"]["status"], "You Won");
  const int score = won["hud"]["score"].get<int>();
  // After a win the summary and perhaps an ad cover the board. Three seconds let them come, and
  // the ad is closed, so that the tap on the settings button is not taken by a layer above it.
  app.send("wait 3\n");
  closeAdIfShowing(app);

  // The statistics button lies in the settings window, hence the two taps. The wait is for the
  // source as well as the window, since the window can be open before the server's figures have
  // arrived.
  auto open = [&](const std::string& source) {
    app.send("tap SettingsButton\nwait 0.4\ntap StatisticsButton\nwait 0.4\n");
    return app.waitFor([&](const json& s) { return hasWindow(s, "StatisticsWindow") && s["statistics"]["source"] == source; },
                       5, 0.1);
  };
  json online = open("server");
  ASSERT_TRUE(online.is_object()) << "the server's figures never came";
  // A reference into `online`, used again after the app has gone offline; `online` must therefore
  // stay unchanged until the last comparison.
  const json& f = online["statistics"]["figures"];
  EXPECT_EQ(f["all"]["played"], 1);
  EXPECT_EQ(f["all"]["won"], 1);
  EXPECT_EQ(f["Normal"]["bestScore"], score);
  EXPECT_EQ(f["Normal"]["currentStreak"], 1);
  EXPECT_EQ(f["Normal"]["accuracy"], 1.0) << "every pair turned was a match";
  EXPECT_EQ(f["Easy"]["played"], 0);
  app.send("tap StatisticsCloseButton\nwait 0.4\nnetwork offline\n");
  closeAdIfShowing(app);

  json offline = open("device");
  ASSERT_TRUE(offline.is_object());
  EXPECT_EQ(offline["statistics"]["figures"]["all"], f["all"]) << "the device's record counts the same game";
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, AHardGameDealsThirtyCardsAndItsScoreReachesTheHardBoardOnly) {
  DataDir dir("hard");
  FlowDriver app(args(dir));
  signUp(app, "Harriet");
  app.send("tap SettingsButton\nwait 0.4\ntap DifficultyHard\n");
  // The new size is stored at once but applies from the next deal, so the test has to restart the
  // game before it can play thirty cards.
  json chosen = app.dump();
  EXPECT_EQ(chosen["prefs"]["difficulty"], "Hard");
  EXPECT_EQ(chosen["cards"].size(), 20u) << "the game in play keeps its board";
  app.send("tap SettingsCloseButton\nwait 0.4\ntap RestartButton\nwait 0.6\ntap DialogYesButton\nwait 0.3\n");
  closeAdIfShowing(app);

  json won = winBoard(app, 30);
  ASSERT_TRUE(won.is_object());
  EXPECT_EQ(won["hud"]["status"], "You Won") ;
  const int score = won["hud"]["score"].get<int>();
  app.send("wait 2.5\n");
  closeAdIfShowing(app);
  json next = app.waitFor(dealtFaceDown, 10, 0.25);
  ASSERT_TRUE(next.is_object());
  EXPECT_EQ(next["cards"].size(), 30u);
  // The clock may already be running when this is read, so the check is for more than the Normal
  // board's 45 s and not for an exact figure.
  EXPECT_GT(next["hud"]["timer"].get<int>(), 45) << "the hard board has a minute";

  app.send("tap LeaderboardButton\nwait 0.4\n");
  json board = openLeaderboardTab(app, "TopTab");
  ASSERT_EQ(board["leaderboard"]["rows"].size(), 1u);
  // The whole row is compared as one object, so a wrong place, name, value or own-row mark, or an
  // unexpected extra key, fails alike.
  EXPECT_EQ(board["leaderboard"]["rows"][0], (json{{"position", 1}, {"name", "Harriet"}, {"value", score}, {"me", true}}));
  // The window lists the board of the chosen difficulty. Going back to Normal without playing must
  // show an empty list, which proves that the hard score was not written there too.
  app.send("tap LeaderboardCloseButton\nwait 0.4\ntap SettingsButton\nwait 0.4\ntap DifficultyNormal\n"
           "tap SettingsCloseButton\nwait 0.4\ntap LeaderboardButton\nwait 0.4\n");
  board = openLeaderboardTab(app, "TopTab");
  EXPECT_TRUE(board["leaderboard"]["rows"].empty()) << "no normal game was played";
  EXPECT_EQ(board["leaderboard"]["message"], "No scores on this board yet.");
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, TheSettingsSwitchesAndBoardSizeSurviveARestartOfTheApp) {
  DataDir dir("settings");
  {
    // The inner braces end the first run before the second one opens the same data directory.
    FlowDriver app(args(dir));
    signUp(app, "Victor");
    app.send("tap SettingsButton\nwait 0.4\ntap VibrationToggle\ntap MusicToggle\ntap DifficultyEasy\n");
    json s = app.dump();
    EXPECT_EQ(s["prefs"]["vibrationEnabled"], false);
    EXPECT_EQ(s["prefs"]["isMusicEnabled"], false);
    EXPECT_EQ(s["prefs"]["difficulty"], "Easy");
    EXPECT_NE(app.log().find("Difficulty for the next deal Easy"), std::string::npos);
    EXPECT_EQ(app.finish(), 0);
  }
  FlowDriver app(args(dir));
  // No sign-up this time: the second run finds the stored player, and a deal with no window open
  // shows that neither the sign-up nor the tutorial came again.
  json game = app.waitFor(dealtFaceDown, 30, 0.25);
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["prefs"]["vibrationEnabled"], false);
  EXPECT_EQ(game["prefs"]["isMusicEnabled"], false);
  EXPECT_EQ(game["cards"].size(), 12u) << "the stored easy board is dealt from the first game";
  app.send("tap SettingsButton\nwait 0.4\n");
  // Read after the settings window has opened, so that only the switch's own tap can raise the
  // count.
  const int felt = app.dump()["haptics"]["count"];
  app.send("tap VibrationToggle\n");
  json on = app.dump();
  EXPECT_EQ(on["prefs"]["vibrationEnabled"], true);
  EXPECT_EQ(on["haptics"]["count"], felt + 1) << "switching on is felt once";
  EXPECT_EQ(on["haptics"]["last"], "Selection");
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, ANewNameAndAvatarPassTheNameCheckAndReachTheBackend) {
  DataDir dir("profile");
  FlowDriver app(args(dir));
  signUp(app, "Oscar");
  // Outlasts the 45 s clock, so the game is lost without a tap. Without that score the leaderboard
  // read at the end would have no row to carry the new name.
  app.send("wait 46\n");  // one game over puts a score on the board
  closeAdIfShowing(app);
  // "Al B" is four characters long with its space but has only three letters, so it tests that the
  // space does not count.
  app.send("tap SettingsButton\nwait 0.4\ntap SettingsAvatar5\ntype Al B\ntap SaveProfileButton\nwait 0.6\n");
  json refused = app.dump();
  EXPECT_EQ(refused["dialog"]["body"], "Player name should contain \n atleast 4 letters");
  EXPECT_EQ(refused["hud"]["name"], "Oscar");
  // The avatar is not tapped again, so index 5 after this save shows that the choice outlived the
  // refused one. Of "Alberto Smith" only the first word is kept.
  app.send("tap DialogOKButton\nwait 0.6\ntype Alberto Smith\ntap SaveProfileButton\nwait 0.5\n");
  json saved = app.dump();
  EXPECT_EQ(saved["hud"]["name"], "Alberto");
  EXPECT_EQ(saved["prefs"]["playerName"], "Alberto");
  EXPECT_EQ(saved["prefs"]["avatarIndex"], 5);
  EXPECT_FALSE(hasWindow(saved, "SettingsWindow"));
  app.send("tap LeaderboardButton\nwait 0.4\n");
  json board = openLeaderboardTab(app, "TopTab");
  ASSERT_EQ(board["leaderboard"]["rows"].size(), 1u);
  EXPECT_EQ(board["leaderboard"]["rows"][0]["name"], "Alberto") << "the backend's display name changed";
  EXPECT_NE(app.log().find("UpdateUserTitleDisplayNameCallBackSuccess : Alberto"), std::string::npos);
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, TheAchievementsWindowShowsRateUsCompletedAfterRating) {
  DataDir dir("rated");
  // Each run is a login of the same installation; only the first signs up. Both quit as soon as a
  // board is dealt, before any game is over.
  for (int run = 0; run < 2; ++run) {  // logins 1 and 2
    FlowDriver app(args(dir));
    if (run == 0) signUp(app, "Rita");
    ASSERT_TRUE(app.waitFor(dealtFaceDown, 30, 0.25).is_object());
    ASSERT_EQ(app.finish(), 0);
  }
  FlowDriver app(args(dir));  // login 3: the rate-us window after the first game over
  // Nobody taps a card: 70 s leaves room for the 45 s clock to run out and the window to follow.
  json rate = app.waitFor([](const json& s) { return hasWindow(s, "RateUsWindow"); }, 70, 0.25);
  ASSERT_TRUE(rate.is_object());
  closeAdIfShowing(app);
  app.send("tap RateNowButton\nwait 0.4\ntap AchievementsButton\nwait 0.4\n");
  json after = app.waitFor([](const json& s) { return hasWindow(s, "AchievementsWindow"); }, 3, 0.1);
  ASSERT_TRUE(after.is_object());
  // Stays null if the list has no such entry, and null never equals the expected object, so a
  // missing achievement fails the comparison.
  json rateus;
  for (const auto& a : after["achievements"])
    if (a["id"] == "rateus") rateus = a;
  EXPECT_EQ(rateus, (json{{"id", "rateus"}, {"title", "Rate the Game"}, {"steps", 1}, {"target", 1}, {"reward", 100},
                          {"completed", true}}));
  app.send("key back\nwait 0.4\n");
  EXPECT_TRUE(app.dump()["windows"].empty());
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, TheLeaderboardListsTwoInstallationsInOrderWithTheOwnRowMarkedOnEveryTab) {
  DataDir serverDir("lb-server");
  // The admin commands and the server share this one file. The currency and statistics are set up
  // in it before the server starts.
  const std::string db = "sqlite:" + (serverDir.path() / "backend.sqlite").string();
  ASSERT_TRUE(testsupport::runAdmin(db, {"set-currency", "CN", "1000"}));
  // "max" keeps a player's best value and "sum" adds the values up, so the high-score boards rank
  // single games.
  for (const char* stat : {"HighScore", "HighScoreEasy", "HighScoreHard"})
    ASSERT_TRUE(testsupport::runAdmin(db, {"set-statistic", stat, "max"}));
  ASSERT_TRUE(testsupport::runAdmin(db, {"set-statistic", "Score", "sum"}));
  testsupport::ServerProcess server(db);
  ASSERT_TRUE(server.started());

  DataDir lower("lb-lower"), higher("lb-higher");
  {
    // Hugo's app has quit before Lena's starts, so his row can reach her only through the server.
    FlowDriver app(args(higher, server.url()));  // wins its game
    signUp(app, "Hugo");
    ASSERT_TRUE(winBoard(app, 20).is_object());
    app.send("wait 1\n");
    ASSERT_EQ(app.finish(), 0);
  }
  FlowDriver app(args(lower, server.url()));  // loses on time: 10 points
  signUp(app, "Lena");
  ASSERT_TRUE(app.waitFor([](const json& s) { return s["hud"]["status"] == "You Lost Time Taken 45"; }, 60, 0.5)
                  .is_object());
  app.send("wait 1\n");
  closeAdIfShowing(app);
  app.send("tap LeaderboardButton\nwait 0.4\n");

  // The own row gets a "*", so a single comparison checks the names, their order, their number and
  // which one is marked.
  auto names = [](const json& s) {
    std::vector<std::string> out;
    for (const auto& r : s["leaderboard"]["rows"]) out.push_back(r["name"].get<std::string>() + (r["me"] == true ? "*" : ""));
    return out;
  };
  // With two players in all, the top of the board and the places around Lena are the same two
  // rows.
  for (const char* tab : {"TopTab", "AroundTab"}) {
    json s = openLeaderboardTab(app, tab);
    ASSERT_TRUE(s.is_object()) << tab;
    EXPECT_EQ(names(s), (std::vector<std::string>{"Hugo", "Lena*"})) << tab;
    EXPECT_EQ(s["leaderboard"]["rows"][1]["value"], 10) << tab;
    EXPECT_EQ(s["leaderboard"]["rows"][1]["position"], 2) << tab;
  }
  json friends = openLeaderboardTab(app, "FriendsTab");
  EXPECT_EQ(names(friends), (std::vector<std::string>{"Lena*"})) << "no friends yet";

  // A tap on Hugo's row makes him a friend; the friends tab then lists both.
  openLeaderboardTab(app, "TopTab");
  app.send("tap LeaderboardRow1\nwait 0.6\n");
  json dialog = app.dump();
  EXPECT_EQ(dialog["dialog"]["body"], "Add Hugo to your friends?");
  app.send("tap DialogYesButton\nwait 0.6\n");
  friends = openLeaderboardTab(app, "FriendsTab");
  EXPECT_EQ(names(friends), (std::vector<std::string>{"Hugo", "Lena*"}));
  EXPECT_EQ(friends["leaderboard"]["tab"], "friends");
  for (const auto& a : friends["achievements"])
    if (a["id"] == "add1friend") {
      EXPECT_EQ(a["completed"], true);
    }
  // Its reward is announced once the friend's own toast has gone.
  json announced = app.waitFor(
      [](const json& s) { return s["toast"]["showing"] == true && s["toast"]["text"] == "First Friend unlocked: +50 coins"; },
      8, 0.1);
  ASSERT_TRUE(announced.is_object()) << "no toast for the first friend";
  EXPECT_TRUE(e2e::contains(announced["audio"]["effects"], "CoinJingle")) << announced["audio"].dump();

  // Offline the window says so instead of listing.
  app.send("network offline\n");
  // Rows were listed just before, so this also checks that the old ones are cleared rather than
  // left standing beside the message.
  json offline = openLeaderboardTab(app, "TopTab");
  EXPECT_TRUE(offline["leaderboard"]["rows"].empty());
  EXPECT_EQ(offline["leaderboard"]["message"], "You are offline.\nConnect to see the leaderboard.");
  EXPECT_EQ(app.finish(), 0);
}

TEST(Progress, AroundMeOpensOnThePlayersRowAndKeysAndTheWheelWalkSixtyOnePlaces) {
  DataDir dir("lb-sixty");
  {
    // This run exists to create Mira's account in the embedded backend's file; it has to end
    // before the file is edited.
    FlowDriver app(args(dir));
    signUp(app, "Mira");
    app.send("wait 0.5\n");
    ASSERT_EQ(app.finish(), 0);
  }
  // 49 players ahead of Mira's 505 and 11 behind: she is 50th of 61.
  seedNormalBoard(dir, 505, 60);
  FlowDriver app(args(dir));
  ASSERT_TRUE(app.waitFor([](const json& s) { return s["cards"].size() == 20u && s["windows"].empty(); }, 20, 0.25)
                  .is_object());
  closeAdIfShowing(app);
  app.send("tap LeaderboardButton\nwait 0.4\n");

  json around = openLeaderboardTab(app, "AroundTab");
  ASSERT_TRUE(around.is_object());
  const auto& rows = around["leaderboard"]["rows"];
  ASSERT_FALSE(rows.empty());
  // Ten places on either side of the player's own: 50 - 10 = 40 and 50 + 10 = 60, so place 61 is
  // not loaded.
  EXPECT_EQ(rows.front()["position"], 40);
  EXPECT_EQ(rows.back()["position"], 60);
  EXPECT_TRUE(shows(around, 50)) << "opens on the player's own row: " << around["leaderboard"]["shown"];
  EXPECT_FALSE(shows(around, 40)) << "not at the top of the list";
  for (const auto& r : rows) EXPECT_EQ(r["me"], r["position"] == 50) << r;

  // Keys: End goes to the last row loaded, the list asks for the next page, End again...
  auto focusRow = [](const json& d) { return d["leaderboard"]["focusRow"].get<int>(); };
  json top = openLeaderboardTab(app, "TopTab");
  ASSERT_EQ(top["leaderboard"]["rows"].size(), 20u);
  json s;
  // If later pages bring 20 rows like the first, End lands on 20, 40, 60 and then 61, so four
  // rounds do and two are spare. Waiting for the load in each round matters, since End reaches
  // only rows already loaded.
  for (int i = 0; i < 6; ++i) {
    app.send("key end\nwait 0.1\n");
    s = app.waitFor([](const json& d) { return d["leaderboard"]["loading"] == false; }, 10, 0.1);
    if (s.is_object() && focusRow(s) == 61) break;
  }
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["leaderboard"]["rows"].size(), 61u);
  EXPECT_EQ(focusRow(s), 61);
  EXPECT_TRUE(shows(s, 60) && shows(s, 61)) << s["leaderboard"]["shown"];
  app.send("key up\n");
  EXPECT_EQ(focusRow(app.dump()), 60) << "the focus steps to the row above";
  app.send("key right\n");
  s = app.dump();
  EXPECT_EQ(s["focus"], "WatchButton60") << "across the row to its other button";
  EXPECT_EQ(focusRow(s), 60);
  app.send("key pageup\n");
  s = app.dump();
  // The number of rows in view is measured because it depends on the window's size. With 8 in view
  // the bound is 60 - 8 + 2 = 54, so the focus must be on 53 or above: a move of at least one row
  // less than a page. More than two rows are required so that a single step up cannot pass.
  const int page = static_cast<int>(s["leaderboard"]["shown"].size());
  ASSERT_GT(page, 2);
  EXPECT_LT(focusRow(s), 60 - page + 2) << "a page up";
  EXPECT_TRUE(shows(s, focusRow(s)));
  EXPECT_EQ(s["focus"], "WatchButton" + std::to_string(focusRow(s))) << "the same button of the row";
  app.send("key home\n");
  s = app.dump();
  EXPECT_EQ(focusRow(s), 1);
  EXPECT_TRUE(shows(s, 1));
  app.send("key up\n");
  s = app.dump();
  // 0 stands for no row having the focus.
  EXPECT_EQ(focusRow(s), 0) << "past the first row the arrows leave the list for " << s["focus"];

  // The wheel, on a fresh opening of the top tab: pages load as it nears the end, and the focus
  // on a row follows into the rows that come into view.
  top = openLeaderboardTab(app, "TopTab");
  ASSERT_EQ(top["leaderboard"]["rows"].size(), 20u);
  app.send("key home\n");
  EXPECT_EQ(focusRow(app.dump()), 1) << "Home reaches the list with the focus elsewhere";
  // Each round waits for loading to end, or the wheel would turn against the end of the rows
  // loaded so far. The loop leaves early once place 60 is in view.
  for (int i = 0; i < 40; ++i) {
    app.send("wheel LeaderboardList 3\nwait 0.1\n");
    s = app.waitFor([](const json& d) { return d["leaderboard"]["loading"] == false; }, 10, 0.1);
    if (!s.is_object() || shows(s, 60)) break;
  }
  ASSERT_TRUE(s.is_object());
  EXPECT_TRUE(shows(s, 60)) << s["leaderboard"]["shown"];
  // The focus must be on a visible row; otherwise the next arrow key would act on a row the player
  // cannot see.
  EXPECT_TRUE(shows(s, focusRow(s))) << focusRow(s) << " is not among " << s["leaderboard"]["shown"];
  // A negative count scrolls up. It is deliberately large: the list has to stop at its first row,
  // with the focus brought along.
  app.send("wheel LeaderboardList -100\n");
  s = app.dump();
  EXPECT_TRUE(shows(s, 1)) << "and back to the top";
  EXPECT_TRUE(shows(s, focusRow(s))) << focusRow(s);
  EXPECT_EQ(app.finish(), 0);
}
