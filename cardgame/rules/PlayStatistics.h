// PlayStatistics: the figures a player's finished games add up to, per board and over all
// boards, and the pairs of cards they mix up most. A pure function of the games, so that the
// device (over its own record) and the server (over its verified games) count alike.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cardgame/rules/MoveLog.h"
#include "core/GameEnums.h"

namespace rules {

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

  bool operator==(const PlayFigures&) const = default;
};

struct PlayStatistics {
  PlayFigures all;
  PlayFigures easy, normal, hard;
  // The most often mismatched pairs of cards (deck indexes), with their counts, most first
  // (at most three; ties: the one mixed up most recently first).
  std::vector<std::pair<std::pair<int, int>, int>> mixups;

  const PlayFigures& board(Difficulty d) const;
  // {"all": figures, "Easy"|"Normal"|"Hard": figures, "mixups": [{"cards": [a, b], "count"}]};
  // figures {"played","won","winRate","bestScore","averageScore","bestTimeLeftMs",
  // "currentStreak","bestStreak","accuracy"}.
  nlohmann::json toJson() const;
  // Missing or mistyped members read as 0 (an answer from an older server still shows).
  static PlayStatistics fromJson(const nlohmann::json& j);
};

// `games` oldest first.
PlayStatistics StatisticsOf(const std::vector<PlayedGame>& games);

// The deck indexes (smaller first) of each pair the log mismatched, in play order; empty when
// the log does not replay on the deal of `seed`.
std::vector<std::pair<int, int>> MixupsOf(std::uint64_t seed, Difficulty board, const MoveLog& log);

}  // namespace rules
