// The heads-up display's progress on a real session and board: XP from a game over reaching an
// XP achievement's target and the next level (its cue a moment later), the device's best score
// per board offline, and the new-best badge. (Toast texts and a won game are in the e2e
// progress scenarios.)
#include <gtest/gtest.h>

#include "player/Achievement.h"
#include "tests/cardgame/CardGameFixture.h"
#include "tests/player/test_profile_fixture.h"
#include "ui/UIPlayerProgress.h"

namespace {

class PlayerProgress : public CardGameFixture {
 protected:
  RecordingServices services;
  AchievementsHandler* achievements = nullptr;
  UIPlayerProgress* progress = nullptr;
  rt::TextLabel *level = nullptr, *best = nullptr;
  rt::SceneObject* badge = nullptr;

  void SetUp() override {
    build({2, 2});
    auto d = std::make_unique<rt::FakeDevice>();
    d->reachability = rt::NetworkReachability::ReachableViaLocalAreaNetwork;
    runtime->setDevice(std::move(d));
    PlayerProfile::Reset();
    auto& hud = runtime->scenes().keptScene().createObject("Hud");
    hud.setActive(false);
    achievements = &hud.addComponent<AchievementsHandler>();
    achievements->achievements = DefaultAchievements();
    progress = &hud.addComponent<UIPlayerProgress>();
    progress->services.session = session;
    progress->services.sound = SoundManager::instance();
    level = &hud.createChild("Level").addComponent<rt::TextLabel>("", 10.0f);
    best = &hud.createChild("Best").addComponent<rt::TextLabel>("", 10.0f);
    badge = &hud.createChild("Badge");
    badge->setActive(false);
    progress->levelLabel = level;
    progress->bestLabel = best;
    progress->newBestBadge = badge;
    hud.setActive(true);
    achievements->CreateNewAchievementsData();
    services.handler = achievements;
    PlayerProfile::InstallServices(&services, services.lifeToken());
  }
  void TearDown() override {
    PlayerProfile::InstallServices(nullptr, {});
    PlayerProfile::Reset();
    CardGameFixture::TearDown();
  }
  const AchievementData& record(const std::string& id) const {
    for (const auto& r : achievements->achievementsData()->achievements)
      if (r.achievementID == id) return r;
    throw std::runtime_error("no record " + id);
  }
  // A game lost on time scores 10 on a 45-second board.
  void loseOnTime() {
    session->PlayGame();
    advance(45.1);
    ASSERT_TRUE(session->gameOver());
  }
};

}  // namespace

TEST_F(PlayerProgress, AGameOverAddsItsScoreAsXPCompletingTheXPGoalAndTheLevelAtTheirTargets) {
  PlayerProfile::playerXP(2245);  // level 11; level 12 begins at 2250
  achievements->IncrementAchievement("score2000xp", 1995);
  progress->Refresh();
  EXPECT_EQ(level->text(), "11");

  loseOnTime();
  EXPECT_EQ(PlayerProfile::playerXP(), 2255);
  EXPECT_EQ(record("score2000xp").completedSteps, 2005);
  EXPECT_TRUE(record("score2000xp").completed);
  EXPECT_FALSE(record("score5000xp").completed);
  EXPECT_EQ(record("score5000xp").completedSteps, 10);
  EXPECT_EQ(progress->level(), 12);
  EXPECT_EQ(level->text(), "12");
  EXPECT_EQ(played("FX/LevelUp"), 0) << "the cue waits for the game-over sound";
  advance(UIPlayerProgress::LEVELUP_DELAY + 0.05);
  EXPECT_EQ(played("FX/LevelUp"), 1);

  // The next game over gains XP but no level: no cue.
  advance(2.0);
  loseOnTime();
  EXPECT_EQ(PlayerProfile::playerXP(), 2265);
  advance(1.0);
  EXPECT_EQ(played("FX/LevelUp"), 1);
}

TEST_F(PlayerProgress, OfflineTheBestScoreIsTheDevicesOwnPerBoardAndANewOneIsCelebrated) {
  static_cast<rt::FakeDevice&>(runtime->device()).reachability = rt::NetworkReachability::NotReachable;
  loseOnTime();
  EXPECT_EQ(PlayerPreference::bestScore(Difficulty::Normal), 10);
  EXPECT_EQ(best->text(), "10");
  EXPECT_FALSE(badge->activeSelf()) << "a first game on a board has no earlier best to beat";
  EXPECT_EQ(played("FX/NewBest"), 0);

  // An earlier, lower best beaten is a new one.
  PlayerPreference::bestScore(Difficulty::Normal, 4);
  advance(2.0);
  loseOnTime();
  EXPECT_EQ(PlayerPreference::bestScore(Difficulty::Normal), 10);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(played("FX/NewBest"), 1);
  advance(UIPlayerProgress::CELEBRATION_TIME + 0.1);
  EXPECT_FALSE(badge->activeSelf()) << "gone before the next deal";

  // The same score again is no new best; another board keeps its own.
  advance(1.0);
  loseOnTime();
  EXPECT_FALSE(badge->activeSelf());
  EXPECT_EQ(played("FX/NewBest"), 1);
  EXPECT_EQ(PlayerPreference::bestScore(Difficulty::Hard), 0);
  EXPECT_EQ(PlayerPreference::BestScoreKey(Difficulty::Hard), "bestScoreHard");
  EXPECT_EQ(PlayerPreference::BestScoreKey(Difficulty::Normal), "bestScore");
}
