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
  // Creates the player's row of counters or reads (and locks) the existing one; parameter: the
  // account. Needs no other statement's answer, so it may travel with a game's other writes.
  static const std::string& takeRow();
  // Inside a recorded game's transaction, as its last use of the database: advances the counters
  // of play and pays what they reach; the counters' update goes with the commit where the
  // transaction is the game's own. `taken`: takeRow()'s answer when it was run already.
  Status advancePlay(SqlTx& tx, const GameRecordRequest& req, GameRecordRow& out, const SqlRow* taken = nullptr);

 private:
  SqlTransactor& db_;
};

}  // namespace srv
