// Deal: which card lies in which grid cell for one game, made from a seed alone, so the player's
// device and the server that replays the game deal the very same board.
//
// Cards are deck indexes 0..51 in the deck's fixed order (suit 1 + i / 13, rank 2 + i % 13).
// Cells are numbered as the board places them: column by column from the bottom-left, cell
// k = column * rows + row.
#pragma once

#include <cstdint>
#include <vector>

#include "cardgame/rules/Board.h"

namespace rules {

struct Deal {
  Difficulty board = Difficulty::Normal;
  BoardRules shape = BoardFor(Difficulty::Normal);  // the board's, or a custom one (tests)
  std::uint64_t seed = 0;
  std::vector<int> chosen;  // the distinct deck indexes, in the order they were drawn
  std::vector<int> cards;   // cell -> deck index; each chosen index lies in exactly two cells

  bool operator==(const Deal&) const = default;
};

// Draws the board's number of distinct cards (a partial Fisher-Yates over the deck), puts both
// copies of each in a list and shuffles it onto the cells (Durstenfeld, from the last cell).
Deal DealFor(std::uint64_t seed, Difficulty board);
// The same for any grid (its `board` stays Normal). A shape of more than 52 pairs deals none;
// an odd cell count leaves the last cell without a card (cards.size() < cells()).
Deal DealFor(std::uint64_t seed, const BoardRules& shape);

}  // namespace rules
