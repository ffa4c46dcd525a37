/*
 * Maps a difficulty to its grid, seconds and name through two switches, and a name back by
 * searching those same names.
 */
#include "cardgame/rules/Board.h"

namespace rules {

BoardRules BoardFor(Difficulty board) {
  switch (board) {
    case Difficulty::Easy: return {4, 3, 60};
    case Difficulty::Hard: return {6, 5, 60};
    case Difficulty::Normal: break;
  }
  return {5, 4, 45};
}

std::string_view BoardName(Difficulty board) {
  switch (board) {
    case Difficulty::Easy: return "Easy";
    case Difficulty::Hard: return "Hard";
    case Difficulty::Normal: break;
  }
  return "Normal";
}

std::optional<Difficulty> ParseBoard(std::string_view name) {
  // Comparing through BoardName keeps parsing and naming in step; the match is case-sensitive, so
  // "easy" gives empty.
  for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard})
    if (BoardName(d) == name) return d;
  return std::nullopt;
}

}  // namespace rules
