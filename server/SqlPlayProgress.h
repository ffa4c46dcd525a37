// The counters of play in the SQL storages: one row per player, advanced in the transaction that
// records a verified game, and the rewards of the achievements they reach paid in the same
// transaction (once: rewards_paid keeps one row per player and reason; the row's `paid` lists
// the achievements of play paid, so a game after them costs no statement more).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

class SqlPlayProgress {
 public:
  explicit SqlPlayProgress(SqlTransactor& db) : db_(db) {}

  Result<PlayProgress> playProgress(std::int64_t rowId);
  Result<std::vector<std::string>> paidRewards(std::int64_t rowId);
  // Inside a recorded game's transaction: advances the counters of play and pays what they reach.
  Status advancePlay(SqlTx& tx, const GameRecordRequest& req, GameRecordRow& out);

 private:
  SqlTransactor& db_;
};

}  // namespace srv
