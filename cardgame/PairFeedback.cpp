/*
 * Turns a judged pair into brief animations. OnPairJudged is the entry: it updates the streak
 * label, then either shakes the cards or spawns a burst per card and one rising text at their mean
 * position. Such an effect is an object under `layer` with one tween that moves it, fades it and
 * destroys it at the end. Tweens and lists refer to these objects through handles, so one that
 * disappears early is skipped. The lists rising_ and bursts_ feed the state report and are swept
 * when the next effect spawns.
 */
#include "cardgame/PairFeedback.h"

#include <algorithm>
#include <cmath>

#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "runtime/Device.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "runtime/Translator.h"
#include "runtime/Tweener.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kStarSize = 36;
constexpr rt::Vec2 kPointsSize{220, 96};  // room for "+20" at its size
}  // namespace

void PairFeedback::onEnable() {
  // The status line changes at every deal (to empty) and at a game's end: either way the
  // streak shown so far is over.
  status_ = GameManager::onStatusUpdateEvent.add([this](const std::string&) { ShowStreak(0); });
  // The registry pointer is read here, so it has to be set before the component is enabled.
  if (stateRegistry) stateSection_ = stateRegistry->provide([this] { return state(); });
}

// Both registrations hold lambdas that capture `this`, so they are dropped here. Effects already
// in flight are not cancelled; they finish on their own tweens.
void PairFeedback::onDisable() {
  status_.reset();
  stateSection_.reset();
}

void to_json(nlohmann::json& out, const FeedbackState& f) {
  // An unset system preference is written as an explicit null, which keeps "unknown" apart from
  // false.
  out = {{"reducedMotion", f.reducedMotion},
         {"systemReducedMotion", f.systemReducedMotion ? nlohmann::json(*f.systemReducedMotion) : nlohmann::json(nullptr)},
         {"streak", f.streak},
         {"rising", f.rising},
         {"bursts", f.bursts},
         {"shaking", f.shaking}};
}

FeedbackState PairFeedback::state() const {
  FeedbackState out;
  // Without a session the streak reads 0 and no cells are listed; the effects are still reported.
  const GameManager* game = session.get();
  if (const MemoryCardGame* board = game ? game->memoryCardGame.get() : nullptr)
    for (const auto& handle : board->uiGameCards())
      if (const UICard* view = handle.get(); view && view->shaking()) out.shaking.push_back(board->cellOf(*view));
  // Sorted by cell, so the report does not depend on the order the board keeps its views in.
  std::sort(out.shaking.begin(), out.shaking.end());
  out.reducedMotion = motionReduced();
  out.systemReducedMotion = runtime().device().prefersReducedMotion();
  out.streak = game ? game->streak() : 0;
  out.rising = risingTexts();
  out.bursts = burstsShowing();
  return out;
}

void PairFeedback::OnPairJudged(const GameManager::CardList& pair, bool isMatch, int points, int streak) {
  // Comes before the reduced-motion return, because the label must still follow the streak then.
  ShowStreak(streak);
  if (motionReduced()) return;
  std::vector<UICard*> cards;
  for (const auto& h : pair)
    if (auto* c = h.get()) cards.push_back(c);
  // Also protects the division by n below.
  if (cards.empty()) return;
  if (!isMatch) {
    for (auto* c : cards) c->Shake(SHAKE_AMPLITUDE, SHAKE_TIME);
    return;
  }
  // The mean of the live cards: x 100 and 300 give 200. With one card left, the points rise from
  // that card.
  rt::Vec2 middle{0, 0};
  for (auto* c : cards) {
    const rt::Vec2 at = c->rect().worldPosition();
    middle = middle + at;
    burst(at);
  }
  const float n = static_cast<float>(cards.size());
  risePoints({middle.x / n, middle.y / n}, points);
}

void PairFeedback::ShowStreak(int streak) {
  auto* label = streakLabel.get();
  if (!label) return;
  const bool show = streak >= 2;
  label->sceneObject().setActive(show);
  // Compared with what was last shown, where hidden counts as 0: going from 0 to 2 or from 2 to 3
  // pops, while showing 3 again does not.
  const bool grew = show && streak > shownStreak_;
  shownStreak_ = show ? streak : 0;
  if (!show) return;
  label->setText(rt::trn("{n} in a row", "{n} in a row", streak));
  rt::Rect& r = label->rect();
  if (!grew || motionReduced()) {
    r.setLocalScale({1, 1, 1});
    return;
  }
  auto& tweener = runtime().tweener();
  tweener.cancel(&r);
  // Shrinks from 1.35 to rest; the back ease dips a little below 1 before it settles.
  tweener.to<float>(&r, 1.35f, 1.0f, STREAK_POP_TIME, [&r](const float& k) { r.setLocalScale({k, k, 1}); })
      .ease(rt::EaseType::EaseOutBack);
}

