// UICard: the on-screen view of one card on the memory board. Draws its Card once, turns face
// up when tapped, face down when the board asks, and fades out when its pair is found.
//
// States: face up -> closing -> face down -> opening -> face up (+ selection event); a fade
// can run from any of them. A flip is two 0.2 s scale halves (linear, then ease-out-back); the
// back is shown or hidden between them. Taps are accepted only face down, not flipping, and
// while canOpen allows (the session takes taps: its game runs, unpaused and uncovered). Built by
// the card template; the board owns the object tree through its pool holder and grid and hands
// each view its ports. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "cardgame/Card.h"
#include "cardgame/CardAssetsReference.h"
#include "cardgame/CardThemes.h"
#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"
#include "runtime/PointerHandler.h"

namespace rt {
class AlphaGroup;
class Image;
class Rect;
class TextLabel;
}  // namespace rt

class UICard : public rt::Component, public rt::PointerHandler {
 public:
  static constexpr float CARDFLIPTIME = 0.2f;
  static constexpr float HIDETIME = 0.5f;

  // Raised at the end of every opening flip with the view.
  static inline rt::Event<UICard, UICard*> onCardSelectedEvent;

  // --- set-up references, filled by the card template ---
  rt::Handle<rt::Image> cardFaceImage;
  rt::Handle<rt::Image> cardBGImage;
  rt::Handle<rt::Image> cardSuitBigImage;
  rt::Handle<rt::Image> cardSuitSmallImage;
  rt::Handle<rt::TextLabel> cardRankText;
  rt::Handle<rt::Image> cardSelectionTintImage;

  // --- ports, handed down by the board ---
  // Plays the tap sound; empty plays nothing.
  std::function<void(AudioClips clip)> playEffect;
  // Whether a tap may open the card now; asked only for a tap the card itself would take (face
  // down, at rest), so it may act on it (the board forwards it to the rules). Empty allows.
  std::function<bool()> canOpen;

  bool cardFoldedDown() const { return cardFoldedDown_; }
  bool tweening() const { return tweening_; }
  rt::Rect* myRect() const { return myRect_.get(); }
  // REQUIRES: SetupCard has run.
  const CardGame::Card& card() const;
  bool hasCard() const { return card_.has_value(); }
  rt::Vec3 defaultScale() const { return defaultScale_; }

  // Once per view at start-up: records the current scale as the resting one, draws `card` and
  // names the object after it. REQUIRES: assets hold at least one card back.
  void SetupCard(const CardGame::Card& card, const CardAssetsReference& assets);
  // Draws the card in `look` from the next deal on: a theme's picture `picture` (0..25) on the
  // plain face, or the classic drawing when the look has no theme; the look's back, else the
  // theme's, else the classic one. REQUIRES: SetupCard has run.
  void ApplyLook(const CardLook& look, int picture, const CardAssetsReference& assets);
  // The picture the face shows now (a theme's, or the classic suit or figure sprite).
  std::string pictureSprite() const;
  // The tap handler.
  void OpenCard();
  // Turns face up now, whatever the card is doing (a replayed tap, which the rules have taken).
  void TurnFaceUp();
  // Turns face down (after `delay` seconds when > 0). Ignored on a face-down or flipping card
  // unless forceFold, which also restarts a running flip.
  void CloseCard(bool forceFold, float delay = 0.0f);
  // Fades out over 0.5 s, then calls `callback`, deactivates the object and restores alpha 1.
  void HideCard(std::function<void(UICard*)> callback = {});
  // At rest, face up, without animation: a running flip, fade or delayed close is dropped (it
  // would otherwise finish on the next deal), scale and opacity are restored, the back hidden.
  void ResetCard();
  // At rest, face down, without animation (a game brought back where it stood).
  void ShowFaceDown();
  // Turns face up without a sound (the board shows what was left of a lost game, or a peek).
  void Reveal();
  // Turns a card Reveal turned up face down again (a peek's end); its next opening is a
  // selection again.
  void Conceal();
  // Shakes side to side about its place for `duration` seconds (a mismatched pair as it turns
  // back); a shake already running restarts from the same place. ResetCard stops it with the
  // card back in its place.
  void Shake(float amplitude, float duration);
  bool shaking() const { return shakeTween_ != 0; }

  void onPointerClick(const rt::PointerEvent&) override { OpenCard(); }

 private:
  void UpdateCardValue(const CardAssetsReference& assets);
  void FlipCard();
  void setBackVisible(bool visible);

  bool cardFoldedDown_ = false;
  bool tweening_ = false;
  bool revealed_ = false;  // turned up by Reveal (until the next reset)
  rt::Handle<rt::Rect> myRect_;
  rt::Handle<rt::AlphaGroup> canvasGroup_;
  std::optional<CardGame::Card> card_;
  rt::Vec3 defaultScale_{1, 1, 1};
  std::uint64_t flipTween_ = 0;  // the running half of a flip, so a forced close can restart it
  std::uint64_t shakeTween_ = 0;
  rt::Vec2 shakeHome_{};  // where a shake started, and ends
};
