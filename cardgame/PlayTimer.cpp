// The task runs every frame and takes off the game time that passed since its last step, unless
// the board is covered: a frame counts whole, covered or not, as the cover was when it ended.
// Polling asks for no frames, so while uncovered it asks the frame demand for the one that is
// due (a window with nothing moving sleeps until then).
#include "cardgame/PlayTimer.h"

#include <utility>

#include "runtime/Component.h"
#include "runtime/Runtime.h"

namespace {
// 60 frames of 1/60 s come out a hair off a whole second; this keeps a tick on its frame.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

void PlayTimer::start(rt::Component& owner, const std::string& name, float interval, CoverQuery covered,
                      std::function<bool()> due, bool restartAfterCover) {
  rt::Clock& clock = owner.runtime().clock();
  rt::FrameDemand& frames = owner.runtime().frames();
  owner.stopTask(name);
  owner.startTask(name, 0.0f,
                  [&clock, &frames, interval, restartAfterCover, covered = std::move(covered), due = std::move(due), last = clock.time(),
                   left = static_cast<double>(interval)]() mutable -> std::optional<float> {
                    const double now = clock.time();
                    const bool uncovered = !(covered && covered());
                    if (uncovered)
                      left -= now - last;
                    else if (restartAfterCover)
                      left = interval;
                    last = now;
                    if (left <= kDueEpsilon) {
                      left += interval;
                      if (!due()) return std::nullopt;
                    }
                    if (uncovered) frames.wakeAt(now + left);
                    return 0.0f;
                  });
}
