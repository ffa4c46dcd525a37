// Local times go through mktime, which also settles a day that a daylight-saving change makes
// shorter or longer (tm_isdst = -1 lets it decide).
#include "services/ReminderPlan.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "runtime/Format.h"
#include "runtime/Translator.h"

namespace reminders {

using TimePoint = std::chrono::system_clock::time_point;

namespace {

// Works out when the next reminder fires and what it says, keeping nothing between calls. The plan
// takes the chosen or learned hour, turns it into a moment on the local calendar, then judges
// streak and recent play as of the day it fires. Two calendars meet here: hours are local, while
// daily-deal days are UTC strings that are compared as text and stepped back one day at a time.
std::tm localTm(TimePoint at) {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// `hour`:00 local on the day of `day` plus `addDays`.
TimePoint atHour(const std::tm& day, int hour, int addDays) {
  std::tm tm = day;
  // The day may run past the month's end; mktime normalises it, so January 31 plus 1 becomes
  // February 1.
  tm.tm_mday += addDays;
  tm.tm_hour = hour;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::string dayBefore(const std::string& day) {
  std::tm tm{};
  // The empty result ends the callers' loops. Only the length is checked, so the digit positions
  // must hold numbers: std::stoi throws otherwise.
  if (day.size() != 10) return {};
  tm.tm_year = std::stoi(day.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(day.substr(5, 2)) - 1;
  // Day 0 is fine here: "2024-03-01" gives day 0 of March, which timegm turns into 2024-02-29.
  tm.tm_mday = std::stoi(day.substr(8, 2)) - 1;
  tm.tm_hour = 12;
  std::time_t t = timegm(&tm);
  return utcDay(std::chrono::system_clock::from_time_t(t));
}

bool has(const std::vector<std::string>& days, const std::string& day) {
  return std::find(days.begin(), days.end(), day) != days.end();
}

}  // namespace

std::optional<int> usualHour(const std::vector<int>& startHours) {
  if (startHours.size() < 3) return std::nullopt;
  std::array<int, 24> count{};
  std::array<std::size_t, 24> last{};
  for (std::size_t i = 0; i < startHours.size(); ++i) {
    const int h = startHours[i];
    if (h < 0 || h > 23) continue;
    ++count[static_cast<std::size_t>(h)];
    // The index serves as recency, so the list must run oldest first. For {9, 20, 20, 9} both
    // hours count 2, but 9 was last seen at index 3 against 2, so 9 wins.
    last[static_cast<std::size_t>(h)] = i;
  }
  int best = -1;
  for (int h = 0; h < 24; ++h) {
    auto u = static_cast<std::size_t>(h);
    if (count[u] == 0) continue;
    if (best < 0) {
      best = h;
      continue;
    }
    auto b = static_cast<std::size_t>(best);
    if (count[u] > count[b] || (count[u] == count[b] && last[u] > last[b])) best = h;
  }
  // Reached when no entry was within 0..23, even if there were three or more.
  if (best < 0) return std::nullopt;
  return best;
}

int localHour(TimePoint at) { return localTm(at).tm_hour; }

std::string utcDay(TimePoint at) {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

int dailyStreak(const std::vector<std::string>& dailyDays, const std::string& day) {
  // A deal not yet played on `day` does not break the streak: with May 1 and 2 played, asking for
  // May 3 starts at May 2 and gives 2.
  std::string at = has(dailyDays, day) ? day : dayBefore(day);
  int streak = 0;
  while (!at.empty() && has(dailyDays, at)) {
    ++streak;
    at = dayBefore(at);
  }
  return streak;
}

ReminderPlan plan(TimePoint now, int chosenHour, const std::vector<int>& startHours, const ReminderState& state) {
  ReminderPlan p;
  p.hour = chosenHour >= 0 && chosenHour < 24 ? chosenHour : usualHour(startHours).value_or(kDefaultHour);
  const std::tm today = localTm(now);
  const bool dailyDoneToday = has(state.dailyDays, utcDay(now));
  TimePoint todayAt = atHour(today, p.hour, 0);
  // The comparison is strict, so a reminder for 18:00 planned at exactly 18:00 goes to tomorrow.
  p.fireTime = todayAt > now && !dailyDoneToday ? todayAt : atHour(today, p.hour, 1);

  const std::string fireDay = utcDay(p.fireTime);
  const int streak = dailyStreak(state.dailyDays, fireDay);
  bool dailyPlayer = false;
  std::string d = fireDay;
  // Covers the firing day and the seven before it: firing on May 10 looks back to May 3.
  for (int i = 0; i < 8 && !d.empty(); ++i, d = dayBefore(d)) dailyPlayer = dailyPlayer || has(state.dailyDays, d);
  if (streak >= 2)
    p.message = rt::fill(rt::tr("Your {n}-day streak is at risk: play today's deal to keep it!"), {{"n", rt::num(streak)}});
  else if (dailyPlayer)
    p.message = rt::tr("Today's deal is waiting. Can you clear it before the clock runs out?");
  else if (state.coins > 0)
    p.message = rt::trn("You have {n} coin waiting. Come back for a quick game!",
                        "You have {n} coins waiting. Come back for a quick game!", state.coins);
  else
    p.message = rt::tr("Your cards are waiting! Come back for a quick game.");
  return p;
}

}  // namespace reminders
