// The notification layer: reminders scheduled by the app, kept in a JSON file in the data
// directory so that they outlive the run that scheduled them.
//
// Every change is written at once (to a temporary file renamed over the old one, so a crash
// leaves the old or the new list, never half of one). A missing file is an empty list; a file
// that cannot be read is logged once, kept aside as "<file>.corrupt" and treated as empty.
// Due reminders are handed to a Presenter (the desktop's notification service, or the log).
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/notifications/Notification.h"
#include "services/notifications/SystemScheduler.h"

namespace notifications {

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
  // Cancels every pending reminder and schedules `next` (when given) in one change.
  SaveStatus replaceAll(std::optional<Notification> next);
  const std::vector<Notification>& pending() const { return pending_; }

  // Presents and removes every reminder due at `now`; returns how many were shown.
  int deliverDue(TimePoint now);

  // The reminder whose tap opened the app, if the platform reported one.
  std::optional<Notification> launchNotification() const { return launch_; }
  void setLaunchNotification(std::optional<Notification> notification) { launch_ = std::move(notification); }

  const std::filesystem::path& file() const { return file_; }

  // Hands the pending list to the operating system after every change (null: none does).
  // Installing one hands it the current list at once.
  void setSystemScheduler(std::unique_ptr<SystemScheduler> scheduler);
  SystemScheduler* systemScheduler() const { return system_.get(); }

  // The process's notification center. Until one is installed, an in-memory one answers.
  static NotificationCenter& current();
  // Replaces it (null puts a fresh in-memory one back); returns the old one.
  static std::unique_ptr<NotificationCenter> install(std::unique_ptr<NotificationCenter> next);

 private:
  void load();
  SaveStatus save();
  SaveStatus saveAndSync();

  std::filesystem::path file_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<SystemScheduler> system_;
  std::vector<Notification> pending_;
  int lastId_ = 0;
  std::optional<Notification> launch_;
};

}  // namespace notifications
