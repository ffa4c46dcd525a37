// Scheduling happens on every platform: the desktop build has its own notification layer, so
// the reminder is real there too. The once-per-run guard is the game state's flag, which also
// covers a second handler created when its scene loads again (a start is recorded once).
#include "services/LocalNotificationHandler.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "services/notifications/NotificationCenter.h"

using notifications::Notification;
using notifications::NotificationCenter;

std::string LocalNotificationHandler::formatTimeSpan(double seconds) {
  auto total = static_cast<long long>(std::llround(seconds));
  long long days = total / 86400, h = total / 3600 % 24, m = total / 60 % 60, s = total % 60;
  char buf[64];
  if (days > 0) std::snprintf(buf, sizeof buf, "%lld.%02lld:%02lld:%02lld", days, h, m, s);
  else std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, m, s);
  return buf;
}

void LocalNotificationHandler::start() {
  ScheduleReminder();
  // Reminders due while the game runs (a run longer than the delay) still reach the desktop.
  invokeRepeating("DeliverDueNotifications", 60, 60,
                  [this] { NotificationCenter::current().deliverDue(runtime().clock().now()); });
}

void LocalNotificationHandler::ScheduleReminder() {
  if (Game::didInitializeNotification) return;
  Game::didInitializeNotification = true;
  PlayerPreference::recordStartHour(reminders::localHour(runtime().clock().now()));
  PlayerPreference::Flush();
  if (logEvent) logEvent(GameEvents::LocalNotificationFired, "LocalNotificationFired", "true");
  Reschedule();
}

void LocalNotificationHandler::Reschedule() {
  auto& center = NotificationCenter::current();
  if (!PlayerPreference::reminderEnabled()) {
    center.replaceAll(std::nullopt);
    rt::Log::info("Notification off");
    return;
  }
  auto& rt = runtime();
  const auto now = rt.clock().now();
  const ReminderPlan plan = reminders::plan(now, PlayerPreference::reminderHour(), PlayerPreference::startHours(),
                                            playerState ? playerState() : ReminderState{});
  std::string product = rt.hasDevice() ? rt.device().productName() : std::string("Memory");
  Notification n;
  n.id = center.nextId();
  n.fireTime = plan.fireTime;
  n.title = product;
  n.message = plan.message;
  n.tickerText = product;
  n.sound = true;
  n.vibrate = true;
  n.vibratePattern = {500, 500, 500, 500, 500, 500};
  n.light = true;
  n.lightOnMs = 1000;
  n.lightOffMs = 1000;
  n.lightColor = {1, 0, 0, 1};
  n.smallIcon = "sync";
  n.smallIconColor = {0, 0.5f, 0, 1};
  n.largeIcon = "app_icon";
  n.timing = notifications::Timing::Inexact;
  n.importance = notifications::Importance::Max;
  n.callbackData = CALLBACK_DATA;
  center.replaceAll(std::move(n));

  rt::Log::info("Notification Set " + formatTimeSpan(std::chrono::duration<double>(plan.fireTime - now).count()));
}

void LocalNotificationHandler::CheckForNotificationTap() {
  if (auto opened = NotificationCenter::current().launchNotification())
    rt::Log::info("HandleNotification " + opened->callbackData);
}
