// Card values: comparison and display names.
#include "cardgame/Card.h"

namespace CardGame {

// Names ranks and suits and puts cards in order. The comparison uses the enums' numeric values, so
// renumbering them changes the sort order, while StylizedName is put together from the two
// toString results.
std::string_view toString(CardRank rank) {
  switch (rank) {
    case CardRank::Two: return "Two";
    case CardRank::Three: return "Three";
    case CardRank::Four: return "Four";
    case CardRank::Five: return "Five";
    case CardRank::Six: return "Six";
    case CardRank::Seven: return "Seven";
    case CardRank::Eight: return "Eight";
    case CardRank::Nine: return "Nine";
    case CardRank::Ten: return "Ten";
    case CardRank::Jack: return "Jack";
    case CardRank::Queen: return "Queen";
    case CardRank::King: return "King";
    case CardRank::Ace: return "Ace";
    case CardRank::Jocker: return "Jocker";
  }
  // Reached only by a value outside the enum, such as a bad cast. Having no default label lets
  // compilers warn about an unhandled rank.
  return "";
}

std::string_view toString(CardSuit suit) {
  switch (suit) {
    case CardSuit::Jocker: return "Jocker";
    case CardSuit::Club: return "Club";
    case CardSuit::Diamond: return "Diamond";
    case CardSuit::Heart: return "Heart";
    case CardSuit::Spade: return "Spade";
  }
  return "";
}

namespace {
int sign(std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

int Card::CompareTo(const Card& otherCard) const {
  // Suit matters only between equal ranks: Three of Club against Two of Spade gives 1.
  if (rank_ != otherCard.rank_)
    return sign(static_cast<std::int32_t>(rank_), static_cast<std::int32_t>(otherCard.rank_));
  return sign(static_cast<std::int32_t>(suit_), static_cast<std::int32_t>(otherCard.suit_));
}

std::string Card::StylizedName() const {
  std::string name(toString(suit_));
  name += '_';
  name += toString(rank_);
  return name;
}

}  // namespace CardGame
