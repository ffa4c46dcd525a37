// Tweens live by value in one vector that is walked by index during update(). Tweens started
// by a callback go to a side vector and join after the walk, so the walk never sees the vector
// grow (no reallocation under a running callback) and a new tween first steps on the next
// update. Cancelling only marks a tween dead; dead tweens are swept after the walk.
#include "runtime/Tweener.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "runtime/Component.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"

namespace rt {

struct Tweener::Tween {
  TweenId id = 0;
  const Trackable* owner = nullptr;  // identity only, for cancel(owner) / isTweening(owner)
  std::weak_ptr<const void> life;
  std::function<void(float)> apply;  // curve factor -> value -> step callback
  std::function<void()> begin;
  std::function<void()> end;
  float duration = 0;
  float delay = 0;
  float elapsed = 0;  // time into the current pass
  EaseType ease = EaseType::Linear;
  LoopType loop = LoopType::Once;
  PauseMode pause = PauseMode::Inherit;
  int passesLeft = 1;  // -1 = forever
  bool forward = true;
  bool begun = false;
  bool dead = false;
};

// ---- TweenHandle ----

TweenHandle::TweenHandle(Tweener* tweener, TweenId id) : tweener_(tweener), id_(id) {}

bool TweenHandle::active() const { return tweener_ && tweener_->isTweening(id_); }

TweenHandle& TweenHandle::delay(float seconds) {
  assert(seconds >= 0);
  if (auto* t = tweener_ ? tweener_->find(id_) : nullptr) t->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::ease(EaseType type) {
  if (auto* t = tweener_ ? tweener_->find(id_) : nullptr) t->ease = type;
  return *this;
}

TweenHandle& TweenHandle::loop(LoopType type, int count) {
  assert(count == -1 || count >= 1);
  if (auto* t = tweener_ ? tweener_->find(id_) : nullptr) {
    t->loop = type;
    t->passesLeft = type == LoopType::Once ? 1 : (count < 1 ? -1 : count);
  }
  return *this;
}

TweenHandle& TweenHandle::pauseMode(PauseMode mode) {
  if (auto* t = tweener_ ? tweener_->find(id_) : nullptr) t->pause = mode;
  return *this;
}

TweenHandle& TweenHandle::onBegin(std::function<void()> fn) {
  if (auto* t = tweener_ ? tweener_->find(id_) : nullptr) t->begin = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::onEnd(std::function<void()> fn) {
  if (auto* t = tweener_ ? tweener_->find(id_) : nullptr) t->end = std::move(fn);
  return *this;
}

void TweenHandle::cancel() {
  if (tweener_) tweener_->cancel(id_);
}

// ---- Tweener ----

Tweener::Tweener() = default;
Tweener::~Tweener() = default;

TweenHandle Tweener::start(const Trackable* owner, float duration,
                           std::function<void(float)> apply) {
  assert(duration >= 0);
  Tween t;
  t.id = nextId_++;
  t.owner = owner;
  if (owner) t.life = owner->lifeToken();
  t.apply = std::move(apply);
  t.duration = std::max(0.0f, duration);
  (updating_ ? started_ : tweens_).push_back(std::move(t));
  return TweenHandle(this, nextId_ - 1);
}

Tweener::Tween* Tweener::find(TweenId id) {
  return const_cast<Tween*>(std::as_const(*this).find(id));
}

const Tweener::Tween* Tweener::find(TweenId id) const {
  if (id == 0) return nullptr;
  for (const auto* list : {&tweens_, &started_})
    for (const auto& t : *list)
      if (t.id == id && !t.dead) return &t;
  return nullptr;
}

bool Tweener::ownerGone(const Tween& t) const { return t.owner && t.life.expired(); }

bool Tweener::stops(const Tween& t) {
  if (t.pause != PauseMode::Inherit) return t.pause == PauseMode::Pausable;
  if (auto* c = dynamic_cast<const Component*>(t.owner)) return c->sceneObject().pausable();
  if (auto* o = dynamic_cast<const SceneObject*>(t.owner)) return o->pausable();
  if (auto* r = dynamic_cast<const Rect*>(t.owner)) return r->sceneObject().pausable();
  return false;
}

void Tweener::update(float dt, bool paused) {
  assert(!updating_ && "Tweener::update is not re-entrant");
  if (dt < 0) dt = 0;
  updating_ = true;
  // Index walk: tweens_ does not grow during it (see file comment).
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = tweens_[i];
    if (t.dead) continue;
    if (ownerGone(t)) {
      t.dead = true;
      continue;
    }
    if (paused && stops(t)) continue;
    advance(t, dt);
  }
  updating_ = false;
  std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
  for (auto& t : started_)
    if (!t.dead) tweens_.push_back(std::move(t));
  started_.clear();
}

float Tweener::advance(Tween& t, float dt) {
  if (t.delay > 0) {
    float used = std::min(dt, t.delay);
    t.delay -= used;
    dt -= used;
    if (t.delay > 0) return 0;
  }
  if (!t.begun) {
    t.begun = true;
    if (t.begin) t.begin();
    if (t.dead || ownerGone(t)) {
      t.dead = true;
      return 0;
    }
  }
  auto applyAt = [&](float progress) {
    t.apply(rt::ease(t.ease, t.forward ? progress : 1.0f - progress));
  };
  if (t.duration <= 0) t.passesLeft = 1;  // a zero-length loop would never end

  while (true) {
    float room = t.duration - t.elapsed;
    if (dt < room) {
      t.elapsed += dt;
      applyAt(t.elapsed / t.duration);
      return 0;
    }
    dt -= room;
    t.elapsed = t.duration;
    if (t.passesLeft > 0 && --t.passesLeft == 0) {
      applyAt(1.0f);
      if (t.dead || ownerGone(t)) {
        t.dead = true;
        return dt;
      }
      t.dead = true;  // finished: isTweening() is false inside onEnd
      if (t.end) t.end();
      return dt;
    }
    if (dt <= 0) {
      applyAt(1.0f);  // the frame ends exactly on the pass boundary
    }
    if (t.loop == LoopType::PingPong) t.forward = !t.forward;
    t.elapsed = 0;
    if (dt <= 0) return 0;
    if (t.passesLeft < 0 && dt > t.duration) {
      // Endless loop and a long frame: skip the whole passes in one go.
      float whole = std::floor(dt / t.duration);
      dt -= whole * t.duration;
      if (t.loop == LoopType::PingPong && std::fmod(whole, 2.0f) != 0) t.forward = !t.forward;
    }
  }
}

void Tweener::cancel(TweenId id) {
  if (auto* t = find(id)) t->dead = true;
  if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void Tweener::cancel(const Trackable* owner) {
  for (auto* list : {&tweens_, &started_})
    for (auto& t : *list)
      if (t.owner == owner) t.dead = true;
  if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void Tweener::cancelAll() {
  for (auto* list : {&tweens_, &started_})
    for (auto& t : *list) t.dead = true;
  if (!updating_) tweens_.clear();
}

bool Tweener::isTweening(TweenId id) const {
  const Tween* t = find(id);
  return t && !ownerGone(*t);
}

bool Tweener::isTweening(const Trackable* owner) const {
  if (!owner) return false;
  for (const auto* list : {&tweens_, &started_})
    for (const auto& t : *list)
      if (t.owner == owner && !t.dead && !ownerGone(t)) return true;
  return false;
}

std::size_t Tweener::activeCount() const {
  std::size_t n = 0;
  for (const auto* list : {&tweens_, &started_})
    for (const auto& t : *list)
      if (!t.dead && !ownerGone(t)) ++n;
  return n;
}

}  // namespace rt
