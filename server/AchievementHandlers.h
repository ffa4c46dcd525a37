// game/stats: the achievements and statistics a player's verified games add up to. The counters
// of play are advanced with each recorded game (SqlPlayProgress); this reads them back with the
// statistics of the latest verified games, replayed for the cards mixed up. Thread-safe.
#pragma once

#include <vector>

#include "server/Achievements.h"
#include "server/ApiCall.h"
#include "server/ServiceContext.h"

namespace srv {

class AchievementHandlers {
 public:
  // `context` must outlive this.
  explicit AchievementHandlers(ServiceContext& context) : ctx_(context) {}

  // The caller's statistics over their verified games and every achievement's state.
  Result<Json> gameStats(ApiCall& call);

 private:
  // Every achievement's state for the player (steps: their count towards it).
  Result<std::vector<AchievementState>> achievementStates(const ApiCall& call);

  ServiceContext& ctx_;
};

}  // namespace srv
