// Leaderboards from the rank store: from a place, around a player, and around the player among
// their friends. Around-player windows: the window of `maxResults` places is centred on the
// player and shifted inward at the first and last places (windowStart); a player with no value
// for the statistic stands after the last place (position = number of ranked players) with
// value 0. Thread-safe.
#pragma once

#include <cstdint>
#include <vector>

#include "server/ApiCall.h"
#include "server/ServiceContext.h"

namespace srv {

class LeaderboardHandlers {
 public:
  // `context` must outlive this.
  explicit LeaderboardHandlers(ServiceContext& context) : ctx_(context) {}

  Result<Json> leaderboardTop(ApiCall& call);
  Result<Json> leaderboardAround(ApiCall& call);
  Result<Json> leaderboardFriendsAround(ApiCall& call);

 private:
  // The statistic, window size and profile constraints every leaderboard request names.
  struct BoardQuery {
    StatisticDef statistic;
    std::int64_t maxResults = 0;
    Json constraints;
  };
  Result<BoardQuery> boardQuery(const Json& body);
  // Leaderboard entries for rank entries, with the asked-for profile parts.
  Result<Json> entriesJson(const std::vector<RankEntry>& entries, const Json& constraints);

  ServiceContext& ctx_;
};

}  // namespace srv
