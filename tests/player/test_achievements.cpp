// Achievements: the stored document, steps and completion with its reward and save.
#include "tests/player/test_profile_fixture.h"

#include "runtime/Log.h"

namespace {

// Runs the achievements handler on the profile fixture's services and checks three results against
// each other: the records in memory, the coins paid and the documents written under
// "achievements". A document has to be created or loaded before steps count. Creating one is
// itself a write, so the save counts in these tests start at one for a new player who is logged
// in.
class Achievements : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    // The rewards differ (50, 200, 100), so a coin total shows which achievement paid. The order
    // matters too: fresh records are expected in it.
    handler->achievements = {{"add1friend", "First Friend", 1, 50, ""},
                             {"add10friends", "Ten Friends", 10, 200, ""},
                             {"score2000xp", "Gather 2000 XP", 2000, 100, ""}};
    // From zero, the coin total equals the rewards paid.
    PlayerProfile::InitCurrency(0);
  }
  const AchievementData& record(const std::string& id) const {
    for (const auto& r : handler->achievementsData()->achievements)
      if (r.achievementID == id) return r;
    // An unknown id throws, so a test can't go on with a record that is not there.
    throw std::runtime_error("no record " + id);
  }
  // Oldest first and returned by value, so call it again after each step to see newer writes.
  std::vector<std::string> saves() const { return written("achievements"); }
};

TEST_F(Achievements, NewPlayerGetsFreshRecordsInDefinitionOrderSentAtOnce) {
  handler->CreateNewAchievementsData();
  ASSERT_EQ(saves().size(), 1u);
  // The whole text is compared, so a change in field order or record order fails here as well.
  EXPECT_EQ(saves()[0],
            R"({"achievements":[{"achievementID":"add1friend","completedSteps":0,"stepsToComplete":1,"completed":false},)"
            R"({"achievementID":"add10friends","completedSteps":0,"stepsToComplete":10,"completed":false},)"
            R"({"achievementID":"score2000xp","completedSteps":0,"stepsToComplete":2000,"completed":false}]})");
}

TEST_F(Achievements, StoredDocumentIsTakenAsItIs) {
  handler->LoadAchievementsData(
      R"({"achievements":[{"achievementID":"old","completedSteps":3,"stepsToComplete":5,"completed":false},)"
      R"({"achievementID":"add1friend","completedSteps":1,"stepsToComplete":1,"completed":true}]})");
  EXPECT_TRUE(saves().empty());
  // Two records, not four: "old" stays though no definition has it, and the definitions without a
  // record are not added on loading.
  ASSERT_EQ(handler->achievementsData()->achievements.size(), 2u);
  EXPECT_EQ(record("old").completedSteps, 3);
  EXPECT_TRUE(record("add1friend").completed);
}

TEST_F(Achievements, EmptyOrUnreadableDocumentStartsAfresh) {
  // An empty list, no list at all, text that is not JSON, and a field of the wrong type all end in
  // the same three fresh records.
  for (const char* stored : {R"({"achievements":[]})", "{}", "not json", R"({"achievements":[{"completedSteps":"x"}]})"}) {
    // Cleared on each pass, so the single save counted below belongs to this load.
    services.writes.clear();
    handler->LoadAchievementsData(stored);
    EXPECT_EQ(handler->achievementsData()->achievements.size(), 3u) << stored;
    EXPECT_EQ(saves().size(), 1u) << stored;
  }
}

TEST_F(Achievements, OneStepAchievementCompletesOncePaysAndSaves) {
  handler->CreateNewAchievementsData();
  std::vector<std::string> completed;
  auto sub = AchievementsHandler::onAchievementComplete.add([&](const Achievement& a) { completed.push_back(a.achievementID); });

  handler->IncrementAchievement("add1friend", 1);
  // The repeat has to change nothing: steps stay at 1, coins at 50 rather than 100, and no third
  // save is made.
  handler->IncrementAchievement("add1friend", 1);
  EXPECT_EQ(completed, std::vector<std::string>{"add1friend"});
  EXPECT_TRUE(record("add1friend").completed);
  EXPECT_EQ(record("add1friend").completedSteps, 1);
  EXPECT_EQ(PlayerProfile::totalCoins(), 50);
  EXPECT_EQ(saves().size(), 2u);  // creation and completion
}

// Progress is saved whenever it changes, so a run that ends before the completing step keeps it.
TEST_F(Achievements, EveryStepIsSavedAndTheCompletingOneWithItsRecord) {
  handler->CreateNewAchievementsData();
  for (int i = 0; i < 9; ++i) handler->IncrementAchievement("add10friends", 1);
  EXPECT_EQ(record("add10friends").completedSteps, 9);
  EXPECT_FALSE(record("add10friends").completed);
  // One save from creation and nine from the steps, so index 9 holds the ninth step.
  ASSERT_EQ(saves().size(), 10u);
  EXPECT_NE(saves()[9].find(R"("achievementID":"add10friends","completedSteps":9,)"), std::string::npos);
  handler->IncrementAchievement("add10friends", 1);
  EXPECT_TRUE(record("add10friends").completed);
  // The completing step adds one save, not two: the step count and the completed flag go out in
  // the same document.
  ASSERT_EQ(saves().size(), 11u);
  EXPECT_NE(saves()[10].find(R"("achievementID":"add10friends","completedSteps":10,"stepsToComplete":10,"completed":true)"),
            std::string::npos);
}