void PairFeedback::risePoints(rt::Vec2 world, int points) {
  auto* parent = layer.get();
  if (!parent) return;
  prune();
  auto& o = parent->sceneObject().createChild("RisingPoints");
  o.rect().setSizeDelta(kPointsSize);
  // A pair at the board's edge sends its points up inside the board, not half off the screen.
  const auto corners = parent->worldCorners();  // bottom-left, top-left, top-right, bottom-right
  const float left = corners[0].x, right = corners[2].x;
  // World units per layout unit. A layer 1000 wide that spans 500 in the world gives 0.5, so half
  // the text is 0.5 * 220 * 0.5 = 55. A layer without width falls back to 1.
  const float unit = parent->size().x > 0 ? (right - left) / parent->size().x : 1.0f;
  const float half = 0.5f * kPointsSize.x * unit;
  // The test keeps the lower bound under the upper one, as std::clamp requires. With a layer from
  // 0 to 500, x = 20 moves to 55.
  if (right - left > 2 * half) world.x = std::clamp(world.x, left + half, right - half);
  o.rect().setWorldPosition(world);
  auto& group = o.addComponent<rt::AlphaGroup>();
  group.setBlocksRaycasts(false);
  auto& text = o.addComponent<rt::TextLabel>((points >= 0 ? "+" : "-") + rt::num(points >= 0 ? points : -points),
                                             pointsFontSize);
  text.setBold(true);
  text.setWrap(false);
  text.setColor(pointsColor);
  rising_.emplace_back(&o);
  // Read after the world position is set, since the tween moves the text in the layer's own units
  // from there.
  const rt::Vec2 from = o.rect().anchoredPosition();
  const rt::Vec2 to{from.x, from.y + RISE_DISTANCE};
  rt::Handle<rt::SceneObject> self(&o);
  runtime().tweener().to<float>(&o, 0.0f, 1.0f, RISE_TIME, [self, from, to](const float& k) {
    if (auto* obj = self.get()) {
      // k is already eased, so "halfway" means half the distance, reached after about a fifth of
      // the time. At k = 0.75 the alpha is 0.5.
      obj->rect().setAnchoredPosition(rt::lerp(from, to, k));
      // Full until halfway, then fading out.
      if (auto* g = obj->getComponent<rt::AlphaGroup>()) g->setAlpha(std::min(1.0f, 2.0f * (1.0f - k)));
    }
  }).ease(rt::EaseType::EaseOutCubic).onEnd([self] {
    if (auto* obj = self.get()) obj->destroy();
  });
}

void PairFeedback::burst(rt::Vec2 world) {
  auto* parent = layer.get();
  if (!parent) return;
  prune();
  auto& o = parent->sceneObject().createChild("PairBurst");
  o.rect().setSizeDelta({10, 10});
  o.rect().setWorldPosition(world);
  // One group on the parent fades all the stars together.
  auto& group = o.addComponent<rt::AlphaGroup>();
  group.setBlocksRaycasts(false);
  std::vector<rt::Handle<rt::Rect>> stars;
  for (int i = 0; i < BURST_STARS; ++i) {
    auto& star = o.createChild("Star" + std::to_string(i));
    star.rect().setSizeDelta({kStarSize, kStarSize});
    auto& img = star.addComponent<rt::Image>(starSprite, starColor);
    img.setRaycastTarget(false);
    img.setPreserveAspect(true);
    stars.emplace_back(&star.rect());
  }
  bursts_.emplace_back(&o);
  rt::Handle<rt::SceneObject> self(&o);
  runtime().tweener().to<float>(&o, 0.0f, 1.0f, BURST_TIME, [self, stars](const float& k) {
    auto* obj = self.get();
    if (!obj) return;
    for (std::size_t i = 0; i < stars.size(); ++i) {
      auto* r = stars[i].get();
      if (!r) continue;
      // Spreads the stars evenly round the circle: with 8, star 2 sits at 90 degrees and ends at
      // (0, 120). A missing star leaves its gap, as the count stays the same.
      const float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(stars.size());
      const float d = BURST_DISTANCE * k;
      r->setAnchoredPosition({std::cos(angle) * d, std::sin(angle) * d});
      const float size = 1.0f - 0.6f * k;
      r->setLocalScale({size, size, 1});
    }
    if (auto* g = obj->getComponent<rt::AlphaGroup>()) g->setAlpha(1.0f - k);
  }).ease(rt::EaseType::EaseOutQuad).onEnd([self] {
    if (auto* obj = self.get()) obj->destroy();
  });
}

// Drops handles whose object has been destroyed, so the lists do not grow with each pair.
void PairFeedback::prune() {
  auto gone = [](const rt::Handle<rt::SceneObject>& h) { return !h; };
  rising_.erase(std::remove_if(rising_.begin(), rising_.end(), gone), rising_.end());
  bursts_.erase(std::remove_if(bursts_.begin(), bursts_.end(), gone), bursts_.end());
}

std::vector<std::string> PairFeedback::risingTexts() const {
  std::vector<std::string> out;
  for (const auto& h : rising_)
    if (auto* o = h.get())
      if (auto* t = o->getComponent<rt::TextLabel>()) out.push_back(t->text());
  return out;
}

int PairFeedback::burstsShowing() const {
  // Counts live handles, not the list's size, because ended bursts stay listed until the next
  // prune.
  return static_cast<int>(std::count_if(bursts_.begin(), bursts_.end(), [](const auto& h) { return bool(h); }));
}
