// The achievements whose rewards the server pays, and how it tells that one is reached: the
// goals of play it counts itself from verified games (wins, wins without a mistake, wins with
// 30 s left, wins on Hard, daily deals on days in a row, pairs matched), and the others whose
// reward the client claims (friends, XP, rating the game). Which achievements exist is fixed
// here; their titles, step counts and rewards come from the title configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Result.h"
#include "server/Validation.h"

namespace srv {

enum class AchievementGoal {
  Friends,      // friends on the player's list
  Xp,           // the account's XP
  Once,         // nothing to count (rating the game)
  Wins,         // verified games won
  PerfectWins,  // won without a mismatch
  CloseWins,    // won with at least kCloseWinMs left
  HardWins,     // won on Hard
  DailyRun,     // daily deals played on consecutive UTC days (the longest run)
  Pairs,        // pairs matched
};
inline constexpr int kCloseWinMs = 30'000;

struct AchievementDef {
  std::string id;
  std::string title;
  std::int64_t steps = 1;   // >= 1
  std::int64_t reward = 0;  // coins, >= 0
};

// The goal of a known achievement id; empty for any other.
std::optional<AchievementGoal> achievementGoal(std::string_view id);
// True for the goals the server counts from verified games.
bool isPlayGoal(AchievementGoal goal);
// Every known achievement with its built-in title, steps and reward, in display order.
const std::vector<AchievementDef>& builtInAchievements();

// The configuration's form: {"<id>": {"title": text, "steps": int, "reward": int}, ...}; gives
// every known achievement, those the text leaves out (or members of them) as built in.
// Refuses unknown ids and out-of-range numbers, naming the entry.
Result<std::vector<AchievementDef>> parseAchievements(const Json& j);
Json achievementsJson(const std::vector<AchievementDef>& defs);

// What one verified game adds to the player's counters.
struct PlayFacts {
  bool won = false;
  bool perfect = false;  // won without a mismatch
  bool close = false;    // won with at least kCloseWinMs left
  bool hard = false;     // won on Hard
  std::int64_t pairs = 0;
  std::string daily;     // the daily deal's day ("" for a regular game)
};

// The player's counters, as storage keeps them.
struct PlayProgress {
  std::int64_t wins = 0, perfectWins = 0, closeWins = 0, hardWins = 0, pairs = 0;
  std::int64_t dailyRun = 0;   // days in a row up to dailyLast
  std::int64_t dailyBest = 0;  // the longest run so far
  std::string dailyLast;       // the latest daily deal's day, "" before the first

  // The counter a play goal reads (0 for the others).
  std::int64_t steps(AchievementGoal goal) const;
  // The counters after one more game. A daily deal of the day after dailyLast lengthens the
  // run, one of the same day leaves it, any other starts it again at 1.
  PlayProgress after(const PlayFacts& game) const;
};

// One achievement's state for the client: {"id","title","steps","target","reward","completed"}
// and, for those the game just unlocked, "unlocked": true.
struct AchievementState {
  AchievementDef def;
  std::int64_t steps = 0;
  bool completed = false;
  bool unlocked = false;
  Json toJson() const;
};

}  // namespace srv
