/*
 * Compares each frame's draw list with the last presented one and turns that result, pending work
 * and timers into the time the loop may rest.
 */
#include "runtime/FrameDemand.h"

#include <algorithm>
#include <utility>

#include "runtime/Runtime.h"
#include "runtime/Tweener.h"

namespace rt {
namespace {
// Game time is summed from frame lengths; a timer due within this is due now.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

void FrameDemand::wakeAt(double time) {
  if (!wake_ || time < *wake_) wake_ = time;
}

void FrameDemand::beginFrame(double now) {
  // Uses the same tolerance as idleFor(), so a request for 2.0 is dropped by a frame at 1.9999995
  // and does not ask for another.
  if (wake_ && now + kDueEpsilon >= *wake_) wake_.reset();
}

bool FrameDemand::changed(const DrawList& list) {
  lastChanged_ = invalidated_ || !(list == presented_);
  return lastChanged_;
}

void FrameDemand::presented(DrawList& list) {
  std::swap(presented_, list);
  invalidated_ = false;
  ++presentedCount_;
}

std::optional<double> FrameDemand::idleFor() const {
  Runtime& rt = runtime_;
  if (lastChanged_ || invalidated_ || rt.tweener().activeCount() > 0 || rt.input().hasQueued() ||
      rt.dispatcher().pending() > 0 || rt.startsPending() || rt.destroyPending() || rt.scenes().loadPending())
    return 0.0;
  std::optional<double> due = rt.scheduler().nextDue();
  // The earlier time wins: a timer at 5.0 and a wake at 4.5 give 0.3 at time 4.2.
  if (wake_ && (!due || *wake_ < *due)) due = wake_;
  if (!due) return std::nullopt;
  double wait = *due - rt.clock().time();
  return wait > kDueEpsilon ? wait : 0.0;
}

}  // namespace rt
