// Card values and deck generation order.
#include <gtest/gtest.h>

#include "cardgame/Card.h"
#include "cardgame/Deck.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

using namespace CardGame;

// Checks card comparison, names and deck contents by building decks directly and reading their
// card list. Generation order is pinned first, since later checks find a card's twin by index.
// Comparison is then tested by itself, and the sort check relies on that same comparison to judge
// neighbouring cards.
TEST(Deck, OneCopyIsTheFixedFiftyTwoCardOrder) {
  // Created before the deck, because the size message is logged while the deck is being
  // constructed.
  rt::LogCapture log;
  Deck deck(1);
  ASSERT_EQ(deck.RemainingCards(), 52);
  EXPECT_TRUE(log.has("Deck size 52"));
  for (int i = 0; i < 52; ++i) {
    const auto& c = deck.cards()[i];
    // Suits run in blocks of 13 with ranks rising inside each: index 0 gives suit 1, rank 2, and
    // index 51 gives suit 4, rank 14.
    EXPECT_EQ(static_cast<int>(c.suit()), 1 + i / 13) << i;
    EXPECT_EQ(static_cast<int>(c.rank()), 2 + i % 13) << i;
    EXPECT_EQ(c.deckID(), 0);
  }
  EXPECT_EQ(deck.cards().front().StylizedName(), "Club_Two");
  EXPECT_EQ(deck.cards().back().StylizedName(), "Spade_Ace");
  ASSERT_TRUE(deck.GetCard(51));
  EXPECT_EQ(deck.GetCard(51)->StylizedName(), "Spade_Ace");
  EXPECT_FALSE(deck.GetCard(52));
  EXPECT_FALSE(deck.GetCard(-1));
}

TEST(Deck, CopiesAreTwinsByIndexAndJokersFollowEachCopy) {
  rt::LogCapture log;
  Deck two(2);
  ASSERT_EQ(two.RemainingCards(), 104);
  EXPECT_TRUE(log.has("Deck size 52"));
  EXPECT_TRUE(log.has("Deck size 104"));
  for (int i = 0; i < 52; ++i) {
    // Equal despite different deck IDs, because the comparison leaves the ID out.
    EXPECT_EQ(two.cards()[i].CompareTo(two.cards()[i + 52]), 0);
    EXPECT_EQ(two.cards()[i].deckID(), 0);
    EXPECT_EQ(two.cards()[i + 52].deckID(), 1);
  }
  Deck a(1), b(1);
  for (int i = 0; i < 52; ++i) EXPECT_EQ(a.cards()[i].CompareTo(b.cards()[i]), 0);

  Deck withJoker(1, true);
  ASSERT_EQ(withJoker.RemainingCards(), 53);
  EXPECT_EQ(static_cast<int>(withJoker.cards().back().rank()), 15);
  EXPECT_EQ(static_cast<int>(withJoker.cards().back().suit()), 0);
  EXPECT_EQ(withJoker.cards().back().StylizedName(), "Jocker_Jocker");
}

TEST(Card, CompareToRanksFirstThenSuitsAndIgnoresDeck) {
  struct Case {
    Card a, b;
    int expected;
  };
  // Suit only breaks rank ties, so the Ace of Clubs beats the Two of Spades, and the joker wins by
  // rank 15 although its suit is 0.
  const Case cases[] = {
      {{CardRank::Queen, CardSuit::Heart, 0}, {CardRank::Queen, CardSuit::Spade, 0}, -1},
      {{CardRank::Ace, CardSuit::Club, 0}, {CardRank::Two, CardSuit::Spade, 0}, 1},
      {{CardRank::Two, CardSuit::Spade, 0}, {CardRank::Three, CardSuit::Club, 0}, -1},
      {{CardRank::Ten, CardSuit::Diamond, 0}, {CardRank::Ten, CardSuit::Diamond, 1}, 0},
      {{CardRank::Jocker, CardSuit::Jocker, 0}, {CardRank::Ace, CardSuit::Spade, 0}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.CompareTo(c.b), c.expected) << c.a.StylizedName() << " vs " << c.b.StylizedName();
    EXPECT_EQ(c.b.CompareTo(c.a), -c.expected);
  }
  EXPECT_EQ(Card(CardRank::Ten, CardSuit::Diamond, 0).StylizedName(), "Diamond_Ten");
  EXPECT_TRUE(Card(CardRank::Ten, CardSuit::Diamond, 1).IsFromDeck(1));
  EXPECT_FALSE(Card(CardRank::Ten, CardSuit::Diamond, 1).IsFromDeck(0));
}

TEST(Deck, ListOperations) {
  rt::Runtime runtime;  // the shuffle draws from its random source
  Deck deck(1);
  deck.Shuffle();
  deck.SortAscending();
  // Strictly less holds only because a single copy has no equal cards; twins from two copies would
  // compare as 0.
  for (int i = 1; i < 52; ++i) EXPECT_LT(deck.cards()[i - 1].CompareTo(deck.cards()[i]), 0);
  EXPECT_EQ(deck.cards().front().StylizedName(), "Club_Two");

  deck.ReturnCardToDeck(std::nullopt);
  EXPECT_EQ(deck.RemainingCards(), 52);
  // The card goes to the back with its own deck ID, even though this deck was built with ID 0
  // only.
  deck.ReturnCardToDeck(Card(CardRank::Jocker, CardSuit::Jocker, 3));
  EXPECT_EQ(deck.cards().back().deckID(), 3);

  Deck empty(0);
  EXPECT_TRUE(empty.isDeckEmpty());
  EXPECT_FALSE(empty.GetRandomCard());
  EXPECT_TRUE(deck.GetRandomCard());
  EXPECT_EQ(deck.RemainingCards(), 53);  // picking leaves the card in the deck
}
