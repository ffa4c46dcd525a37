// The player profile in both connectivity modes, the connected coin balance and the compact
// profile record's JSON form.
#include "tests/player/test_profile_fixture.h"

#include "player/Currency.h"
#include "runtime/Log.h"

namespace {

using Profile = ProfileFixture;

// XP is one value in both modes, kept in the preference; the backend is never told it (the
// server counts XP itself from the games it verifies).
TEST_F(Profile, NegativeXPIsStoredAsZeroAndKeptInBothModes) {
  // Events are collected from before the first write. The direct preference write of 25 leaves no
  // entry, as the event belongs to PlayerProfile's setter.
  std::vector<int> events;
  auto sub = PlayerProfile::onPlayerXPModifiedEvent.add([&](int xp) { events.push_back(xp); });

  PlayerPreference::playerXP(25);
  EXPECT_EQ(PlayerProfile::playerXP(), 25) << "before the first assignment: the kept value";
  PlayerProfile::playerXP(-5);
  EXPECT_EQ(PlayerProfile::playerXP(), 0);

  PlayerProfile::playerXP(40);
  EXPECT_EQ(PlayerPreference::playerXP(), 40);

  online(false);
  PlayerProfile::playerXP(70);
  EXPECT_EQ(PlayerPreference::playerXP(), 70);
  // The recorded writes are never cleared, so this also covers the assignments of 0 and 40 made
  // while connected.
  EXPECT_TRUE(written("playerXP").empty());
  online(true);
  EXPECT_EQ(PlayerProfile::playerXP(), 70);
  // The event carries the stored value: -5 is reported as 0, and the offline assignment of 70 is
  // reported too.
  EXPECT_EQ(events, (std::vector<int>{0, 40, 70}));
}

TEST_F(Profile, NameAndCoinsReadTheStoreOfTheMoment) {
  PlayerPreference::playerName("Stored");
  // While connected the name comes from the profile's own state, so the stored "Stored" is not
  // seen.
  EXPECT_EQ(PlayerProfile::playerName(), "Player");  // connected, before any assignment
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);      // no balance object yet: the preference

  PlayerProfile::playerName("Live");
  // A connected assignment changes the live name and leaves the preference alone, which is why
  // "Stored" comes back once offline.
  EXPECT_EQ(PlayerPreference::playerName(), "Stored");
  PlayerProfile::InitCurrency(250);
  EXPECT_EQ(PlayerProfile::totalCoins(), 250);
  // Unlike the name, the connected balance is mirrored into the preference.
  EXPECT_EQ(PlayerPreference::coins(), 250);

  online(false);
  PlayerPreference::coins(40);
  EXPECT_EQ(PlayerProfile::playerName(), "Stored");
  EXPECT_EQ(PlayerProfile::totalCoins(), 40);
}

TEST_F(Profile, UpdatePlayerXPAdvancesTheXPAchievementsOnIncreaseOnly) {
  // The definitions must be in place before the progress data is created, because the steps
  // checked below are looked up in that data.
  handler->achievements = DefaultAchievements();
  handler->CreateNewAchievementsData();
  PlayerProfile::playerXP(100);
  PlayerProfile::UpdatePlayerXP(30, true);
  EXPECT_EQ(PlayerProfile::playerXP(), 130);
  // Returns -1 for an id that is not in the data, so a missing achievement cannot pass for one
  // with zero steps.
  auto steps = [&](const std::string& id) {
    for (const auto& r : handler->achievementsData()->achievements)
      if (r.achievementID == id) return r.completedSteps;
    return -1;
  };
  // The achievements advance by the amount gained, 30, and not by the new total of 130.
  EXPECT_EQ(steps("score2000xp"), 30);
  EXPECT_EQ(steps("score5000xp"), 30);
  EXPECT_EQ(steps("score10000xp"), 30);

  PlayerProfile::UpdatePlayerXP(200, false);
  // 130 - 200 would be -70 and is held at 0; the decrease leaves the achievement steps as they
  // were.
  EXPECT_EQ(PlayerProfile::playerXP(), 0);
  EXPECT_EQ(steps("score2000xp"), 30);
}

