// The notification layer: reminders scheduled by the app, kept in a JSON file in the data
// directory so that they outlive the run that scheduled them.
//
// Every change is written at once (to a temporary file renamed over the old one, so a crash
// leaves the old or the new list, never half of one). A missing file is an empty list; a file
// that cannot be read is logged once, kept aside as "<file>.corrupt" and treated as empty.
// Due reminders are handed to a Presenter (the desktop's notification service, or the log).
// Main thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace notifications {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Rgba&) const = default;
};

enum class Timing { Exact, Inexact };
enum class Importance { Low, Default, High, Max };

// One reminder and how the device should present it.
struct Notification {
  int id = 0;
  TimePoint fireTime{};
  std::string title;
  std::string message;
  std::string tickerText;
  bool sound = true;
  bool vibrate = true;
  std::vector<int> vibratePattern;  // milliseconds
  bool light = false;
  int lightOnMs = 0;
  int lightOffMs = 0;
  Rgba lightColor;
  std::string smallIcon;
  Rgba smallIconColor;
  std::string largeIcon;
  Timing timing = Timing::Exact;
  Importance importance = Importance::Default;
  std::string callbackData;
};

// Shows a due reminder to the user. Must not throw; failures are the presenter's to log.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void present(const Notification& notification) = 0;
};

enum class SaveStatus { Ok, WriteFailed };

class NotificationCenter {
 public:
  // Reads the list at `file`; an empty path keeps the list in memory only. A null presenter
  // logs due reminders instead of showing them.
  explicit NotificationCenter(std::filesystem::path file, std::unique_ptr<Presenter> presenter = {});

  // "notifications.json" inside dataDir.
  static std::filesystem::path defaultPath(const std::filesystem::path& dataDir);

  // A fresh id, never handed out before for this file.
  int nextId();
  // Adds `notification` (its fireTime already set); a pending one with the same id is replaced.
  SaveStatus schedule(Notification notification);
  SaveStatus cancel(int id);
  SaveStatus cancelAll();
  const std::vector<Notification>& pending() const { return pending_; }

  // Presents and removes every reminder due at `now`; returns how many were shown.
  int deliverDue(TimePoint now);

  // The reminder whose tap opened the app, if the platform reported one.
  std::optional<Notification> launchNotification() const { return launch_; }
  void setLaunchNotification(std::optional<Notification> notification) { launch_ = std::move(notification); }

  const std::filesystem::path& file() const { return file_; }

  // The process's notification center. Until one is installed, an in-memory one answers.
  static NotificationCenter& current();
  // Replaces it (null puts a fresh in-memory one back); returns the old one.
  static std::unique_ptr<NotificationCenter> install(std::unique_ptr<NotificationCenter> next);

 private:
  void load();
  SaveStatus save();

  std::filesystem::path file_;
  std::unique_ptr<Presenter> presenter_;
  std::vector<Notification> pending_;
  int lastId_ = 0;
  std::optional<Notification> launch_;
};

}  // namespace notifications
