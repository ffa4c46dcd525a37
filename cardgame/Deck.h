// Deck: an ordered list of standard 52-card decks (optionally with a joker each).
//
// Generation order is fixed and unshuffled (suits Club..Spade outer, ranks Two..Ace inner), so
// index i of two decks built alike holds twins; the board pairs cards by index on that basis.
// Owns its cards by value. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cardgame/Card.h"

namespace CardGame {

class Deck {
 public:
  // Appends `totalDecks` copies, numbered 0.. in order, each followed by a joker if asked.
  explicit Deck(int totalDecks, bool createJocker = false);

  const std::vector<Card>& cards() const { return cards_; }

  int RemainingCards() const { return static_cast<int>(cards_.size()); }
  bool isDeckEmpty() const { return cards_.empty(); }
  // In place, with the shuffle over the run's random source. REQUIRES: a Runtime exists.
  void Shuffle();
  // Appends at the end; an absent card is ignored.
  void ReturnCardToDeck(const std::optional<Card>& card);
  // The card at `index` (it stays in the deck), or nothing when out of range.
  std::optional<Card> GetCard(int index) const;
  // A uniformly chosen card (it stays in the deck), or nothing when the deck is empty.
  std::optional<Card> GetRandomCard() const;
  // Ascending CompareTo order: by rank, then suit.
  void SortAscending();

 private:
  void CreateDeck(std::int32_t deckID, bool createJocker = false);

  std::vector<Card> cards_;
};

}  // namespace CardGame
