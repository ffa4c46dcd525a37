/*
 * Condenses played games into figures per board and overall, ranks the card pairs mixed up most
 * often, and moves the result to and from JSON. StatisticsOf groups the games by board and runs
 * one calculation on each group; MixupsOf finds a single game's mixed-up pairs by replaying its
 * log. Reading is lenient: a missing or mistyped figure becomes zero.
 */
#include "cardgame/rules/PlayStatistics.h"

#include <algorithm>
#include <map>

#include "cardgame/rules/Board.h"
#include "cardgame/rules/Replay.h"

namespace rules {
namespace {

using nlohmann::json;

// Games must come oldest first, since the streak left at the end of the list is reported as the
// current one. Won, won, lost, won gives a best streak of 2 and a current one of 1.
PlayFigures figures(const std::vector<const PlayedGame*>& games) {
  PlayFigures f;
  long long scoreSum = 0, matches = 0, turnedPairs = 0;
  int streak = 0;
  for (const auto* g : games) {
    ++f.played;
    scoreSum += g->score;
    f.bestScore = std::max(f.bestScore, g->score);
    matches += g->matches;
    turnedPairs += g->matches + g->mismatches;
    if (g->won) {
      ++f.won;
      f.bestTimeLeftMs = std::max(f.bestTimeLeftMs, g->timeLeftMs);
      f.bestStreak = std::max(f.bestStreak, ++streak);
    } else {
      streak = 0;
    }
  }
  f.currentStreak = streak;
  if (f.played > 0) {
    f.winRate = static_cast<double>(f.won) / f.played;
    f.averageScore = static_cast<double>(scoreSum) / f.played;
  }
  // The share of compared pairs that matched: 10 matches and 15 mismatches give 0.4. The check
  // avoids dividing by zero when no pair was compared.
  if (turnedPairs > 0) f.accuracy = static_cast<double>(matches) / static_cast<double>(turnedPairs);
  return f;
}

json figuresJson(const PlayFigures& f) {
  return {{"played", f.played},           {"won", f.won},
          {"winRate", f.winRate},         {"bestScore", f.bestScore},
          {"averageScore", f.averageScore}, {"bestTimeLeftMs", f.bestTimeLeftMs},
          {"currentStreak", f.currentStreak}, {"bestStreak", f.bestStreak},
          {"accuracy", f.accuracy}};
}

template <class T>
T number(const json& j, const char* key) {
  if (!j.is_object()) return T{};
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<T>() : T{};
}

PlayFigures figuresFrom(const json& j) {
  PlayFigures f;
  f.played = number<int>(j, "played");
  f.won = number<int>(j, "won");
  f.winRate = number<double>(j, "winRate");
  f.bestScore = number<int>(j, "bestScore");
  f.averageScore = number<double>(j, "averageScore");
  f.bestTimeLeftMs = number<int>(j, "bestTimeLeftMs");
  f.currentStreak = number<int>(j, "currentStreak");
  f.bestStreak = number<int>(j, "bestStreak");
  f.accuracy = number<double>(j, "accuracy");
  return f;
}

// The result is a reference, so the fallback is static and outlives the call. It is a JSON null,
// from which number() reads zero; a found value lives only as long as j.
const json& member(const json& j, const char* key) {
  static const json none;
  if (!j.is_object()) return none;
  auto it = j.find(key);
  return it == j.end() ? none : *it;
}

}  // namespace

const PlayFigures& PlayStatistics::board(Difficulty d) const {
  switch (d) {
    case Difficulty::Easy: return easy;
    case Difficulty::Hard: return hard;
    // Any other value counts as Normal, the same choice StatisticsOf makes when it groups games.
    default: return normal;
  }
}

json PlayStatistics::toJson() const {
  json mix = json::array();
  for (const auto& [pair, count] : mixups) mix.push_back({{"cards", {pair.first, pair.second}}, {"count", count}});
  return {{"all", figuresJson(all)},
          {"Easy", figuresJson(easy)},
          {"Normal", figuresJson(normal)},
          {"Hard", figuresJson(hard)},
          {"mixups", mix}};
}

PlayStatistics PlayStatistics::fromJson(const json& j) {
  PlayStatistics s;
  s.all = figuresFrom(member(j, "all"));
  s.easy = figuresFrom(member(j, "Easy"));
  s.normal = figuresFrom(member(j, "Normal"));
  s.hard = figuresFrom(member(j, "Hard"));
  const json& mix = member(j, "mixups");
  if (mix.is_array())
    for (const auto& m : mix) {
      const json& cards = member(m, "cards");
      // A malformed pair is skipped and the rest are kept. The size is checked before either
      // element is read.
      if (!cards.is_array() || cards.size() != 2 || !cards[0].is_number_integer() || !cards[1].is_number_integer())
        continue;
      s.mixups.push_back({{cards[0].get<int>(), cards[1].get<int>()}, number<int>(m, "count")});
    }
  return s;
}

PlayStatistics StatisticsOf(const std::vector<PlayedGame>& games) {
  PlayStatistics s;
  // These point into games, so that vector must not change while the figures are computed.
  std::vector<const PlayedGame*> all, easy, normal, hard;
  std::map<std::pair<int, int>, std::pair<int, std::size_t>> mix;  // count, last seen
  std::size_t order = 0;
  for (const auto& g : games) {
    all.push_back(&g);
    (g.board == Difficulty::Easy ? easy : g.board == Difficulty::Hard ? hard : normal).push_back(&g);
    for (const auto& m : g.mixups) {
      auto& e = mix[m];
      ++e.first;
      // order rises with each mixup across all games, so this keeps the latest sighting for
      // breaking ties.
      e.second = ++order;
    }
  }
  s.all = figures(all);
  s.easy = figures(easy);
  s.normal = figures(normal);
  s.hard = figures(hard);
  // The map is ordered by its card pairs, so ranking by count needs a copy that can be sorted.
  std::vector<std::pair<std::pair<int, int>, std::pair<int, std::size_t>>> ranked(mix.begin(), mix.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    // Higher count first, then the later sighting: of two pairs seen twice, last at 4 and at 3,
    // the one from 4 leads.
    return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second > b.second.second;
  });
  for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) s.mixups.emplace_back(ranked[i].first, ranked[i].second.first);
  return s;
}

std::vector<std::pair<int, int>> MixupsOf(std::uint64_t seed, Difficulty board, const MoveLog& log) {
  std::vector<std::pair<int, int>> out;
  Game replay(DealFor(seed, board));
  // The events of the whole game, in order: a replay of the log gives them all again.
  if (!ApplyLog(replay, log).empty()) return out;
  for (const auto& e : replay.takeEvents())
    if (e.kind == GameEvent::Kind::Mismatched) {
      int a = replay.card(e.cell), b = replay.card(e.other);
      // Smaller index first, so the same two cards give the same pair whichever opened first.
      if (a > b) std::swap(a, b);
      out.emplace_back(a, b);
    }
  return out;
}

}  // namespace rules
