// Verified games: deals handed out signed (game/start, game/batch for offline play, game/daily
// for the deal every player shares that UTC day, game/replay to watch a best game); a finished
// game comes back with stats/update, is replayed here, and only what the replay gives is stored.
// Refused games are counted by reason for the metrics and kept for review. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/Achievements.h"
#include "server/ApiCall.h"
#include "server/GameDeal.h"
#include "server/ServiceContext.h"

namespace srv {

struct ReplayedGame;

class GameHandlers {
 public:
  // `context` must outlive this.
  explicit GameHandlers(ServiceContext& context) : ctx_(context) {}
  ~GameHandlers();

  // The key deals are signed with (at least 32 bytes). REQUIRES: called before any handler.
  void setSecret(std::string secret);

  Result<Json> gameStart(ApiCall& call);
  Result<Json> gameBatch(ApiCall& call);
  Result<Json> gameDaily(ApiCall& call);
  Result<Json> gameReplay(ApiCall& call);
  // stats/update with a game: checks and replays it, then writes what the replay gives.
  Result<Json> submitGame(ApiCall& call, const Json& game, std::vector<std::pair<StatisticDef, std::int64_t>> posted);

  // Statistics only a verified game may write.
  static bool isGameStatistic(const std::string& name);
  // Refused games by error name.
  std::vector<std::pair<std::string, std::int64_t>> refusals() const;
  // The currency achievements pay their rewards in.
  static constexpr const char* kRewardCurrency = "CN";

 private:
  // A new game on `board` for the caller, signed, with its row to store.
  std::pair<GameDeal, GameRow> newGame(const ApiCall& call, const std::string& board, std::uint64_t seed,
                                       std::int64_t expiresMs, const std::string& daily, bool batch) const;
  GameDeal dealOf(const GameRow& row, const std::string& accountId) const;
  // Records and counts a refused game, then answers `e`.
  Error refuseGame(const ApiCall& call, const Json& game, const std::string& gameId, Error e);
  // What a verified game adds to the counters of play.
  static PlayFacts playFacts(const GameDeal& deal, const ReplayedGame& game);

  ServiceContext& ctx_;
  std::unique_ptr<GameSigner> signer_;
  mutable std::mutex refusalsMutex_;
  std::map<std::string, std::int64_t> refusals_;
};

}  // namespace srv
