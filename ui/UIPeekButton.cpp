/*
 * Turns a tap into a choice between a video and coins, and carries it out: the video reports to
 * VideoEnded, coins go through PayWithCoins, and both end in the session's Peek. The game may end
 * while the dialog or video is up, so each step looks the session up again. The callbacks hold a
 * Handle and do nothing once the button is gone.
 */
#include "ui/UIPeekButton.h"

#include "cardgame/GameManager.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"
#include "runtime/Translator.h"
#include "services/AdsManager.h"
#include "ui/DialogBox.h"

void UIPeekButton::awake() {
  subscriptions_.clear();
  if (auto* b = button.get()) subscriptions_.push_back(b->onClick.add([this] { Offer(); }));
}

void UIPeekButton::onDisable() { subscriptions_.clear(); }

void UIPeekButton::Offer() {
  auto* session = services.session.get();
  if (!session || !session->CanPeek()) {
    DialogBox::ShowToastMessage(rt::tr("A peek works while a game is in play"), 2.0f);
    return;
  }
  DialogRequest request;
  request.title = rt::tr("Peek at every card?");
  request.body = rt::fill(rt::tr("Every card shows for a second, and the clock waits. A game with a peek "
                                 "earns its XP but does not go on the boards. Watch a video, or pay {price} coins."),
                          {{"price", rt::num(kPriceCoins)}});
  request.yes = rt::tr("Watch a video");
  request.no = rt::fill(rt::tr("{price} coins"), {{"price", rt::num(kPriceCoins)}});
  request.cancelControl = true;
  rt::Handle<UIPeekButton> self(this);
  request.callback = [self](bool video, bool didCancel) {
    auto* w = self.get();
    // The dialog's "no" is the coins button, so a dismissal must be sorted out first or it would
    // fall through to the payment.
    if (!w || didCancel) return;
    if (!video) {
      w->PayWithCoins();
      return;
    }
    auto* ads = w->services.ads.get();
    if (!ads || !ads->rewardVideoReady()) {
      DialogBox::ShowToastMessage(rt::tr("No video to watch right now"), 2.0f);
      return;
    }
    w->waitingForVideo_ = true;
    ads->ShowRewardVideo([self](bool completed, int) {
      if (auto* b = self.get()) b->VideoEnded(completed);
    });
  };
  DialogBox::Show(std::move(request));
}

void UIPeekButton::VideoEnded(bool completed) {
  waitingForVideo_ = false;
  if (!completed) {
    DialogBox::ShowToastMessage(rt::tr("The video was closed early: no peek"), 2.0f);
    return;
  }
  auto* session = services.session.get();
  if (!session || !session->Peek()) rt::Log::info("Peek: the game ended before the video did");
}

void UIPeekButton::PayWithCoins() {
  auto* session = services.session.get();
  // Tested again before any coins are taken, as the game may have ended since Offer checked it.
  if (!session || !session->CanPeek()) return;
  if (PlayerProfile::totalCoins() < kPriceCoins) {
    DialogBox::ShowToastMessage(rt::tr("Not enough coins"), 2.0f);
    return;
  }
  PlayerProfile::SubtractCoins(kPriceCoins);
  session->Peek();
}
