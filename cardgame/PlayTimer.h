// PlayTimer: a named task of a component that counts game time only while the board is not
// covered (a full-screen ad, a window, a dialog or the loading overlay over it), so the
// session's countdown and the board's face-up preview stand still under a cover and go on
// from where they stood when it goes. Delayed calls of the flow keep the plain game clock.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace rt {
class Component;
}

struct PlayTimer {
  // True while something covers the board; an empty query means never covered.
  using CoverQuery = std::function<bool()>;

  // Starts task `name` on `owner` (replacing one of that name): `due` runs each time `interval`
  // seconds of uncovered game time have passed, for as long as it returns true. Stops with the
  // owner's tasks (stopTask(name), deactivation). The cover is asked once a frame. With
  // `restartAfterCover`, a covered frame sets the wait back to a whole interval (the face-up
  // preview, whose faces the cover hides, runs its full time once the cover goes).
  // REQUIRES: interval > 0; owner active in the hierarchy.
  static void start(rt::Component& owner, const std::string& name, float interval, CoverQuery covered,
                    std::function<bool()> due, bool restartAfterCover = false);
};
