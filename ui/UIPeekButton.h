// UIPeekButton: the game-play screen's PeekButton. Offers a peek at every face (see
// GameManager::Peek) for a rewarded video or for coins; the video pays only when the ad layer
// reports it watched to its end, and coins only when the balance holds the price. The peek
// then starts as soon as the board is uncovered. Lives on an always-active object; main thread
// only.
#pragma once

#include <vector>

#include "runtime/Button.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/GameServices.h"

class UIPeekButton : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  static constexpr int kPriceCoins = 50;

  rt::Handle<rt::Button> button;

  // What a tap does: the offer, or a word on why there is none now.
  void Offer();
  // The rewarded video's answer: a peek only for a video watched to its end.
  void VideoEnded(bool completed);
  void PayWithCoins();

  void awake() override;
  void onDisable() override;

 private:
  std::vector<rt::Subscription> subscriptions_;
  bool waitingForVideo_ = false;
};
