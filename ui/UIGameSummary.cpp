// The interval is counted in frame time, so a test drives it with the runtime's clock. The ad is
// watched every frame: the summary may already be up when it comes, or still waiting for a
// loss's reveal.
#include "ui/UIGameSummary.h"

#include <algorithm>

#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"
#include "services/AdsManager.h"

namespace {

void setText(const rt::Handle<rt::TextLabel>& label, const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}

bool adShowing(const GameServices& services) {
  auto* ads = services.ads.get();
  return ads && ads->showingFullScreenAd();
}

}  // namespace

int UIGameSummary::StarsFor(int score, int pairs) {
  const int flawless = 100 + 20 * std::max(pairs, 0);
  if (score * 4 >= flawless * 3) return 3;
  if (score * 2 >= flawless) return 2;
  return 1;
}

void UIGameSummary::Show(bool won, int best, bool newBest) {
  auto* session = services.session.get();
  const rules::Game* game = session ? session->game() : nullptr;
  if (!game || !game->over()) return;
  const int total = game->matches() + game->pairsLeft();
  stars_ = StarsFor(game->score(), total);
  newBest_ = newBest;
  if (auto* l = headline.get()) {
    l->setText(won ? rt::tr("Board cleared!") : rt::tr("Out of time"));
    l->setColor(won ? wonColor : lostColor);
  }
  setText(score, rt::fill(rt::tr("Score {n}"), {{"n", rt::num(game->score())}}));
  setText(timeLeft, rt::fill(rt::tr("Time left {n} s"), {{"n", rt::num(game->secondsLeft())}}));
  setText(matches, rt::fill(rt::tr("Matches {n} of {total}"), {{"n", rt::num(game->matches())}, {"total", rt::num(total)}}));
  setText(mistakes, rt::fill(rt::tr("Mistakes {n}"), {{"n", rt::num(game->mismatches())}}));
  setText(this->best, rt::fill(rt::tr("Best {n}"), {{"n", rt::num(best)}}));
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (auto* s = stars[i].get()) s->setColor(static_cast<int>(i) < stars_ ? earnedStar : unearnedStar);
  setExtraLine("");
  adCovered_ = adShowing_ = adShowing(services);
  // A lost game's faces are revealed first; the summary must not hide them.
  waitLeft_ = won ? 0.0f : MemoryCardGame::LOSS_REVEAL_TIME;
  state_ = State::Waiting;
  if (waitLeft_ <= 0) {
    state_ = State::Showing;
    setVisible(true);
  }
}

void UIGameSummary::setExtraLine(const std::string& text) {
  if (auto* l = extraLine.get()) {
    l->setText(text);
    l->sceneObject().setActive(!text.empty());
  }
}

void UIGameSummary::update() {
  if (state_ == State::Idle) return;
  const float dt = runtime().clock().deltaTime();
  const bool ad = adShowing(services);
  const bool adClosed = adShowing_ && !ad;
  adShowing_ = ad;
  if (ad) adCovered_ = true;
  auto* session = services.session.get();
  switch (state_) {
    case State::Waiting:
      waitLeft_ -= dt;
      if (waitLeft_ > 0) break;
      state_ = State::Showing;
      setVisible(true);
      [[fallthrough]];
    case State::Showing:
      if (adClosed && adCovered_) {
        // The player saw the ad, not the summary: it comes again before the next preview.
        state_ = State::AfterAd;
        holdLeft_ = AFTER_AD_TIME;
        setVisible(true);
      } else if (!ad && !(session && session->gameOver())) {
        hide();  // the next deal (or a restart) has come
      }
      break;
    case State::AfterAd:
      holdLeft_ -= dt;
      if (holdLeft_ <= 0) hide();
      break;
    case State::Idle: break;
  }
}

void UIGameSummary::setVisible(bool on) {
  if (auto* p = panel.get()) p->setActive(on);
  // The badge's own pop ends by hiding it; a summary shown again brings it back.
  if (auto* b = newBestBadge.get(); b && on && newBest_ && state_ == State::AfterAd) {
    b->setActive(true);
    b->rect().setLocalScale({1, 1, 1});
  }
}

void UIGameSummary::hide() {
  state_ = State::Idle;
  setVisible(false);
  if (auto* b = newBestBadge.get()) b->setActive(false);
}
