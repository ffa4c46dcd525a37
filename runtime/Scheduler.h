// Scheduler: the per-frame list of delayed calls, repeating calls and named tasks of all
// components (Component::invoke/startTask forward here).
//
// Each entry is an explicit state with one tick: it holds its owner through a Handle, a name
// (may be empty), the game-clock time it is due and a step that returns the next wait or
// std::nullopt to finish. tick() runs every entry that is due, at most once per tick, in the
// order they were started; the next due time counts from the previous one so repeats do not
// drift. Entries started during a tick first run on a later tick. An entry whose owner is gone
// is dropped without running. An entry whose step returned a wait of 0 polls: it runs at every
// tick there is, but does not ask for one (nextDue() skips it), so a window may sleep while it
// waits; a poller that waits for a time asks the frame demand for it (FrameDemand::wakeAt).
// Pause: in a paused tick an entry that stops (its own PauseMode, or with Inherit its owner's
// object's) does not run and its due time moves on by the time that passed since the last tick
// it saw, so its wait counts unpaused time only. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Handle.h"
#include "runtime/PauseMode.h"

namespace rt {

class Component;

class Scheduler {
 public:
  using Step = std::function<std::optional<float>()>;

  // REQUIRES: wait >= 0 (negative waits count as 0).
  void start(Component& owner, std::string name, double now, float wait, Step step,
             PauseMode mode = PauseMode::Inherit);
  // Drops the owner's entries with that name / all of the owner's entries.
  void stop(const Component& owner, const std::string& name);
  void stopAll(const Component& owner);
  bool has(const Component& owner, const std::string& name) const;

  // Runs every entry due at `now` (seconds of the game clock); with `paused`, those that stop
  // wait instead.
  void tick(double now, bool paused = false);
  std::size_t size() const;
  // Game-clock time the earliest live entry that does not poll is due; nullopt when none.
  // After a paused tick, entries that stopped in it ask for nothing.
  std::optional<double> nextDue() const;

 private:
  struct Entry {
    Handle<Component> owner;
    const Component* ownerKey = nullptr;  // identity for stop/has, never dereferenced
    std::string name;
    double due = 0;
    double seen = 0;  // clock time of the last tick that looked at it (or of its start)
    Step step;
    PauseMode mode = PauseMode::Inherit;
    bool dead = false;
    bool polling = false;  // its last step returned a wait of 0
  };
  bool stops(const Entry& entry) const;

  std::vector<Entry> entries_;
  std::vector<Entry> started_;  // started during tick(); joins entries_ after it
  bool ticking_ = false;
  bool paused_ = false;  // the last tick was paused
};

}  // namespace rt
