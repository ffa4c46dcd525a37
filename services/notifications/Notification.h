// A reminder as the notification layer keeps it: when it is due and how the device shows it.
#pragma once

#include <chrono>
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

}  // namespace notifications
