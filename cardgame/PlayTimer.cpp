// The task runs every frame that is not paused and takes off the play time (the game clock less
// the paused frames) that passed since its last step; the runtime's paused state decides a frame
// as a whole. Polling asks for no frames, so it asks the frame demand for the one that is due (a
// window with nothing moving sleeps until then).
#include "cardgame/PlayTimer.h"

#include <utility>

#include "runtime/Component.h"
#include "runtime/Runtime.h"

namespace {
// 60 frames of 1/60 s come out a hair off a whole second; this keeps a tick on its frame.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

void PlayTimer::start(rt::Component& owner, const std::string& name, float interval, std::function<bool()> due,
                      bool restartAfterPause) {
  rt::Clock& clock = owner.runtime().clock();
  rt::FrameDemand& frames = owner.runtime().frames();
  const rt::PauseState& pause = owner.runtime().pauseState();
  owner.stopTask(name);
  owner.startTask(
      name, 0.0f,
      [&clock, &frames, &pause, interval, restartAfterPause, due = std::move(due),
       played = clock.time() - pause.pausedTime(), pausedFrames = pause.pausedFrames(),
       left = static_cast<double>(interval)]() mutable -> std::optional<float> {
        if (restartAfterPause && pause.pausedFrames() != pausedFrames) left = interval;
        pausedFrames = pause.pausedFrames();
        const double now = clock.time() - pause.pausedTime();
        left -= now - played;
        played = now;
        if (left <= kDueEpsilon) {
          left += interval;
          if (!due()) return std::nullopt;
        }
        frames.wakeAt(clock.time() + left);
        return 0.0f;
      },
      rt::PauseMode::Pausable);
}
