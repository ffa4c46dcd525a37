// Card view: drawing, the two-phase flip, the fade and the tap rules.
#include "cardgame/UICard.h"

#include <cassert>
#include <string>
#include <utility>

#include "cardgame/MemoryCardGame.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "runtime/Tweener.h"

using CardGame::CardRank;
using CardGame::CardSuit;

namespace {
constexpr rt::Color kBlack{0, 0, 0, 1};
constexpr rt::Color kRed{1, 0, 0, 1};

// An empty name hides the image's object, and a later real name brings it back.
void setSprite(const rt::Handle<rt::Image>& image, const std::string& sprite) {
  if (auto* i = image.get()) {
    i->setSprite(sprite);
    i->sceneObject().setActive(!sprite.empty());
  }
}
}  // namespace

const CardGame::Card& UICard::card() const {
  assert(card_ && "UICard::card before SetupCard");
  return *card_;
}

void UICard::SetupCard(const CardGame::Card& card, const CardAssetsReference& assets) {
  assert(!assets.cardBGSprites().empty() && "card assets need at least one card back");
  myRect_ = &rect();
  canvasGroup_ = sceneObject().getComponent<rt::AlphaGroup>();
  if (auto* tint = cardSelectionTintImage.get()) tint->sceneObject().setActive(false);
  // Must be read while the card is at rest: flips end at this scale and ResetCard returns to it.
  defaultScale_ = rect().localScale();
  card_ = card;
  UpdateCardValue(assets);
  sceneObject().setName(card.StylizedName());
}

// Redraws the face and back completely from the card's suit and rank, so it also undoes an earlier
// theme.
void UICard::UpdateCardValue(const CardAssetsReference& assets) {
  const auto& c = *card_;
  if (auto* face = cardFaceImage.get()) face->setSprite(assets.cardFaceSprite());
  if (auto* back = cardBGImage.get()) back->setSprite(assets.cardBGSprites().front());

  std::string suitSprite;
  rt::Color textColor = kBlack;
  switch (c.suit()) {
    case CardSuit::Club: suitSprite = assets.clubSprite(); break;
    case CardSuit::Diamond: suitSprite = assets.diamondSprite(); textColor = kRed; break;
    case CardSuit::Heart: suitSprite = assets.heartSprite(); textColor = kRed; break;
    case CardSuit::Spade: suitSprite = assets.spadeSprite(); break;
    // Leaves the suit sprite empty, which hides the small corner image.
    case CardSuit::Jocker: break;
  }

  std::string rankText;
  // Number cards and aces keep the suit as their big picture; figures replace it below.
  std::string bigSprite = suitSprite;
  switch (c.rank()) {
    case CardRank::Jack: rankText = "J"; bigSprite = assets.jackSprite(); break;
    case CardRank::Queen: rankText = "Q"; bigSprite = assets.queenSprite(); break;
    case CardRank::King: rankText = "K"; bigSprite = assets.kingSprite(); break;
    case CardRank::Ace: rankText = "A"; break;
    case CardRank::Jocker: rankText = "JK"; break;
    default: rankText = std::to_string(static_cast<int>(c.rank())); break;
  }
  // The joker suit decides the big picture whatever the rank.
  if (c.suit() == CardSuit::Jocker) bigSprite = assets.jokerSprite();

  if (auto* text = cardRankText.get()) {
    text->setText(rankText);
    text->setColor(textColor);
  }
  setSprite(cardSuitBigImage, bigSprite);
  setSprite(cardSuitSmallImage, suitSprite);
}

void UICard::ApplyLook(const CardLook& look, int picture, const CardAssetsReference& assets) {
  auto* big = cardSuitBigImage.get();
  // The classic layout leaves room for the rank in the corner; a theme's picture takes the middle.
  if (big) {
    big->rect().setAnchoredPosition(look.theme ? rt::Vec2{0, 0} : rt::Vec2{12, -28});
    big->rect().setSizeDelta(look.theme ? rt::Vec2{214, 214} : rt::Vec2{170, 210});
  }
  // The classic drawing goes first, as the base. If the theme has no picture at this index, the
  // rank, suit and face stay classic.
  UpdateCardValue(assets);
  if (look.theme && picture >= 0 && picture < static_cast<int>(look.theme->pictures.size())) {
    if (auto* text = cardRankText.get()) text->setText("");
    setSprite(cardSuitSmallImage, "");
    setSprite(cardSuitBigImage, look.theme->pictures[static_cast<std::size_t>(picture)]);
  }
  std::string back = !look.back.empty() ? look.back : look.theme ? look.theme->back : std::string();
  if (!back.empty())
    if (auto* b = cardBGImage.get()) b->setSprite(back);
}

std::string UICard::pictureSprite() const {
  auto* big = cardSuitBigImage.get();
  return big ? big->sprite() : std::string();
}

// Testing mode skips the conditions altogether. Otherwise canOpen stands last in the chain, so
// short-circuiting keeps it from being called for a card that is face up or flipping.
void UICard::OpenCard() {
  // The open rule is asked only for a tap the card itself would take: it may act on it.
  if (!MemoryCardGame::isTesting && !(cardFoldedDown_ && !tweening_ && (!canOpen || canOpen()))) return;
  cardFoldedDown_ = false;
  FlipCard();
  if (playEffect) playEffect(AudioClips::ButtonTap);
}

