// Playing-card values of the memory game: rank, suit and the Card value object.
//
// A Card is immutable once built. Twins (same rank and suit from two decks) are distinct
// objects; "same card" always means CompareTo() == 0, never identity. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace CardGame {

enum class CardRank : std::int32_t {
  Two = 2,
  Three = 3,
  Four = 4,
  Five = 5,
  Six = 6,
  Seven = 7,
  Eight = 8,
  Nine = 9,
  Ten = 10,
  Jack = 11,
  Queen = 12,
  King = 13,
  Ace = 14,
  Jocker = 15,
};

enum class CardSuit : std::int32_t {
  Jocker = 0,
  Club = 1,
  Diamond = 2,
  Heart = 3,
  Spade = 4,
};

// Member names as written in the enums ("Queen", "Spade", "Jocker").
std::string_view toString(CardRank rank);
std::string_view toString(CardSuit suit);

class Card {
 public:
  Card(CardRank rank, CardSuit suit, std::int32_t deckID) : rank_(rank), suit_(suit), deckID_(deckID) {}

  CardRank rank() const { return rank_; }
  CardSuit suit() const { return suit_; }
  // Which copy of its Deck generated the card (0 for the first).
  std::int32_t deckID() const { return deckID_; }

  // -1, 0 or 1: rank first, then suit; deckID takes no part. 0 exactly for twins.
  int CompareTo(const Card& otherCard) const;
  // "<Suit>_<Rank>", e.g. "Spade_Queen"; names the card's view and its log lines.
  std::string StylizedName() const;
  bool IsFromDeck(std::int32_t deckId) const { return deckID_ == deckId; }

 private:
  CardRank rank_;
  CardSuit suit_;
  std::int32_t deckID_;
};

}  // namespace CardGame
