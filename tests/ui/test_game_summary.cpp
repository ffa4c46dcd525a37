// The summary's stars from a score: the thresholds on each board size and the floor of one star.
// (The summary's showing, its figures and its hold after an ad are the e2e game-summary scenarios.)
#include <gtest/gtest.h>

#include "ui/UIGameSummary.h"

TEST(GameSummary, StarsComeFromTheScoreAgainstAFlawlessGameOfTheBoard) {
  const struct {
    int score, pairs, stars;
  } cases[] = {
      {300, 10, 3}, {225, 10, 3}, {224, 10, 2}, {150, 10, 2}, {149, 10, 1}, {0, 10, 1},
      {165, 6, 3},  {164, 6, 2},  {109, 6, 1},  {400, 15, 3}, {299, 15, 2}, {199, 15, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UIGameSummary::StarsFor(c.score, c.pairs), c.stars) << c.score << " on " << c.pairs << " pairs";
}
