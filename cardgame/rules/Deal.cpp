/*
 * Lays out cards from one random stream: it draws the distinct cards first, then shuffles two
 * copies of each over the cells. The random calls must keep their number and order, or the same
 * seed gives a different board.
 */
#include "cardgame/rules/Deal.h"

#include <numeric>
#include <utility>

#include "cardgame/rules/Random.h"

namespace rules {
namespace {
constexpr int kDeckSize = 52;
}

Deal DealFor(std::uint64_t seed, Difficulty board) {
  Deal deal = DealFor(seed, BoardFor(board));
  deal.board = board;
  return deal;
}

Deal DealFor(std::uint64_t seed, const BoardRules& shape) {
  Random random(seed);
  Deal deal;
  deal.shape = shape;
  deal.seed = seed;
  if (shape.columns < 1 || shape.rows < 1 || shape.pairs() > kDeckSize) return deal;

  std::vector<int> deck(kDeckSize);
  std::iota(deck.begin(), deck.end(), 0);
  for (int i = 0; i < shape.pairs(); ++i) {
    // Slots before i hold cards already drawn, so j starts at i and no card is picked twice.
    const int j = i + static_cast<int>(random.below(static_cast<std::uint32_t>(kDeckSize - i)));
    std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(j)]);
    deal.chosen.push_back(deck[static_cast<std::size_t>(i)]);
  }

  for (int card : deal.chosen) {
    deal.cards.push_back(card);
    deal.cards.push_back(card);
  }
  for (std::size_t n = deal.cards.size(); n > 1;) {
    // k is picked before n drops, so a card may also stay in its own cell.
    const auto k = random.below(static_cast<std::uint32_t>(n));
    --n;
    std::swap(deal.cards[k], deal.cards[n]);
  }
  return deal;
}

}  // namespace rules
