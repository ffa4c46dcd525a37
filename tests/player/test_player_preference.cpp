// Local preferences: first-launch set-up, stored encodings, the coin event and the flushes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "player/PlayerPreference.h"
#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"
#include "tests/support/TestDir.h"

namespace fs = std::filesystem;

// The fixture gives a test its own settings file and a runtime that works on it. store() is the
// live store that PlayerPreference's static calls change, while reopen() loads the file afresh, so
// comparing the two tells a value that was merely set from one that was flushed.
class Preferences : public ::testing::Test {
 protected:
  testsupport::TestDir dir{"prefs"};
  std::unique_ptr<rt::Runtime> runtime;

  void SetUp() override {
    runtime = std::make_unique<rt::Runtime>();
    // Must come before the first PlayerPreference call: those calls take no store argument and
    // would otherwise work on whatever settings the runtime had before.
    runtime->setSettings(std::make_unique<rt::SettingsStore>(file()));
  }
  void TearDown() override {
    runtime.reset();
  }
  std::string file() const { return rt::SettingsStore::defaultPath(dir.string()); }
  rt::SettingsStore& store() { return runtime->settings(); }
  // What another run would read from the file now.
  std::unique_ptr<rt::SettingsStore> reopen() const { return std::make_unique<rt::SettingsStore>(file()); }
};

TEST_F(Preferences, FirstLaunchWritesTheDefaultsAndFlushesThem) {
  PlayerPreference::SetupGamePreferenceOnFirstLaunch();
  // Key "1" is the first-launch marker. The fallback 0 differs from the expected 1, so a missing
  // key fails here.
  EXPECT_EQ(store().getInt("1", 0), 1);
  EXPECT_TRUE(PlayerPreference::vibrationEnabled());
  EXPECT_TRUE(PlayerPreference::isSFXEnabled());
  EXPECT_TRUE(PlayerPreference::isMusicEnabled());
  EXPECT_EQ(PlayerPreference::coins(), 1000);
  EXPECT_EQ(PlayerPreference::avatarIndex(), 0);
  EXPECT_EQ(PlayerPreference::playerName(), "Player");
  EXPECT_EQ(PlayerPreference::playerXP(), 0);
  EXPECT_EQ(PlayerPreference::launchCount(), 0);
  EXPECT_FALSE(PlayerPreference::didRate());
  EXPECT_FALSE(PlayerPreference::didShowTutorial());
  EXPECT_FALSE(PlayerPreference::isLoggedIn());
  EXPECT_EQ(PlayerPreference::loginType(), LoginType::None);
  // The set-up has to save by itself, since the test never calls save(); the reopened store then
  // confirms that the values are in the file.
  EXPECT_FALSE(store().hasPendingChanges());
  auto disk = reopen();
  EXPECT_EQ(disk->getInt("coins"), 1000);
  EXPECT_EQ(disk->getInt("isMusicEnabled"), 1);
}

TEST_F(Preferences, AStoreWithoutTheMarkerIsWipedFirst) {
  store().setString("playerName", "Ann");
  store().setInt("someOtherKey", 5);
  // Saving puts both keys into the file, so the last check shows that the wipe reached the disk
  // and not just memory.
  store().save();
  PlayerPreference::SetupGamePreferenceOnFirstLaunch();
  EXPECT_EQ(PlayerPreference::playerName(), "Player");
  EXPECT_FALSE(store().hasKey("someOtherKey"));
  EXPECT_FALSE(reopen()->hasKey("someOtherKey"));
}

TEST_F(Preferences, AStoreWithTheMarkerIsLeftAlone) {
  // The marker is stored as 0 on purpose: its presence decides, not its value, so the set-up
  // neither wipes the store nor adds defaults such as "coins".
  store().setInt("1", 0);
  store().setString("playerName", "Ann");
  PlayerPreference::SetupGamePreferenceOnFirstLaunch();
  EXPECT_EQ(PlayerPreference::playerName(), "Ann");
  EXPECT_FALSE(PlayerPreference::isMusicEnabled());  // missing switch reads false
  EXPECT_FALSE(store().hasKey("coins"));
}

