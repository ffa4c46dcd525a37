/*
 * Drives the runtime one frame at a time, or in batches of fixed frames. step() hands dt to the
 * clock first, and the later stages read time and delta back from the clock instead of using dt.
 * advance() and advanceUntil() only loop over step(), so they too must stay outside a running
 * frame.
 */
#include "runtime/FrameLoop.h"

#include <cassert>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"
#include "runtime/Tweener.h"

namespace rt {

void FrameLoop::step(float dt) {
  assert(!inFrame_ && "FrameLoop::step inside a frame");
  if (inFrame_) return;
  inFrame_ = true;
  Runtime& rt = runtime_;
  rt.clock().beginFrame(dt);
  rt.frames().beginFrame(rt.clock().time());
  // An empty drain still builds a batch queue; skip it so an idle frame allocates nothing.
  if (rt.dispatcher().pending() > 0) rt.dispatcher().drain();
  rt.input().beginFrame();
  physicsAccumulator_ += rt.clock().deltaTime();
  int steps = 0;
  // With a delta of 1/60 s the first frame runs no step (0.0167 < 0.02) and the second runs one
  // (0.0333), leaving 0.0133. The 1e-7 still counts a sum that rounding left just short.
  while (physicsAccumulator_ + 1e-7 >= kFixedStep && steps < kMaxPhysicsStepsPerFrame) {
    physicsAccumulator_ -= kFixedStep;
    rt.runFixedUpdates();
    ++steps;
  }
  if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = 0;
  rt.runStarts();
  rt.runUpdates();
  const bool paused = rt.pauseState().beginStep(rt.clock().deltaTime());
  rt.scheduler().tick(rt.clock().time(), paused);
  rt.tweener().update(rt.clock().deltaTime(), paused);
  if (layoutHook_) layoutHook_();
  rt.flushDestroyed();
  inFrame_ = false;  // scene loads run lifecycle calls as if between frames
  rt.scenes().endOfFrame();
  rt.input().endFrame();
  if (SettingsStore& settings = rt.settings(); settings.hasPendingChanges()) settings.save();
}

int FrameLoop::advance(double seconds) {
  // 0.021 s gives ceil(1.26) = 2 frames; the 1e-6 keeps rounding noise above a whole number from
  // adding one.
  int frames = static_cast<int>(std::ceil(seconds * 60.0 - 1e-6));
  for (int i = 0; i < frames; ++i) step(kFrame);
  return frames > 0 ? frames : 0;
}

bool FrameLoop::advanceUntil(const std::function<bool()>& done, double maxSeconds) {
  int frames = static_cast<int>(std::ceil(maxSeconds * 60.0 - 1e-6));
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    step(kFrame);
  }
  return done();
}

}  // namespace rt
