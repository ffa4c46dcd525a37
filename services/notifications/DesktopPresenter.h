// Shows reminders through the desktop's notification command when one is on PATH, else logs
// them. The command is started with an argument vector (no shell), so reminder texts can never
// change what runs. Main thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "services/notifications/NotificationCenter.h"

namespace notifications {

class DesktopPresenter : public Presenter {
 public:
  // `command` is looked up on PATH unless it contains a '/'.
  explicit DesktopPresenter(std::string command = "notify-send");
  ~DesktopPresenter() override;
  DesktopPresenter(const DesktopPresenter&) = delete;
  DesktopPresenter& operator=(const DesktopPresenter&) = delete;

  void present(const Notification& notification) override;

  // Full path of the command, or empty when it is not available.
  const std::string& resolved() const { return resolved_; }

 private:
  void reap();  // collects finished children, never blocks

  std::string resolved_;
  std::vector<pid_t> children_;
};

// Full path of `command` on PATH (or the command itself when it holds a '/' and is executable).
std::string findExecutable(const std::string& command);

}  // namespace notifications
