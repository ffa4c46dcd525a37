// The card view: drawing, tap rules, flip timing and the selection event, closing and fading.
#include "CardGameFixture.h"
#include "cardgame/Deck.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/TextLabel.h"

using CardGame::Card;
using CardGame::CardRank;
using CardGame::CardSuit;

namespace {
// Exercises a single card view on a dealt board. Time is advanced in small steps to look at a flip
// or fade before, during and after its end, and three signals are read: the face-down flag,
// whether a tween runs, and the selection event counted by the fixture. The flag changes when an
// action is accepted, whereas the event comes only when an opening flip has finished.
const rt::Color kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1};
}

class CardView : public CardGameFixture {
 protected:
  int selections = 0;
  UICard* lastSelected = nullptr;
  rt::Subscription sub;

  void SetUp() override {
    build({4, 4});
    // The event is static and shared by all views, so the count covers the whole board; the
    // subscription is kept as a member to last for the test.
    sub = UICard::onCardSelectedEvent.add([this](UICard* c) {
      ++selections;
      lastSelected = c;
    });
  }
  // The tap sound stands for an accepted tap, since a refused one plays nothing.
  int taps() const { return played("FX/ButtonTap"); }
  // A dealt card, face down and at rest.
  UICard* faceDownCard() {
    playAndWaitFaceDown();
    return boardCards().front();
  }
};

TEST_F(CardView, DrawsRankSuitAndPictures) {
  const auto assets = CardAssetsReference::fromArtFolder();
  struct Case {
    // Thirteen cards per suit, so 12 + 26 = 38 is the last card of the third suit, the ace of
    // hearts, and 11 + 39 = 50 is the king of spades.
    int deckIndex;
    const char* text;
    rt::Color color;
    std::string big, small;
  };
  const Case cases[] = {
      {8, "10", kBlack, assets.clubSprite(), assets.clubSprite()},           // ten of clubs
      {12 + 26, "A", kRed, assets.heartSprite(), assets.heartSprite()},      // ace of hearts
      {11 + 39, "K", kBlack, assets.kingSprite(), assets.spadeSprite()},     // king of spades
      {9 + 13, "J", kRed, assets.jackSprite(), assets.diamondSprite()},      // jack of diamonds
      {10 + 13, "Q", kRed, assets.queenSprite(), assets.diamondSprite()},    // queen of diamonds
  };
  for (const auto& c : cases) {
    auto* view = board->uiCardsPool1()[c.deckIndex].get();
    SCOPED_TRACE(view->card().StylizedName());
    EXPECT_EQ(view->cardRankText->text(), c.text);
    EXPECT_EQ(view->cardRankText->color(), c.color);
    EXPECT_EQ(view->cardSuitBigImage->sprite(), c.big);
    EXPECT_EQ(view->cardSuitSmallImage->sprite(), c.small);
    EXPECT_EQ(view->cardFaceImage->sprite(), assets.cardFaceSprite());
    EXPECT_EQ(view->cardBGImage->sprite(), assets.cardBGSprites().front());
    EXPECT_FALSE(view->cardSelectionTintImage->sceneObject().activeSelf());
  }

  // A joker takes its picture from the suit and has no small symbol.
  auto& joker = board->uiCardTemplate.instantiate(*pool).getComponent<UICard>()->sceneObject();
  auto* view = joker.getComponent<UICard>();
  view->SetupCard(Card(CardRank::Jocker, CardSuit::Jocker, 0), assets);
  EXPECT_EQ(view->cardRankText->text(), "JK");
  EXPECT_EQ(view->cardSuitBigImage->sprite(), assets.jokerSprite());
  EXPECT_FALSE(view->cardSuitSmallImage->sceneObject().activeSelf());
  EXPECT_EQ(joker.name(), "Jocker_Jocker");
}

