// LocalNotificationHandler: keeps the player's one reminder scheduled. On its first start in a
// run it records the hour of the start (to learn when the player usually plays) and plans the
// reminder (ReminderPlan: the chosen or usual hour, a text that follows the player's state),
// replacing whatever was pending; Reschedule plans it again after a change (a game finished,
// the settings changed). With the reminder switched off nothing is pending. While it lives it
// also hands due reminders to the desktop (checked once a minute). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "services/ReminderPlan.h"

class LocalNotificationHandler : public rt::Component {
 public:
  static constexpr const char* CALLBACK_DATA = "collectnotificationreward";

  // Where the analytics event goes (the scene set-up wires the backend manager's LogEvent).
  // Empty: the event is dropped.
  std::function<void(GameEvents, const std::string& key, const std::string& value)> logEvent;
  // The player's state the text follows (the scene set-up wires the device's play record and
  // coins). Empty: a state with nothing in it.
  std::function<ReminderState()> playerState;

  void start() override;

  // Plans the reminder again from the preferences and the player's state now.
  void Reschedule();

  // Logs "HandleNotification <data>" when the app was opened from one of its reminders.
  void CheckForNotificationTap();

  // "1.00:00:00" for a day, "00:30:00" for half an hour: days, then hh:mm:ss.
  static std::string formatTimeSpan(double seconds);

 private:
  void ScheduleReminder();
};
