// Verified games in the SQL storages: games handed out and claimed, refusals, best games, XP, rewards
// paid once and the game secret.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/SqlPlayProgress.h"
#include "server/StatisticBatcher.h"
#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

class SqlGames {
 public:
  // The three must outlive this.
  SqlGames(SqlTransactor& db, const StatisticBatcher& statistics, SqlPlayProgress& play)
      : db_(db), statistics_(statistics), play_(play) {}

  Result<std::string> gameSecret(const std::string& candidate);
  Status issueGames(const std::vector<GameRow>& games);
  Result<std::vector<GameRow>> openGames(std::int64_t rowId, const std::string& board, bool batch,
                                         const std::string& daily, std::int64_t nowMs, int limit);
  Result<std::optional<GameRow>> game(const std::string& gameId);
  Result<GameRecordRow> recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes);
  Status recordGameRefusal(const GameRefusalRow& refusal);
  Result<std::vector<GameRow>> gamesOf(std::int64_t rowId, int limit);
  Result<std::vector<GameRow>> playedGames(std::int64_t rowId, int limit);
  Result<std::vector<GameRefusalRow>> gameRefusals(std::int64_t rowId, int limit);
  Result<std::optional<GameRow>> bestGame(std::int64_t rowId, const std::string& board,
                                          const std::string& daily);
  Result<std::optional<std::int64_t>> xp(std::int64_t rowId);
  Result<CurrencyRow> payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                std::int64_t amount, const std::string& idempotencyKey, std::int64_t nowMs);

 private:
  // Applies each update inside `tx` (a game's transaction), as SqlPlayers::updateStatistics does alone.
  Status upsertStatistics(SqlTx& tx, std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                          std::vector<StatisticRow>& rows, std::vector<StatChange>& changes);

  SqlTransactor& db_;
  const StatisticBatcher& statistics_;
  SqlPlayProgress& play_;
};

}  // namespace srv
