// Settings on disk, on the real app headless. A kill at any moment loses at most the last
// second: the app is killed with SIGKILL at seeded random moments (during sign-up, a game, a
// burst of switch changes) and after each kill the store is whole and readable, and the next
// start shows every preference a STATE line showed more than a second before the kill (the one
// test that uses real time; a handful of kills keeps it to a few seconds). And an unreadable
// store is set aside and a fresh one made.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FlowDriver.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKills = 5;

struct Seen {
  json value;
  Clock::time_point at;
};

// The store as the next start would find it: opened read-write so that a transaction cut off
// by the kill is rolled back first. Fails the test when the file is not whole or has no table.
void expectWholeStore(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  for (const char* sql : {"PRAGMA integrity_check", "SELECT count(*) FROM settings"}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      if (sql[0] == 'P') {
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
      }
    } else {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

void remember(std::map<std::string, Seen>& seen, const json& state) {
  if (!state.is_object()) return;
  const auto now = Clock::now();
  for (const auto& [key, value] : state["prefs"].items()) {
    auto it = seen.find(key);
    if (it == seen.end() || it->second.value != value) seen[key] = {value, now};
  }
}

}  // namespace

TEST(SettingsOnDisk, AKillAtAnyMomentLosesAtMostTheLastSecond) {
  DataDir dir("kill");
  const std::string store = (dir.path() / "settings.db").string();
  std::mt19937 random(20261223);
  std::map<std::string, Seen> seen;  // each preference as last shown, and since when
  Clock::time_point killedAt{};
  for (int run = 0; run <= kKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    FlowDriver app({"--headless", "--data-dir", dir.path().string(), "--seed", "4", "--script", "-"});
    json s = app.dump();  // what the start found, before it changes anything
    ASSERT_TRUE(s.is_object());
    for (const auto& [key, last] : seen)
      if (killedAt - last.at >= std::chrono::seconds(1)) {
        EXPECT_EQ(s["prefs"][key], last.value) << key;
      }
    if (run == kKills) break;

    // Signed up (again, when a kill came before the sign-up was a second old) and in the game.
    s = app.waitFor([](const json& st) {
      return hasWindow(st, "GuestLoginWindow") || st["screens"] == json::array({"GamePlayScreen"});
    });
    ASSERT_TRUE(s.is_object());
    if (hasWindow(s, "GuestLoginWindow")) {
      ASSERT_TRUE(app.send("wait 1.3\ntap Avatar3\ntype Kim" + std::to_string(run) + "\ntap ConfirmButton\n"));
      s = app.waitFor([](const json& st) { return st["screens"] == json::array({"GamePlayScreen"}); });
    }
    remember(seen, s);
    app.send("wait 2\n");  // the tutorial of a first run
    remember(seen, app.dump());
    app.send("key back\nwait 0.6\ntap PauseButton\nwait 0.4\ntap MusicToggle\n");
    remember(seen, app.dump());

    // Busy when it dies: a burst of switch changes, each saved at the end of its frame, then the
    // frames of a game that runs a second and waits paused. A killed game comes back at the next
    // start where it stood, so one game lasts through every run: paused, it never ends (a game
    // over would change the XP where no STATE line showed it).
    std::string burst;
    for (int i = 0; i < 40; ++i) burst += "tap SFXToggle\nwait 0.05\n";
    app.send(burst + "tap ResumeButton\nwait 1\ntap PauseButton\nwait 29\n");
    // No STATE line shows the effects switch from here on: a kill in the burst (which, saving
    // each frame, can take more than a second) leaves it as far as the burst got.
    seen.erase("isSFXEnabled");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1400)(random)));
    app.killNow();
    killedAt = Clock::now();
    expectWholeStore(store);
  }
  EXPECT_GE(seen.at("launchCount").value.get<int>(), 2) << "later runs found the earlier logins";
}

// A store that cannot be read is kept aside and a fresh one made: the player signs up once
// more, and from then on the game remembers again.
TEST(SettingsOnDisk, AnUnreadableStoreIsSetAsideAndTheNextStartRemembers) {
  DataDir dir("corrupt");
  const auto store = dir.path() / "settings.db";
  const std::string garbage(4096, '\x5a');
  { std::ofstream(store, std::ios::binary) << garbage; }
  const std::vector<std::string> args = {"--headless", "--data-dir", dir.path().string(), "--seed", "4", "--script", "-"};
  {
    FlowDriver app(args);
    ASSERT_TRUE(e2e::signUp(app, "Avatar1", "Fresh"));
    ASSERT_TRUE(app.waitFor([](const json& s) { return s["screens"] == json::array({"GamePlayScreen"}); }).is_object());
    ASSERT_EQ(app.finish(), 0);
    EXPECT_NE(app.log().find("started a fresh store"), std::string::npos);
  }
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("settings.db.corrupt.", 0) == 0) {
      ++aside;
      EXPECT_EQ(e2e::readAll(e.path()), garbage) << "kept as it was";
    }
  EXPECT_EQ(aside, 1);
  FlowDriver app(args);
  json s = app.waitFor([](const json& st) {
    return hasWindow(st, "GuestLoginWindow") || st["screens"] == json::array({"GamePlayScreen"});
  });
  ASSERT_TRUE(s.is_object());
  EXPECT_FALSE(hasWindow(s, "GuestLoginWindow")) << "a returning player";
  EXPECT_EQ(s["prefs"]["playerName"], "Fresh");
  EXPECT_EQ(app.finish(), 0);
}
