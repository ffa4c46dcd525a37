// PlayRecord: the device's own record of the games the player finished, and the statistics
// drawn from it (per board and over all boards). Kept in the settings store under "playRecord"
// as JSON, the latest kKept games, oldest first; a record that cannot be read is logged and
// starts empty. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameEnums.h"

// One finished game.
struct PlayedGame {
  Difficulty board = Difficulty::Normal;
  bool won = false;
  int score = 0;
  int timeLeftMs = 0;
  int matches = 0;
  int mismatches = 0;
  std::string daily;            // the daily deal's UTC day, or ""
  std::int64_t finishedAt = 0;  // ms since the Unix epoch
  // The two deck indexes (smaller first) of each mismatched pair, in play order.
  std::vector<std::pair<int, int>> mixups;
};

// Figures over a set of games.
struct PlayFigures {
  int played = 0;
  int won = 0;
  double winRate = 0;  // won / played, 0 with none
  int bestScore = 0;
  double averageScore = 0;
  int bestTimeLeftMs = 0;  // of the games won
  int currentStreak = 0;   // wins in a row up to the latest game
  int bestStreak = 0;
  double accuracy = 0;  // matches per pair of cards turned, 0 with none turned
};

struct PlayStatistics {
  PlayFigures all;
  PlayFigures easy, normal, hard;
  // The most often mismatched pairs of cards (deck indexes), with their counts, most first
  // (at most three; ties: the one mixed up most recently first).
  std::vector<std::pair<std::pair<int, int>, int>> mixups;

  const PlayFigures& board(Difficulty d) const;
};

class PlayRecord {
 public:
  static constexpr const char* KEY = "playRecord";
  static constexpr std::size_t kKept = 500;

  // Reads the current runtime's settings store.
  static std::vector<PlayedGame> load();
  // Appends `game` and writes the record back (flushes the store).
  static void add(const PlayedGame& game);

  static PlayStatistics statistics(const std::vector<PlayedGame>& games);
  // The UTC days of the daily deals played, oldest first, each once.
  static std::vector<std::string> dailyDays(const std::vector<PlayedGame>& games);
};