TEST_F(CardView, AnAcceptedTapSelectsOnceWhenTheFlipEnds) {
  UICard* card = faceDownCard();
  audio->clearCalls();
  card->OpenCard();
  EXPECT_EQ(taps(), 1);
  EXPECT_TRUE(card->tweening());
  EXPECT_FALSE(card->cardFoldedDown());
  card->OpenCard();  // during its own flip
  EXPECT_EQ(taps(), 1);

  // The flip takes 0.4 s: 0.22 s is just past the middle, 0.35 s is still before the end, and 0.45
  // s is after it.
  advance(0.22);
  EXPECT_FALSE(card->cardBGImage->sceneObject().activeSelf());  // back hidden at mid-flip
  advance(0.13);
  EXPECT_EQ(selections, 0);
  advance(0.1);
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(lastSelected, card);
  EXPECT_FALSE(card->tweening());
  // The flip works on the scale, so it has to end exactly where it began or the card would stay
  // distorted.
  EXPECT_EQ(card->rect().localScale(), card->defaultScale());

  card->OpenCard();  // face up now
  advance(0.5);
  EXPECT_EQ(taps(), 1);
  EXPECT_EQ(selections, 1);
}

TEST_F(CardView, TapsAfterGameOverAreRefused) {
  UICard* card = faceDownCard();
  // Calls the session's handler directly; from then on the session takes no taps and the board's
  // open rule refuses them.
  session->onGameOver(false, 45);
  audio->clearCalls();
  card->OpenCard();
  advance(0.5);
  EXPECT_EQ(taps(), 0);
  EXPECT_EQ(selections, 0);
  EXPECT_TRUE(card->cardFoldedDown());
}

TEST_F(CardView, CloseIsIgnoredFaceDownUnlessForcedAndNeverSelects) {
  UICard* card = faceDownCard();
  card->CloseCard(false);
  EXPECT_FALSE(card->tweening());

  card->CloseCard(true);
  EXPECT_TRUE(card->tweening());
  advance(0.45);
  EXPECT_TRUE(card->cardFoldedDown());
  EXPECT_FALSE(card->tweening());
  EXPECT_TRUE(card->cardBGImage->sceneObject().activeSelf());
  EXPECT_EQ(selections, 0);

  // A delayed close marks the card at once and flips later.
  card->ResetCard();
  EXPECT_FALSE(card->cardFoldedDown());
  card->CloseCard(false, 0.5f);
  EXPECT_TRUE(card->cardFoldedDown());
  EXPECT_FALSE(card->tweening());
  // The 0.5 s delay is over and the flip has only just begun, hence still tweening.
  advance(0.55);
  EXPECT_TRUE(card->tweening());
}

TEST_F(CardView, ForcedCloseRestartsARunningFlip) {
  UICard* card = faceDownCard();
  card->OpenCard();
  advance(0.1);
  // Replaces the opening flip a quarter of the way through, so the interrupted opening must not
  // raise its selection later.
  card->CloseCard(true);
  advance(0.45);
  EXPECT_TRUE(card->cardFoldedDown());
  EXPECT_FALSE(card->tweening());
  EXPECT_TRUE(card->cardBGImage->sceneObject().activeSelf());
  EXPECT_EQ(card->rect().localScale(), card->defaultScale());
  EXPECT_EQ(selections, 0);
}

TEST_F(CardView, FadeCallsBackThenDeactivatesAtFullOpacity) {
  UICard* card = faceDownCard();
  UICard* seen = nullptr;
  bool activeInCallback = false;
  card->HideCard([&](UICard* c) {
    seen = c;
    activeInCallback = c->sceneObject().activeSelf();
  });
  // Half of the 0.5 s fade, so the opacity should be near one half; the tolerance allows for whole
  // frames.
  advance(0.25);
  auto* group = card->sceneObject().getComponent<rt::AlphaGroup>();
  EXPECT_NEAR(group->alpha(), 0.5f, 0.05f);
  advance(0.3);
  EXPECT_EQ(seen, card);
  EXPECT_TRUE(activeInCallback);
  EXPECT_FALSE(card->sceneObject().activeSelf());
  // Restored after the view is hidden; otherwise a card dealt again from the pool would be
  // invisible.
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}