TEST_F(Achievements, AStepPastTheTargetCompletes) {
  handler->CreateNewAchievementsData();
  handler->IncrementAchievement("score2000xp", 1990);
  EXPECT_FALSE(record("score2000xp").completed);
  // 1990 + 45 = 2035, which skips over 2000 itself, so completion can't depend on hitting the
  // target exactly.
  handler->IncrementAchievement("score2000xp", 45);
  EXPECT_TRUE(record("score2000xp").completed);
  EXPECT_EQ(PlayerProfile::totalCoins(), 100);
}

TEST_F(Achievements, DroppedReports) {
  rt::LogCapture log;
  // There is no record to count on yet, and the step is not kept for later: the record made next
  // still shows 0 steps.
  handler->IncrementAchievement("add1friend", 1);  // before the document exists
  handler->CreateNewAchievementsData();

  // Offline, both ways to progress are dropped, the single step and the outright completion.
  online(false);
  handler->IncrementAchievement("add1friend", 1);
  handler->MarkAchievementAsCompleted("add1friend");
  online(true);
  EXPECT_EQ(record("add1friend").completedSteps, 0);

  handler->IncrementAchievement("rateus", 1);
  EXPECT_TRUE(log.has("rateus not found"));
  // Covers all the reports above: none of them paid.
  EXPECT_EQ(PlayerProfile::totalCoins(), 0);
}

TEST_F(Achievements, CompletionWhileNotLoggedInPaysButSendsNothing) {
  services.loggedIn = false;
  handler->CreateNewAchievementsData();
  // Completing outright lifts the steps from 0 to the target of 10, so the record agrees with its
  // flag.
  handler->MarkAchievementAsCompleted("add10friends");
  EXPECT_TRUE(record("add10friends").completed);
  EXPECT_EQ(record("add10friends").completedSteps, 10);
  EXPECT_EQ(PlayerProfile::totalCoins(), 200);
  EXPECT_TRUE(saves().empty());
}

}  // namespace

// The achievements of play come from the server's answers; a document stored before they
// existed has no record of them.
TEST_F(Achievements, TheServersCountsFillAnOldDocumentAndAnUnlockIsAnnouncedAndClaimedOnce) {
  // These two are defined but absent from the document loaded next, so their records can only come
  // from the server's answers.
  handler->achievements.push_back({"firstWin", "First Win", 1, 50, ""});
  handler->achievements.push_back({"pairs100", "100 Pairs", 100, 150, ""});
  handler->LoadAchievementsData(
      R"({"achievements":[{"achievementID":"add1friend","completedSteps":0,"stepsToComplete":1,"completed":false}]})");
  std::vector<std::string> announced;
  auto sub = AchievementsHandler::onAchievementComplete.add([&](const Achievement& a) {
    announced.push_back(a.achievementTitle + " +" + std::to_string(a.completionReward));
  });

  // The definition says 100 steps; the 120 passed here replaces it in the new record.
  handler->TakeServerState("pairs100", 40, false, false, 120);
  EXPECT_EQ(record("pairs100").completedSteps, 40);
  EXPECT_EQ(record("pairs100").stepsToComplete, 120) << "the server's target";
  // Completed elsewhere (another device's game): recorded, not announced, not paid again here.
  handler->TakeServerState("pairs100", 120, true, false);
  EXPECT_TRUE(record("pairs100").completed);
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(PlayerProfile::totalCoins(), 0);

  // Unlocked by the game just verified, under the configured title and reward.
  for (int i = 0; i < 2; ++i) handler->TakeServerState("firstWin", 1, true, true, 1, "Off the Mark", 75);
  // The same answer is taken twice but announced once. The title and the reward of 75 passed with
  // it win over the defined "First Win" and 50.
  EXPECT_EQ(announced, std::vector<std::string>{"Off the Mark +75"});
  EXPECT_EQ(PlayerProfile::totalCoins(), 75);
  EXPECT_EQ(services.currencyReasons, std::vector<std::string>{"achievement:firstWin"})
      << "the claim the server answers as paid already";
  // One jingle in all: the repeat and the completion from elsewhere played none.
  EXPECT_EQ(services.jingles, 1);
  EXPECT_NE(saves().back().find(R"("achievementID":"firstWin","completedSteps":1,"stepsToComplete":1,"completed":true)"),
            std::string::npos);

  // Flagged as just unlocked, yet an id without a definition gets no record.
  handler->TakeServerState("unknown", 5, true, true);
  EXPECT_EQ(handler->Find("unknown"), nullptr);
}
