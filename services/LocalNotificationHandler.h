// LocalNotificationHandler: keeps one reminder scheduled a fixed time ahead. On its first start
// in a run it cancels whatever the app had scheduled and schedules a fresh reminder
// hoursDelay hours from now, so the reminder only shows if the player stays away that long.
// While it lives it also hands due reminders to the desktop (checked once a minute).
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "core/GameEnums.h"
#include "runtime/Component.h"

class LocalNotificationHandler : public rt::Component {
 public:
  static constexpr const char* CALLBACK_DATA = "collectnotificationreward";

  // Where the analytics event goes (the scene set-up wires the backend manager's LogEvent).
  // Empty: the event is dropped.
  std::function<void(GameEvents, const std::string& key, const std::string& value)> logEvent;

  double hoursDelay() const { return hoursDelay_; }
  // REQUIRES: hours >= 0 (a negative delay is refused with an error line).
  void hoursDelay(double hours);
  const std::string& notificationMessage() const { return notificationMessage_; }
  void notificationMessage(std::string message) { notificationMessage_ = std::move(message); }

  void start() override;

  // Logs "HandleNotification <data>" when the app was opened from one of its reminders.
  void CheckForNotificationTap();

  // "1.00:00:00" for a day, "00:30:00" for half an hour: days, then hh:mm:ss.
  static std::string formatTimeSpan(double seconds);

 private:
  void ScheduleReminder();

  double hoursDelay_ = 24;
  std::string notificationMessage_ = "Your cards are waiting! Come back for a quick game.";
};
