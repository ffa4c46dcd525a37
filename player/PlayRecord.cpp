/*
 * Turns finished games into a JSON array under one settings key and back, and derives figures from
 * such a list. Adding a game reads, extends, trims and rewrites the whole record, so entries the
 * reading side skipped are gone from the store after the next add. No state is held between calls:
 * statistics and the day list see just the vector passed in.
 */
#include "player/PlayRecord.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "runtime/Log.h"
#include "runtime/SettingsStore.h"

using nlohmann::json;

namespace {

json toJson(const PlayedGame& g) {
  json mix = json::array();
  for (const auto& [a, b] : g.mixups) mix.push_back(json::array({a, b}));
  return {{"board", toString(g.board)}, {"won", g.won}, {"score", g.score}, {"timeLeftMs", g.timeLeftMs},
          {"matches", g.matches}, {"mismatches", g.mismatches}, {"daily", g.daily}, {"at", g.finishedAt},
          {"mixups", mix}};
}

// Missing members take the defaults given here and an unknown board name becomes Normal. A member
// of the wrong JSON type makes value() throw, which load catches per entry.
PlayedGame gameFrom(const json& j) {
  PlayedGame g;
  g.board = parseDifficulty(j.value("board", "Normal")).value_or(Difficulty::Normal);
  g.won = j.value("won", false);
  g.score = j.value("score", 0);
  g.timeLeftMs = j.value("timeLeftMs", 0);
  g.matches = j.value("matches", 0);
  g.mismatches = j.value("mismatches", 0);
  g.daily = j.value("daily", "");
  g.finishedAt = j.value("at", std::int64_t{0});
  // Bad pairs are dropped singly: [[1,2],[3]] yields (1,2) and the game is kept.
  if (auto it = j.find("mixups"); it != j.end() && it->is_array())
    for (const auto& m : *it)
      if (m.is_array() && m.size() == 2 && m[0].is_number_integer() && m[1].is_number_integer())
        g.mixups.emplace_back(m[0].get<int>(), m[1].get<int>());
  return g;
}

}  // namespace

std::vector<PlayedGame> PlayRecord::load(const rt::SettingsStore& store) {
  std::vector<PlayedGame> games;
  const std::string text = store.getString(KEY);
  if (text.empty()) return games;
  // With exceptions off, broken text gives a discarded value, which is not an array, so one check
  // covers both cases.
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_array()) {
    rt::Log::error("PlayRecord: the stored record is unreadable; starting a new one");
    return games;
  }
  for (const auto& entry : doc)
    if (entry.is_object()) {
      try {
        games.push_back(gameFrom(entry));
      } catch (const json::exception&) {
        // a malformed entry (a field of the wrong type) is skipped, the rest is kept
      }
    }
  return games;
}

void PlayRecord::add(rt::SettingsStore& store, const PlayedGame& game) {
  auto games = load(store);
  games.push_back(game);
  // The oldest games are at the front: 501 games lose the first one.
  if (games.size() > kKept) games.erase(games.begin(), games.end() - static_cast<std::ptrdiff_t>(kKept));
  json doc = json::array();
  for (const auto& g : games) doc.push_back(toJson(g));
  store.setString(KEY, doc.dump());
  store.save();
}

PlayStatistics PlayRecord::statistics(const std::vector<PlayedGame>& games) { return rules::StatisticsOf(games); }

std::vector<std::string> PlayRecord::dailyDays(const std::vector<PlayedGame>& games) {
  std::vector<std::string> days;
  // The first appearance decides a day's position.
  for (const auto& g : games)
    if (!g.daily.empty() && std::find(days.begin(), days.end(), g.daily) == days.end()) days.push_back(g.daily);
  return days;
}
