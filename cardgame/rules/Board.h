// Board: the shape and countdown of each board size, and the fixed numbers of play that every
// board shares (preview, flip time, scoring). Easy 4 x 3 / 60 s, Normal 5 x 4 / 45 s, Hard
// 6 x 5 / 60 s; an out-of-range value reads as Normal.
#pragma once

#include <optional>
#include <string_view>

#include "core/GameEnums.h"

namespace rules {

struct BoardRules {
  int columns = 5;
  int rows = 4;
  int seconds = 45;

  int cells() const { return columns * rows; }
  int pairs() const { return cells() / 2; }
  int limitMs() const { return seconds * 1000; }

  bool operator==(const BoardRules&) const = default;
};

BoardRules BoardFor(Difficulty board);
// "Easy", "Normal", "Hard".
std::string_view BoardName(Difficulty board);
// The board of that exact name, or empty.
std::optional<Difficulty> ParseBoard(std::string_view name);

// Milliseconds. The preview counts on the game clock; a flip (two halves) runs on real time, so
// it goes on while the clock is held.
inline constexpr int kPreviewMs = 1000;
inline constexpr int kTickMs = 1000;
// A peek shows every face for this long while the game clock stands (a hold of its own).
inline constexpr int kPeekMs = 1000;
inline constexpr int kFlipMs = 400;

inline constexpr int kStartScore = 100;
inline constexpr int kPairPoints = 20;
inline constexpr int kMismatchCost = 2;
inline constexpr int kSecondCost = 2;

}  // namespace rules
