/*
 * Defines which achievements exist and how play advances them. parseAchievements lays configured
 * values over the built-in table, and achievementGoal tells which count an id is measured by.
 * PlayProgress::after folds one game into the counters, steps reads the counter for a goal, and
 * AchievementState::toJson caps it for the client. The table is constant, and after returns a new
 * value, so no call here changes shared counters.
 */
#include "server/Achievements.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "server/GameDeal.h"

namespace srv {
namespace {

struct Known {
  std::string_view id;
  AchievementGoal goal;
  std::string_view title;
  std::int64_t steps, reward;
};
// Row order is the order of both definition lists. The ids also form the "achievement:" reward
// keys that mark completion, so renaming one would make paid achievements look unfinished.
constexpr Known kKnown[] = {
    {"add1friend", AchievementGoal::Friends, "First Friend", 1, 50},
    {"add10friends", AchievementGoal::Friends, "Ten Friends", 10, 200},
    {"add25friends", AchievementGoal::Friends, "Twenty-Five Friends", 25, 500},
    {"rateus", AchievementGoal::Once, "Rate the Game", 1, 100},
    {"score2000xp", AchievementGoal::Xp, "Gather 2000 XP", 2000, 100},
    {"score5000xp", AchievementGoal::Xp, "Gather 5000 XP", 5000, 250},
    {"score10000xp", AchievementGoal::Xp, "Gather 10000 XP", 10000, 500},
    {"firstWin", AchievementGoal::Wins, "First Win", 1, 50},
    {"perfectWin", AchievementGoal::PerfectWins, "Flawless", 1, 100},
    {"closeWin", AchievementGoal::CloseWins, "Time to Spare", 1, 100},
    {"hardWins10", AchievementGoal::HardWins, "Ten Hard Wins", 10, 300},
    {"daily7", AchievementGoal::DailyRun, "A Week of Daily Deals", 7, 300},
    {"pairs100", AchievementGoal::Pairs, "100 Pairs", 100, 150},
};

Error entryError(const std::string& id, const std::string& what) {
  return Error::of(ErrorCode::InvalidParams, "achievement \"" + id + "\" " + what);
}

}  // namespace

std::optional<AchievementGoal> achievementGoal(std::string_view id) {
  for (const auto& k : kKnown)
    if (k.id == id) return k.goal;
  return std::nullopt;
}

// Works by exclusion: a goal added to the enum counts as a play goal unless it is named here, and
// PlayProgress::steps gives 0 for it until it gets a case there.
bool isPlayGoal(AchievementGoal goal) {
  return goal != AchievementGoal::Friends && goal != AchievementGoal::Xp && goal != AchievementGoal::Once;
}

const std::vector<AchievementDef>& builtInAchievements() {
  // Built once, on the first call, and kept for the life of the program, so callers may hold the
  // reference.
  static const std::vector<AchievementDef> defs = [] {
    std::vector<AchievementDef> out;
    for (const auto& k : kKnown) out.push_back({std::string(k.id), std::string(k.title), k.steps, k.reward});
    return out;
  }();
  return defs;
}

// An entry may be partial: {"daily7": {"reward": 500}} keeps the built-in title and 7 steps and
// changes only the reward. One bad value or unknown id refuses the whole text.
Result<std::vector<AchievementDef>> parseAchievements(const Json& j) {
  if (!j.is_object())
    return Error::of(ErrorCode::InvalidParams, "achievements must be an object of id: {title, steps, reward}");
  std::vector<AchievementDef> out;
  // Every known one, in the built-in order; what the text leaves out keeps its built-in value.
  for (const auto& k : kKnown) {
    const std::string id(k.id);
    AchievementDef def{id, std::string(k.title), k.steps, k.reward};
    auto it = j.find(id);
    if (it == j.end()) {
      out.push_back(std::move(def));
      continue;
    }
    if (!it->is_object()) return entryError(id, "must be {\"title\", \"steps\", \"reward\"}");
    if (it->contains("title")) {
      const Json& t = (*it)["title"];
      if (!t.is_string() || !checkText(t.get<std::string>(), "title", 1, 64, TextRule::NoControl))
        return entryError(id, "needs a title of 1 to 64 characters");
      def.title = t.get<std::string>();
    }
    // Each tuple points into def, so a value that passes is written straight to its field. Steps
    // start at 1, while a reward of 0 is allowed; 7.0 is refused because it is not stored as an
    // integer.
    for (auto [key, field, least] : {std::tuple{"steps", &def.steps, 1}, std::tuple{"reward", &def.reward, 0}}) {
      if (!it->contains(key)) continue;
      const Json& v = (*it)[key];
      if (!v.is_number_integer() || v.get<std::int64_t>() < least ||
          v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
        return entryError(id, std::string(key) + " must be a whole number from " + std::to_string(least) +
                                  " to 2147483647");
      *field = v.get<std::int64_t>();
    }
    out.push_back(std::move(def));
  }
  // The loop above looks up known ids only, so without this pass a misspelt id would be ignored
  // silently.
  for (auto& [id, _] : j.items())
    if (!achievementGoal(id)) return entryError(id, "is not one the server can check");
  return out;
}

Json achievementsJson(const std::vector<AchievementDef>& defs) {
  Json out = Json::object();
  for (const auto& d : defs) out[d.id] = {{"title", d.title}, {"steps", d.steps}, {"reward", d.reward}};
  return out;
}

std::int64_t PlayProgress::steps(AchievementGoal goal) const {
  switch (goal) {
    case AchievementGoal::Wins: return wins;
    case AchievementGoal::PerfectWins: return perfectWins;
    case AchievementGoal::CloseWins: return closeWins;
    case AchievementGoal::HardWins: return hardWins;
    // The best run, not the current one, so missing a day does not take progress away.
    case AchievementGoal::DailyRun: return dailyBest;
    case AchievementGoal::Pairs: return pairs;
    default: return 0;
  }
}

PlayProgress PlayProgress::after(const PlayFacts& game) const {
  PlayProgress p = *this;
  p.wins += game.won ? 1 : 0;
  p.perfectWins += game.perfect ? 1 : 0;
  p.closeWins += game.close ? 1 : 0;
  p.hardWins += game.hard ? 1 : 0;
  p.pairs += game.pairs;
  // A second game of the same day adds to the counters above but leaves the run as it is. Days are
  // compared as text, so their text order must match their date order.
  if (!game.daily.empty() && game.daily != dailyLast) {
    // A day earlier than the last (a late submission) starts nothing new.
    if (!dailyLast.empty() && game.daily < dailyLast) return p;
    // With a run of 3 and a best of 5, the following day gives run 4 and a later day after a gap
    // gives run 1; the best stays 5 in both cases.
    const bool next = !dailyLast.empty() && previousUtcDay(game.daily) == dailyLast;
    p.dailyRun = next ? dailyRun + 1 : 1;
    p.dailyLast = game.daily;
    p.dailyBest = std::max(p.dailyBest, p.dailyRun);
  }
  return p;
}

// Steps are capped at the target, so 37 friends show as 25 of 25. The "unlocked" key is present
// only when true.
Json AchievementState::toJson() const {
  Json j{{"id", def.id},         {"title", def.title},         {"steps", std::min(steps, def.steps)},
         {"target", def.steps},  {"reward", def.reward},       {"completed", completed}};
  if (unlocked) j["unlocked"] = true;
  return j;
}

}  // namespace srv
