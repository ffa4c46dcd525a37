// Scheduling happens on every platform: the desktop build has its own notification layer, so
// the reminder is real there too. The once-per-run guard is the game state's flag, which also
// covers a second handler created when its scene loads again.
#include "services/LocalNotificationHandler.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/Game.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "services/notifications/NotificationCenter.h"

using notifications::Notification;
using notifications::NotificationCenter;

void LocalNotificationHandler::hoursDelay(double hours) {
  if (!(hours >= 0)) {
    rt::Log::error("LocalNotificationHandler: hoursDelay must not be negative");
    return;
  }
  hoursDelay_ = hours;
}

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

  auto& center = NotificationCenter::current();
  center.cancelAll();

  if (logEvent) logEvent(GameEvents::LocalNotificationFired, "LocalNotificationFired", "true");

  auto& rt = runtime();
  std::string product = rt.hasDevice() ? rt.device().productName() : std::string("Memory");
  double delaySeconds = hoursDelay_ * 3600.0;
  Notification n;
  n.id = center.nextId();
  n.fireTime = rt.clock().now() + std::chrono::duration_cast<notifications::Clock::duration>(
                                      std::chrono::duration<double>(delaySeconds));
  n.title = product;
  n.message = notificationMessage_;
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
  center.schedule(std::move(n));

  rt::Log::info("Notification Set " + formatTimeSpan(delaySeconds));
}

void LocalNotificationHandler::CheckForNotificationTap() {
  if (auto opened = NotificationCenter::current().launchNotification())
    rt::Log::info("HandleNotification " + opened->callbackData);
}
