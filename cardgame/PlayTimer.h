// PlayTimer: a named task of a component that counts play time only: it is a Pausable task, so
// it stands still while the game is paused or covered (a full-screen ad, a window, a dialog or
// the loading overlay over the board) and goes on from where it stood when that ends. The
// board's face-up preview runs on it. Delayed calls of the flow keep the plain game clock.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace rt {
class Component;
}

struct PlayTimer {
  // Starts task `name` on `owner` (replacing one of that name): `due` runs each time `interval`
  // seconds of play time have passed, for as long as it returns true. Stops with the owner's
  // tasks (stopTask(name), deactivation). With `restartAfterPause`, a paused frame sets the wait
  // back to a whole interval (the face-up preview, whose faces the cover hides, runs its full
  // time once the cover goes).
  // REQUIRES: interval > 0; owner active in the hierarchy.
  static void start(rt::Component& owner, const std::string& name, float interval, std::function<bool()> due,
                    bool restartAfterPause = false);
};
