// The three board sizes a player can choose: each fixes the grid, the countdown and the
// statistic its scores go to. Normal is the original game (5 x 4, 45 s, "HighScore"), so its
// scores stay where earlier versions put them. The scoring rules are the same for all three.
#pragma once

#include <string>

#include "core/GameEnums.h"

struct DifficultyRules {
  int columns = 5;
  int rows = 4;
  int seconds = 45;
  std::string highScoreStatistic;
  // Drawn a quarter turn round (columns as rows) on a screen taller than wide.
  bool turnsInPortrait = false;
};

// Easy 4 x 3 / 60 s / "HighScoreEasy", Normal 5 x 4 / 45 s / "HighScore", Hard 6 x 5 / 60 s /
// "HighScoreHard" (5 wide and 6 high in portrait). An out-of-range value reads as Normal.
DifficultyRules RulesFor(Difficulty difficulty);
