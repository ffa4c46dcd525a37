/*
 * Maps a difficulty to its board's figures; Normal leaves the switch to share the fallback return.
 */
#include "core/Difficulty.h"

#include "core/Game.h"

DifficultyRules RulesFor(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy: return {4, 3, 60, Game::STATS_HIGHSCORE_EASY};
    case Difficulty::Hard: return {6, 5, 60, Game::STATS_HIGHSCORE_HARD, true};
    case Difficulty::Normal: break;
  }
  return {5, 4, 45, Game::STATS_HIGHSCORE};
}
