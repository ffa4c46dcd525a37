// ReminderPlan: when the player's reminder fires and what it says, from the player's state. A
// plain calculation over local time (the machine's time zone), so it is tested on its own.
//
// The time: the chosen hour, else the hour the player usually starts the game (the most
// frequent of the recorded start hours, once there are three; a tie goes to the hour started
// most recently), else 18:00. The day: today while that hour is still ahead and the day's deal
// is not played yet, else tomorrow, so there is never more than one a day and never one just
// after the player has done what it asks.
//
// The text, first that applies: a daily-deal streak of two days or more is at risk; a player
// who plays the daily deal (within the last week) has the day's deal waiting; coins are
// waiting to be spent; else a general line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ReminderState {
  // UTC days ("YYYY-MM-DD") the player played the daily deal on, any order.
  std::vector<std::string> dailyDays;
  int coins = 0;
};

struct ReminderPlan {
  std::chrono::system_clock::time_point fireTime;
  int hour = 18;
  std::string message;
};

namespace reminders {

constexpr int kDefaultHour = 18;

// The learned hour, or empty with fewer than three starts.
std::optional<int> usualHour(const std::vector<int>& startHours);
// The local hour of the day at `at`.
int localHour(std::chrono::system_clock::time_point at);
// The UTC day of `at` ("YYYY-MM-DD").
std::string utcDay(std::chrono::system_clock::time_point at);
// Days in a row with a daily deal played, ending on `day` or the day before (0: none).
int dailyStreak(const std::vector<std::string>& dailyDays, const std::string& day);

// chosenHour: 0..23, or -1 to learn it.
ReminderPlan plan(std::chrono::system_clock::time_point now, int chosenHour, const std::vector<int>& startHours,
                  const ReminderState& state);

}  // namespace reminders