// Asks neither canOpen nor the card's state. Unless the card was revealed, the flip still ends in
// a selection event.
void UICard::TurnFaceUp() {
  stopAllTasks();  // a delayed close must not follow
  cardFoldedDown_ = false;
  FlipCard();
  if (playEffect) playEffect(AudioClips::ButtonTap);
}

void UICard::CloseCard(bool forceFold, float delay) {
  if ((cardFoldedDown_ || tweening_) && !forceFold) return;
  if (MemoryCardGame::isTesting) return;
  // Set before any delay has passed, so cardFoldedDown() is already true while the face still
  // shows, and a second unforced close is ignored.
  cardFoldedDown_ = true;
  if (delay > 0) {
    invoke(delay, [this] { FlipCard(); });
  } else {
    FlipCard();
  }
}

// Takes its direction from cardFoldedDown_, which callers set first. The flag is read at the
// midpoint and again at the end, not captured at the start.
void UICard::FlipCard() {
  auto& tweener = runtime().tweener();
  // A forced close restarts a running flip: the old halves must not finish on top of it.
  tweener.cancel(flipTween_);
  tweening_ = true;
  // Starts from the current scale, so a restarted flip does not jump.
  const rt::Vec3 from = rect().localScale();
  // Zero width makes the card edge-on, which hides the swap of sides; the height grows slightly,
  // from 1 to 1.1 for example.
  const rt::Vec3 narrow{0, from.y + 0.1f, 0};
  auto handle = tweener.to<rt::Vec3>(this, from, narrow, CARDFLIPTIME,
                                     [this](const rt::Vec3& s) { rect().setLocalScale(s); });
  handle.ease(rt::EaseType::Linear).onEnd([this, narrow] {
    setBackVisible(cardFoldedDown_);
    auto second = runtime().tweener().to<rt::Vec3>(
        this, narrow, defaultScale_, CARDFLIPTIME, [this](const rt::Vec3& s) { rect().setLocalScale(s); });
    second.ease(rt::EaseType::EaseOutBack).onEnd([this] {
      // Cleared before the event is raised, so a listener finds the card at rest and its unforced
      // CloseCard is not ignored.
      tweening_ = false;
      flipTween_ = 0;
      if (!cardFoldedDown_ && !revealed_) onCardSelectedEvent.raise(this);
    });
    // From here a cancel must hit the second half, so its id replaces that of the finished first
    // half.
    flipTween_ = second.id();
  });
  flipTween_ = handle.id();
}

// The tween belongs to `this`, so ResetCard's cancel by owner covers the fade too.
void UICard::HideCard(std::function<void(UICard*)> callback) {
  auto handle = runtime().tweener().to<float>(this, 1.0f, 0.0f, HIDETIME, [this](const float& a) {
    if (auto* g = canvasGroup_.get()) g->setAlpha(a);
  });
  handle.ease(rt::EaseType::Linear).onEnd([this, callback = std::move(callback)] {
    // The callback runs while the object is still active. Alpha returns to 1 after deactivation,
    // so the card does not flash back into view.
    if (callback) callback(this);
    sceneObject().setActive(false);
    if (auto* g = canvasGroup_.get()) g->setAlpha(1.0f);
  });
}

void UICard::Shake(float amplitude, float duration) {
  auto& tweener = runtime().tweener();
  if (shakeTween_ != 0) {
    tweener.cancel(shakeTween_);
  } else {
    // The home is recorded only when no shake is running. With home x = 100 and a shake now at
    // 112, recording again would leave the card at 112 for good.
    shakeHome_ = rect().anchoredPosition();
  }
  const rt::Vec2 home = shakeHome_;
  auto handle = tweener.to<float>(this, 0.0f, amplitude, duration, [this, home](const float& dx) {
    rect().setAnchoredPosition({home.x + dx, home.y});
  });
  handle.ease(rt::EaseType::Shake).onEnd([this, home] {
    rect().setAnchoredPosition(home);
    shakeTween_ = 0;
  });
  shakeTween_ = handle.id();
}

void UICard::ResetCard() {
  revealed_ = false;
  // Has to come before shakeTween_ is cleared, as the id tells whether there is a place to return
  // to.
  if (shakeTween_ != 0) rect().setAnchoredPosition(shakeHome_);
  shakeTween_ = 0;
  // Cancels by owner, which takes in the flip, the fade and the shake at once.
  runtime().tweener().cancel(this);
  stopAllTasks();
  tweening_ = false;
  flipTween_ = 0;
  rect().setLocalScale(defaultScale_);
  if (auto* g = canvasGroup_.get()) g->setAlpha(1.0f);
  setBackVisible(false);
  cardFoldedDown_ = false;
}

void UICard::Reveal() {
  if (!cardFoldedDown_) return;
  // A delayed close sets the face-down flag early, so its flip may still be pending here; it is
  // dropped.
  stopAllTasks();
  cardFoldedDown_ = false;
  revealed_ = true;  // shown, not selected: its flip raises no selection
  FlipCard();
}

void UICard::Conceal() {
  revealed_ = false;
  // Forced, because a card still turning up is flipping and would ignore a plain close.
  CloseCard(true, 0.0f);
}

void UICard::ShowFaceDown() {
  // Goes first, since the reset itself leaves the card face up with its back hidden.
  ResetCard();
  cardFoldedDown_ = true;
  setBackVisible(true);
}

void UICard::setBackVisible(bool visible) {
  if (auto* back = cardBGImage.get()) back->sceneObject().setActive(visible);
}
