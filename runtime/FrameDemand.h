// FrameDemand: which frames a window must run and which it must present.
//
// A frame is presented only when its draw list differs from the last presented one, or after
// invalidate() (the window was exposed or resized, the renderer was replaced). Comparing the
// lists, rather than marking changes by hand, catches every visible change whoever made it.
// Between frames a window loop asks idleFor(): 0 while anything moves or waits for the next
// frame (the last frame changed, a tween runs, input, dispatcher work, component starts,
// destructions or scene loads are pending); otherwise the game time until the earliest timer
// (scheduler entries and wakeAt() requests), or nullopt when only an event can change anything.
// Headless runs keep their fixed frames and only ask whether a frame needs presenting.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/DrawList.h"

namespace rt {

class Runtime;

class FrameDemand {
 public:
  explicit FrameDemand(Runtime& runtime) : runtime_(runtime) {}
  FrameDemand(const FrameDemand&) = delete;
  FrameDemand& operator=(const FrameDemand&) = delete;

  // For timers kept outside the scheduler (a clock summed from frame times): a frame must run
  // by this game time. Requests are forgotten once a frame reaches them.
  void wakeAt(double time);
  // The next frame is presented whatever its list holds.
  void invalidate() { invalidated_ = true; }

  // After a frame's list is built: true when it must be painted. Remembers whether the frame
  // changed, which keeps the loop at display rate for one more frame.
  bool changed(const DrawList& list);
  // The caller painted `list`: it becomes the presented frame, and `list` holds the previous
  // one afterwards (to be rebuilt by the next frame, so steady frames allocate nothing).
  void presented(DrawList& list);
  const DrawList& lastPresented() const { return presented_; }

  // Game seconds the loop may wait before the next frame; 0 = next frame at display rate,
  // nullopt = until an event arrives.
  std::optional<double> idleFor() const;

  std::uint64_t presentedCount() const { return presentedCount_; }

  // Frame loop: a frame at game time `now` has begun.
  void beginFrame(double now);

 private:
  Runtime& runtime_;
  DrawList presented_;
  bool invalidated_ = true;  // nothing has been presented yet
  bool lastChanged_ = false;
  std::optional<double> wake_;
  std::uint64_t presentedCount_ = 0;
};

}  // namespace rt
