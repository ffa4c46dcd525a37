/*
 * Checks the level arithmetic and the static state of Game, along with the text forms of its
 * enums. FindMyLevel turns XP into a level and its two bounds; GetPlayerLevel reports level,
 * progress and level-up through a callback and leaves its results in curLevel, prevLevel and
 * normalizedXP. These statics outlive a single test, so tests that depend on prevLevel set it
 * first.
 */
#include "core/Game.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct LevelCase {
  int xp, level, levelMin, nextLevelMax;
};

TEST(GameLevel, FindMyLevelFollowsTheThresholds) {
  // The thresholds fit T(n) = 12.5 * n * (n + 3), giving 50, 125, 225 and 350 for levels 1 to 4.
  // Pairs such as 49 and 50 show that reaching a threshold exactly already gives the new level.
  const LevelCase cases[] = {
      {-10, 0, 0, 50},  {0, 0, 0, 50},      {49, 0, 0, 50},       {50, 1, 50, 125},
      {124, 1, 50, 125}, {125, 2, 125, 225}, {224, 2, 125, 225},  {225, 3, 225, 350},
      {1625, 10, 1625, 1925},
      // The top of the 32-bit range: T(13106) lies beyond it and is reported clamped.
      {2147483647, 13105, 2147254250, 2147483647},
  };
  for (const auto& c : cases) {
    int levelMin = -1, nextLevelMax = -1;
    EXPECT_EQ(Game::FindMyLevel(c.xp, levelMin, nextLevelMax), c.level) << c.xp;
    EXPECT_EQ(levelMin, c.levelMin) << c.xp;
    EXPECT_EQ(nextLevelMax, c.nextLevelMax) << c.xp;
  }
}

// Whatever XP the backend sends, the level is sane and the progress within [0, 1).
TEST(GameLevel, AnyXPGivesASaneLevelAndProgress) {
  // 2147254249 is one short of level 13105, so its progress is 327649 / 327650. Floats of this
  // size lie 128 apart, and rounding the XP to float before subtracting could push the result to
  // 1.
  for (int xp : {std::numeric_limits<int>::min(), -1, 0, 49, 50, 2147254249, 2147254250,
                 std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(xp);
    Game::prevLevel = 0;
    int level = -1;
    float progress = -1;
    Game::GetPlayerLevel(xp, [&](int l, float n, bool) { level = l, progress = n; });
    EXPECT_GE(level, 0);
    EXPECT_GE(progress, 0.0f);
    EXPECT_LT(progress, 1.0f);
  }
  Game::GetPlayerLevel(std::numeric_limits<int>::max(), nullptr);
  EXPECT_EQ(Game::curLevel, 13105);
  // The divisor uses the true T(13106), not the clamped bound FindMyLevel reports. With the
  // clamped 2147483647 the progress would be exactly 1 instead of about 0.70.
  EXPECT_NEAR(Game::normalizedXP, (2147483647.0 - 2147254250.0) / (2147581925.0 - 2147254250.0), 1e-4);
}

class GameLevelReport : public ::testing::Test {
 protected:
  void SetUp() override { Game::prevLevel = 0; }
  int xp = 0;
};

TEST_F(GameLevelReport, ReportsProgressWithinTheLevel) {
  xp = 100;
  int level = -1;
  float progress = -1;
  bool up = true;
  Game::GetPlayerLevel(xp, [&](int l, float n, bool u) { level = l, progress = n, up = u; });
  EXPECT_EQ(level, 1);
  EXPECT_NEAR(progress, 50.0f / 75.0f, 1e-5);
  EXPECT_FALSE(up) << "the first report never announces a level-up";
  EXPECT_EQ(Game::curLevel, 1);
}

TEST_F(GameLevelReport, AnnouncesALevelUpOnce) {
  // A remembered level of 2 makes level 3 at 225 XP a rise; the call then stores 3, so the same XP
  // is no news the second time.
  Game::prevLevel = 2;
  xp = 225;
  bool up = false;
  Game::GetPlayerLevel(xp, [&](int, float, bool u) { up = u; });
  EXPECT_TRUE(up);
  EXPECT_EQ(Game::prevLevel, 3);
  Game::GetPlayerLevel(xp, [&](int, float, bool u) { up = u; });
  EXPECT_FALSE(up);
  Game::GetPlayerLevel(xp, nullptr);  // an absent callback is allowed
  EXPECT_EQ(Game::curLevel, 3);
}

TEST(GameState, OnlineModes) {
  const std::pair<GameModes, bool> cases[] = {
      {GameModes::None, false},         {GameModes::PlayerVsPlayer, false},
      {GameModes::PlayerVsAI, false},   {GameModes::OnlineRandom, true},
      {GameModes::OnlinePrivate, true}, {GameModes::OnlineTournament, true},
  };
  for (auto [mode, online] : cases) {
    Game::gameMode = mode;
    EXPECT_EQ(Game::isOnlineGame(), online) << toString(mode);
  }
  Game::gameMode = GameModes::None;
}

TEST(GameState, SetUIStateKeepsThePreviousScreenAndRaisesOnce) {
  // Runs before the handler is added, so it sets up the previous screen without being counted.
  Game::SetUIState(UIScreens::GamePlayScreen);
  int raised = 0;
  UIScreens seen = UIScreens::None;
  auto sub = Game::onUIStateChangedEvent.add([&](UIScreens s) { ++raised, seen = s; });
  Game::SetUIState(UIScreens::GameOverScreen);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(seen, UIScreens::GameOverScreen);
  EXPECT_EQ(Game::uiScreen(), UIScreens::GameOverScreen);
  EXPECT_EQ(Game::prevUIScreen(), UIScreens::GamePlayScreen);
}

TEST(GameEnums, NamesRoundTripAndKeepTheirValues) {
  EXPECT_EQ(toString(GameEvents::ShareGame), "ShareGame");
  EXPECT_EQ(static_cast<int>(GameEvents::ShareGame), 24);
  EXPECT_EQ(toString(UIWindows::RateUsWindow), "RateUsWindow");
  EXPECT_EQ(toString(AudioClips::WrongTap), "WrongTap");
  EXPECT_EQ(parseLoginType("Guest"), LoginType::Guest);
  EXPECT_EQ(parseLoginType("guest"), std::nullopt);
  // A value without a name is printed as its number.
  EXPECT_EQ(toString(static_cast<LoginType>(7)), "7");
}

}  // namespace
