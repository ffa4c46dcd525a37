// Deck generation and the small list operations around it.
#include "cardgame/Deck.h"

#include <algorithm>
#include <random>

#include "core/ExtensionUtils.h"
#include "runtime/Log.h"

namespace CardGame {

namespace {
// GetRandomCard's source. Kept apart from the shuffle's source so that picking a card never
// changes the sequence of deals a seeded run reproduces.
std::mt19937& pickSource() {
  static std::mt19937 source{std::random_device{}()};
  return source;
}
}  // namespace

Deck::Deck(int totalDecks, bool createJocker) {
  cards_.reserve(static_cast<std::size_t>(std::max(totalDecks, 0)) * 53);
  for (int d = 0; d < totalDecks; ++d) CreateDeck(d, createJocker);
}

void Deck::CreateDeck(std::int32_t deckID, bool createJocker) {
  for (int suit = static_cast<int>(CardSuit::Club); suit <= static_cast<int>(CardSuit::Spade); ++suit)
    for (int rank = static_cast<int>(CardRank::Two); rank <= static_cast<int>(CardRank::Ace); ++rank)
      cards_.emplace_back(static_cast<CardRank>(rank), static_cast<CardSuit>(suit), deckID);
  if (createJocker) cards_.emplace_back(CardRank::Jocker, CardSuit::Jocker, deckID);
  rt::Log::info("Deck size " + std::to_string(cards_.size()));
}

void Deck::Shuffle() { ExtensionUtils::Shuffle(cards_); }

void Deck::ReturnCardToDeck(const std::optional<Card>& card) {
  if (card) cards_.push_back(*card);
}

std::optional<Card> Deck::GetCard(int index) const {
  if (index < 0 || index >= RemainingCards()) return std::nullopt;
  return cards_[static_cast<std::size_t>(index)];
}

std::optional<Card> Deck::GetRandomCard() const {
  if (cards_.empty()) return std::nullopt;
  std::uniform_int_distribution<std::size_t> pick(0, cards_.size() - 1);
  return cards_[pick(pickSource())];
}

void Deck::SortAscending() {
  std::stable_sort(cards_.begin(), cards_.end(),
                   [](const Card& a, const Card& b) { return a.CompareTo(b) < 0; });
}

}  // namespace CardGame
