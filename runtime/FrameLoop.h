// FrameLoop: runs one frame of the runtime, in this fixed order:
//   1. clock advances by dt (wake requests it reached are dropped)
//                                    2. dispatcher drain (callbacks from other threads)
//   3. input step (routing)          4. physics steps (fixedUpdate every 0.02 s accumulated)
//   5. frame updates (start first for components that have not started, then update)
//   6. scheduler tick                7. tweener update (both with the frame's paused state,
//                                       taken once before the scheduler tick)
//   8. layout pass (hook)            9. end-of-frame destruction, then deferred scene loads
//  10. input end (per-frame flags cleared)
//  11. settings saved: the frame's changes in one transaction, so a crash or a kill loses at
//      most the frame it lands in
// advance(seconds) runs fixed 1/60 s frames as fast as possible (headless runs and tests).
// Main thread only; step() must not be called from inside a frame.
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

class Runtime;

class FrameLoop {
 public:
  static constexpr float kFixedStep = 0.02f;
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kMaxPhysicsStepsPerFrame = 8;  // a long hitch must not snowball

  explicit FrameLoop(Runtime& runtime) : runtime_(runtime) {}
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // REQUIRES: dt >= 0 and not inside a frame.
  void step(float dt);
  // Runs ceil(seconds * 60) frames of 1/60 s; returns how many ran.
  int advance(double seconds);
  // Runs frames of 1/60 s until done() or maxSeconds of game time pass; true when done() held.
  bool advanceUntil(const std::function<bool()>& done, double maxSeconds);

  bool inFrame() const { return inFrame_; }
  // Called in the layout step of every frame (platform uses it to rebuild the draw list).
  void setLayoutHook(std::function<void()> hook) { layoutHook_ = std::move(hook); }

 private:
  Runtime& runtime_;
  double physicsAccumulator_ = 0;
  bool inFrame_ = false;
  std::function<void()> layoutHook_;
};

}  // namespace rt
