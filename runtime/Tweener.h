// Tweener: value animations advanced once per frame by the frame loop.
//
//   tweener.to(this, 0.f, 1.f, 0.25f, [this](float a) { group->setAlpha(a); })
//       .ease(EaseType::EaseOutBack).delay(0.1f).onBegin(...).onEnd(...);
//
// Timing: a tween never runs anything inside the call that starts it. Its first step comes on a
// later update(): the delay is consumed first, then onBegin runs, then the value moves; the
// update that reaches the end applies the exact end value of the pass and then runs onEnd. A
// step consumes time and hands back what it did not use, so a long frame can finish a tween
// and carry through loop passes.
// Loops: Once plays one pass. Clamp restarts each pass from `from`; PingPong alternates
// direction, retracing the same curve. For those the count is the number of passes (one pass
// = one run over the duration, either way), -1 = forever, and onEnd follows the last pass.
// Liveness: a tween keeps its owner's life token; once the owner is gone the tween is dropped
// silently (no step, no callback). Cancelling is silent too.
// Pause: in a paused update a tween that stops (its own PauseMode, or with Inherit its owner's:
// a component's or a rect's object, an object itself; other owners run on) neither steps nor
// uses up its delay; it goes on where it stood.
// Callbacks may start and cancel tweens during update(): new tweens wait for the next update.
// Steady state allocates nothing: the tween list keeps its capacity. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "runtime/DrawList.h"
#include "runtime/Easing.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"
#include "runtime/PauseMode.h"

namespace rt {

using TweenId = std::uint64_t;  // 0 = none

enum class LoopType : std::uint8_t { Once, Clamp, PingPong };

class Tweener;

// Refers to one tween by id; configure it in the same frame it was started. Calls on a tween
// that has ended or was cancelled (or on a default handle) do nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(Tweener* tweener, TweenId id);

  TweenId id() const { return id_; }
  bool active() const;  // scheduled and not yet ended or cancelled

  // REQUIRES: seconds >= 0.
  TweenHandle& delay(float seconds);
  TweenHandle& ease(EaseType type);
  // REQUIRES: count == -1 or count >= 1.
  TweenHandle& loop(LoopType type, int count = -1);
  TweenHandle& pauseMode(PauseMode mode);
  TweenHandle& onBegin(std::function<void()> fn);
  TweenHandle& onEnd(std::function<void()> fn);
  void cancel();

 private:
  Handle<Tweener> tweener_;
  TweenId id_ = 0;
};

class Tweener : public Trackable {
 public:
  Tweener();
  ~Tweener() override;

  // Starts a tween of `from` -> `to` over `duration` seconds; onStep gets the value at every
  // step. `owner` (may be null: unowned) ends the tween when its life ends.
  // Supported values: float, Vec2, Vec3, PointF, Color.
  // REQUIRES: duration >= 0.
  template <class T>
  TweenHandle to(const Trackable* owner, T from, T to, float duration,
                 std::function<void(const std::type_identity_t<T>&)> onStep) {
    return start(owner, duration,
                 [from, to, step = std::move(onStep)](float k) {
                   if (step) step(lerp(from, to, k));
                 });
  }

  // Advances every tween by dt seconds of the game clock; with `paused`, those that stop wait.
  void update(float dt, bool paused = false);

  void cancel(TweenId id);
  void cancel(const Trackable* owner);  // every tween of that owner
  void cancelAll();
  bool isTweening(TweenId id) const;
  bool isTweening(const Trackable* owner) const;
  std::size_t activeCount() const;

 private:
  friend class TweenHandle;
  struct Tween;

  TweenHandle start(const Trackable* owner, float duration, std::function<void(float)> apply);
  Tween* find(TweenId id);
  const Tween* find(TweenId id) const;
  // Advances one tween; returns the time it did not use.
  float advance(Tween& tween, float dt);
  bool ownerGone(const Tween& tween) const;
  static bool stops(const Tween& tween);

  std::vector<Tween> tweens_;
  std::vector<Tween> started_;  // started during update(); joins tweens_ after it
  bool updating_ = false;
  TweenId nextId_ = 1;
};

}  // namespace rt
