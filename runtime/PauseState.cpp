/*
 * stops() asks paused() live, whereas beginStep() freezes one answer per frame and totals the
 * paused frames' time.
 */
#include "runtime/PauseState.h"

#include "runtime/SceneObject.h"

namespace rt {

bool PauseState::stops(const SceneObject& object) const { return object.pausable() && paused(); }

bool PauseState::beginStep(double dt) {
  pausedThisFrame_ = paused();
  if (pausedThisFrame_) {
    ++pausedFrames_;
    pausedTime_ += dt;
  }
  return pausedThisFrame_;
}

}  // namespace rt
