/*
 * Answers game/stats from stored games and counters. gameStats reads the player's latest games,
 * playedFrom turns each row into the form the rules code sums up, and achievementStates joins the
 * configured achievements with progress, friends, XP and paid rewards. A failed storage read ends
 * the request with its error, while a row whose texts do not parse still counts with what could be
 * read.
 */
#include "server/AchievementHandlers.h"

#include <algorithm>

#include "cardgame/rules/Board.h"
#include "cardgame/rules/PlayStatistics.h"
#include "server/GameReplay.h"

namespace srv {
namespace {

// The games game/stats reads, newest first: enough for every figure a player looks at, and a
// bounded cost for one read (each is replayed for its mix-ups).
constexpr int kStatsGames = 1000;

rules::PlayedGame playedFrom(const GameRow& row) {
  rules::PlayedGame g;
  auto board = rules::ParseBoard(row.board);
  g.board = board.value_or(Difficulty::Normal);
  g.daily = row.daily;
  g.finishedAt = row.usedMs;
  // With exceptions off, text that is not JSON parses to a discarded value, which fails is_object,
  // so the game keeps its default figures.
  const Json result = Json::parse(row.result, nullptr, false);
  if (result.is_object()) {
    g.won = result.value("won", false);
    g.score = result.value("score", 0);
    g.timeLeftMs = result.value("timeLeftMs", 0);
    g.matches = result.value("matches", 0);
    g.mismatches = result.value("mismatches", 0);
  }
  auto log = rules::MoveLog::fromJson(Json::parse(row.log, nullptr, false), nullptr);
  std::uint64_t seed = 0;
  try {
    // stoull throws on text without a leading number or out of range; the game is then returned
    // without its mix-ups.
    seed = std::stoull(row.seed);
  } catch (const std::exception&) {
    return g;
  }
  // The replay needs the board as parsed, not the Normal fallback above, and is skipped when
  // nothing was mismatched.
  if (board && log && g.mismatches > 0) g.mixups = rules::MixupsOf(seed, *board, *log);
  return g;
}

}  // namespace

Result<std::vector<AchievementState>> AchievementHandlers::achievementStates(const ApiCall& call) {
  auto defs = ctx_.config.achievements();
  if (!defs) return defs.error();
  auto progress = ctx_.storage.playProgress(call.rowId);
  if (!progress) return progress.error();
  auto paid = ctx_.storage.paidRewards(call.rowId);
  if (!paid) return paid.error();
  // Each is read at the first achievement that needs it and reused, so three friend goals cost one
  // query.
  std::optional<std::int64_t> friends, xp;
  std::vector<AchievementState> out;
  for (const auto& def : *defs) {
    AchievementState s{def, 0, false, false};
    // Completion means the reward was paid, so steps can reach the target while this is still
    // false.
    s.completed = std::find(paid->begin(), paid->end(), "achievement:" + def.id) != paid->end();
    switch (achievementGoal(def.id).value_or(AchievementGoal::Once)) {
      case AchievementGoal::Friends:
        if (!friends) {
          auto list = ctx_.storage.friendRowIds(call.rowId);
          if (!list) return list.error();
          friends = static_cast<std::int64_t>(list->size());
        }
        s.steps = *friends;
        break;
      case AchievementGoal::Xp:
        if (!xp) {
          auto v = ctx_.storage.xp(call.rowId);
          if (!v) return v.error();
          xp = v->value_or(0);
        }
        s.steps = *xp;
        break;
      case AchievementGoal::Once: s.steps = s.completed ? def.steps : 0; break;
      // An id without a goal became Once above, so the optional holds a value here.
      default: s.steps = progress->steps(*achievementGoal(def.id)); break;
    }
    out.push_back(std::move(s));
  }
  return out;
}

Result<Json> AchievementHandlers::gameStats(ApiCall& call) {
  auto rows = ctx_.storage.playedGames(call.rowId, kStatsGames);
  if (!rows) return rows.error();
  std::vector<rules::PlayedGame> games;
  games.reserve(rows->size());
  // Rows arrive newest first; walking them backwards hands StatisticsOf the oldest game first.
  for (auto it = rows->rbegin(); it != rows->rend(); ++it) games.push_back(playedFrom(*it));
  auto states = achievementStates(call);
  if (!states) return states.error();
  Json achievements = Json::array();
  for (const auto& s : *states) achievements.push_back(s.toJson());
  return Json{{"statistics", rules::StatisticsOf(games).toJson()},
              {"games", games.size()},
              {"achievements", achievements}};
}

}  // namespace srv
