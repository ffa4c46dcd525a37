// PauseState: the runtime's one paused state, which the scheduler and the tweener honour for
// what is Pausable (PauseMode). The game is paused while the player paused it (the pause
// window, a game brought back that waits for its player) or while something covers it (a
// window, the dialog, the loading overlay, a full-screen ad: the scene set-up wires the query).
// The frame loop takes the state once a frame, before the scheduler step; what the scheduler
// and the tweener stop in that frame follows that snapshot. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

class SceneObject;

class PauseState {
 public:
  // The player's own pause.
  void setPaused(bool paused) { pausedByPlayer_ = paused; }
  bool pausedByPlayer() const { return pausedByPlayer_; }
  // What covers the game; empty (the default): nothing ever does.
  void setCoverQuery(std::function<bool()> covered) { covered_ = std::move(covered); }
  bool covered() const { return covered_ && covered_(); }
  bool paused() const { return pausedByPlayer_ || covered(); }
  // Whether `object` stops now: the game is paused and the object is Pausable.
  bool stops(const SceneObject& object) const;

  // Frame loop: takes the state for this frame (dt seconds long) and returns it.
  bool beginStep(double dt);
  // The state the last step took.
  bool pausedThisFrame() const { return pausedThisFrame_; }
  // Game-clock seconds of the frames that were paused, and how many frames were: the game
  // clock's time less pausedTime() is play time.
  double pausedTime() const { return pausedTime_; }
  std::uint64_t pausedFrames() const { return pausedFrames_; }

 private:
  std::function<bool()> covered_;
  bool pausedByPlayer_ = false;
  bool pausedThisFrame_ = false;
  double pausedTime_ = 0;
  std::uint64_t pausedFrames_ = 0;
};

}  // namespace rt
