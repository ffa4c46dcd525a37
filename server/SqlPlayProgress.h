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
  explicit SqlPlayProgress(SqlTransactor& db);

  Result<PlayProgress> playProgress(std::int64_t rowId);
  Result<std::vector<std::string>> paidRewards(std::int64_t rowId);

  // A recorded game's part, in its transaction: lock() goes out with the claim of the game and
  // reads (and locks) the player's counters, so that a player's games take turns from there on;
  // where a first game finds no row, create() and lock() again (another first game at once waits
  // for this one's row). advance() is the write of the counters after the game, which goes out
  // with the game's other writes; pay() then pays what they reached first.
  struct Advance {
    SqlStatement write;
    std::vector<std::size_t> toPay;  // indexes into the game's achievements, reached now
  };
  SqlStatement lock(std::int64_t rowId) const { return {lock_, {rowId}}; }
  static SqlStatement create(std::int64_t rowId);
  // `locked`: lock()'s answer, with the row. Fills out.achievements.
  Advance advance(const GameRecordRequest& req, const SqlRow& locked, GameRecordRow& out) const;
  Status pay(SqlTx& tx, const GameRecordRequest& req, const Advance& advance, GameRecordRow& out) const;

 private:
  SqlTransactor& db_;
  std::string lock_;
};

}  // namespace srv
