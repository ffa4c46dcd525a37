// UserTimerScheduler: the desktop's way of showing a reminder while the game is not running. It
// writes a systemd user timer and its service into the user's configuration
// (<config>/systemd/user/<unit>.timer and .service, private files) for the earliest pending
// reminder, and asks the user's service manager to pick them up; the service runs the desktop's
// notification command with the reminder's title and text. With nothing pending it stops the
// timer and removes both files.
//
// Safe by construction: the texts go into the unit as quoted arguments with every character the
// unit syntax would interpret escaped (no shell is ever involved), control characters become
// spaces, and the commands are started with an argument vector. Where the notification command
// or the service manager is missing nothing is written (the game's own check shows reminders
// while it runs). Main thread only.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/notifications/SystemScheduler.h"

namespace notifications {

class UserTimerScheduler : public SystemScheduler {
 public:
  struct Options {
    std::filesystem::path configHome;  // the user's configuration folder (see defaultConfigHome)
    std::string notifyCommand = "notify-send";
    std::string systemctl = "systemctl";
    std::string unitName = "memory-game-reminder";
  };

  explicit UserTimerScheduler(Options options);
  ~UserTimerScheduler() override;
  UserTimerScheduler(const UserTimerScheduler&) = delete;
  UserTimerScheduler& operator=(const UserTimerScheduler&) = delete;

  void sync(const std::vector<Notification>& pending) override;

  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty without either.
  static std::filesystem::path defaultConfigHome();
  // One argument of a unit's command line: in double quotes, with '\\', '"', '%' and '$'
  // escaped so that the service manager passes the text through unchanged.
  static std::string quoteArgument(const std::string& text);
  // "YYYY-MM-DD HH:MM:SS UTC", the timer's calendar event for `at` (to the second).
  static std::string calendarTime(TimePoint at);

  std::filesystem::path timerFile() const;
  std::filesystem::path serviceFile() const;

 private:
  bool writePrivate(const std::filesystem::path& file, const std::string& content);
  void run(std::vector<std::string> args);  // systemctl --user ARGS, waits a little
  void reap();

  Options options_;
  std::string notify_;     // resolved path, empty when missing
  std::string systemctl_;  // resolved path, empty when missing
  bool warned_ = false;
  std::vector<pid_t> children_;
};

}  // namespace notifications
