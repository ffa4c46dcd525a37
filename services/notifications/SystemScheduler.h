// SystemScheduler: hands the pending reminders to the operating system, so they are shown at
// their time while the game is not running. Each platform brings its own (the desktop's user
// timer; a build without one installs none and reminders show only while the game runs).
// Main thread only.
#pragma once

#include <vector>

#include "services/notifications/Notification.h"

namespace notifications {

class SystemScheduler {
 public:
  virtual ~SystemScheduler() = default;
  // The whole pending list after a change (empty: nothing may fire). Must not throw; failures
  // are the scheduler's to log.
  virtual void sync(const std::vector<Notification>& pending) = 0;
};

}  // namespace notifications