TEST_F(Preferences, StoredEncodings) {
  // Switches are stored as integers, and a non-zero value is not enough to read as true: 2 reads
  // false, 1 reads true.
  store().setInt("didRate", 2);
  EXPECT_FALSE(PlayerPreference::didRate());
  PlayerPreference::didRate(true);
  EXPECT_EQ(store().getInt("didRate"), 1);
  EXPECT_TRUE(PlayerPreference::didRate());
  PlayerPreference::isLoggedIn(false);
  // The fallback -1 tells a written 0 from an absent key, so false must really be stored.
  EXPECT_EQ(store().getInt("isLoggedIn", -1), 0);

  PlayerPreference::loginType(LoginType::Guest);
  EXPECT_EQ(store().getString("loginType"), "Guest");
  EXPECT_EQ(PlayerPreference::loginType(), LoginType::Guest);
  // Login types are stored by name, and a name the getter does not map falls back to None instead
  // of failing.
  store().setString("loginType", "Facebook");
  EXPECT_EQ(PlayerPreference::loginType(), LoginType::None);
}

TEST_F(Preferences, CoinWritesReportThePreviousStoredBalance) {
  PlayerPreference::coins(1000);  // no subscriber: still written
  EXPECT_EQ(PlayerPreference::coins(), 1000);
  std::vector<std::pair<int, int>> seen;
  // The subscription has to be held in a variable, because a dropped one disconnects at once.
  auto sub = PlayerPreference::OnPlayerOfflineCoinsUpdatedEvent.add([&](int a, int b) { seen.emplace_back(a, b); });
  PlayerPreference::coins(250);
  // Writing the same balance again still raises the event. The old value is read from the store at
  // each write, which gives (1000, 250) and then (250, 250).
  PlayerPreference::coins(250);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(1000, 250));
  EXPECT_EQ(seen[1], std::make_pair(250, 250));
}

TEST_F(Preferences, PauseResumeAndQuitEachFlushTheStore) {
  // The scene is registered, loaded and fetched in one expression; loading it creates the
  // component, with no explicit set-up call in this test.
  auto& scene = *[&] {
    runtime->scenes().registerScene(1, "Prefs", [](rt::Scene& s) { s.createObject("Prefs").addComponent<PlayerPreference>(); });
    runtime->scenes().loadScene(1);
    return runtime->scenes().activeScene();
  }();
  ASSERT_TRUE(scene.find("Prefs"));
  EXPECT_EQ(reopen()->getInt("coins"), 1000);  // the component's creation ran the set-up

  // Each round writes a new XP value (10, 20, 30), so a hook that failed to flush would leave the
  // previous number in the file and be noticed.
  PlayerPreference::playerXP(10);
  EXPECT_FALSE(reopen()->hasKey("playerXP"));  // setters do not flush
  runtime->pauseApp(true);
  EXPECT_EQ(reopen()->getInt("playerXP"), 10);
  PlayerPreference::playerXP(20);
  runtime->pauseApp(false);
  EXPECT_EQ(reopen()->getInt("playerXP"), 20);
  PlayerPreference::playerXP(30);
  runtime->quitApp();
  EXPECT_EQ(reopen()->getInt("playerXP"), 30);
}

// Reduced motion follows the system until the player chooses; the choice then wins either way.
TEST_F(Preferences, ReducedMotionIsTheSystemsUntilThePlayerChooses) {
  // This loop has to run before any reducedMotion() write, as it needs a store with no choice in
  // it.
  for (bool system : {false, true}) EXPECT_EQ(PlayerPreference::reducedMotionOr(system), system);
  for (bool chosen : {false, true}) {
    PlayerPreference::reducedMotion(chosen);
    // Both system values are tried against both choices, so a stored false must also override a
    // system setting of true; treating false as "not chosen" would break that case.
    for (bool system : {false, true}) EXPECT_EQ(PlayerPreference::reducedMotionOr(system), chosen) << system;
  }
}