TEST_F(Profile, CurrencyClampsAtZeroAndSendsTheRequestedAmount) {
  std::vector<std::pair<int, int>> events;
  auto sub = Currency::OnPlayerCoinsUpdatedEvent.add([&](int a, int b) { events.emplace_back(a, b); });

  // Constructing a Currency already raises the event with the clamped value, which is the first
  // pair, (0, 0), in the list below.
  Currency negative(-10);
  EXPECT_EQ(negative.totalCoins(), 0);

  PlayerProfile::InitCurrency(30);
  PlayerProfile::SubtractCoins(50);
  EXPECT_EQ(PlayerProfile::totalCoins(), 0);
  EXPECT_EQ(PlayerPreference::coins(), 0);
  PlayerProfile::AddCoins(15);
  EXPECT_EQ(PlayerProfile::totalCoins(), 15);
  // After that pair, InitCurrency(30) gives (0, 30), subtracting 50 from 30 stops at 0 and gives
  // (30, 0), and adding 15 gives (0, 15).
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{0, 0}, {0, 30}, {30, 0}, {0, 15}}));
  // The backend is asked for the full 50 although the local balance could give up only 30.
  // InitCurrency sends no request and plays no jingle.
  EXPECT_EQ(services.currencyChanges, (std::vector<std::pair<int, bool>>{{50, false}, {15, true}}));
  EXPECT_EQ(services.jingles, 2);
}

TEST_F(Profile, OfflineCoinChangesUseThePreferenceAndNeverGoNegative) {
  // The connected balance object is created first, so the last check can show that offline changes
  // leave its 500 untouched.
  PlayerProfile::InitCurrency(500);
  online(false);
  PlayerPreference::coins(20);
  int currencyEvents = 0;
  auto sub = Currency::OnPlayerCoinsUpdatedEvent.add([&](int, int) { ++currencyEvents; });

  PlayerProfile::SubtractCoins(50);
  EXPECT_EQ(PlayerPreference::coins(), 0);
  PlayerProfile::AddCoins(5);
  EXPECT_EQ(PlayerPreference::coins(), 5);
  // The jingle plays for offline changes as well, although no currency event is raised and nothing
  // is sent to the backend.
  EXPECT_EQ(services.jingles, 2);
  EXPECT_EQ(currencyEvents, 0);
  EXPECT_TRUE(services.currencyChanges.empty());
  EXPECT_EQ(PlayerProfile::currency()->totalCoins(), 500);
}

TEST_F(Profile, LocalImageLookupIsSkippedOffline) {
  int calls = 0;
  online(false);
  PlayerProfile::GetLocalPlayerProfileImage([&](const std::string&) { ++calls; });
  // Offline the callback is not called at all, not even with an empty image, so a caller must not
  // wait for it.
  EXPECT_EQ(calls, 0);
  online(true);
  PlayerProfile::GetLocalPlayerProfileImage([&](const std::string&) { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST_F(Profile, CompactRecordJSONHasTheStoredFormAndRoundTrips) {
  PlayerProfileCC sam("Sam", "A1", 3, "u", 1000, 2);
  const std::string text = JSONHelper::SerializeJSON(sam);
  // The whole text is compared, so the key names with their leading underscore and the order of
  // the fields are part of the stored form.
  EXPECT_EQ(text,
            R"({"_playerName":"Sam","_accountID":"A1","_avatarID":3,"_avatarURL":"u","_totalCoins":1000,"_winCount":2})");
  EXPECT_EQ(PlayerProfile::ParseProfileCCJSON(text), sam);

  // Only name, account and coins are set here; avatar 3, URL "u" and win count 2 come from
  // RecordingServices, which makes the text equal to Sam's record.
  PlayerProfile::playerName("Sam");
  PlayerProfile::accountID("A1");
  PlayerProfile::InitCurrency(1000);
  EXPECT_EQ(PlayerProfile::GetProfileCCJSON(), text);

  // Absent fields are accepted and keep their defaults, so a record holding just a name still
  // parses.
  auto partial = PlayerProfile::ParseProfileCCJSON(R"({"_playerName":"Kim"})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->playerName(), "Kim");
  EXPECT_EQ(partial->avatarID(), 0);
  EXPECT_EQ(partial->accountID(), "");
}

TEST_F(Profile, ParseRefusesEmptyAndMalformedText) {
  rt::LogCapture log;
  EXPECT_FALSE(PlayerProfile::ParseProfileCCJSON(""));
  EXPECT_TRUE(log.has("ParseProfileCCJSON parsing error : json is IsNullOrEmpty"));
  // The three texts cover a cut-off object, a root that is not an object, and a field of the wrong
  // type.
  for (const char* bad : {"{", "[1,2]", R"({"_avatarID":"three"})"}) EXPECT_FALSE(PlayerProfile::ParseProfileCCJSON(bad)) << bad;
}

}  // namespace
