// Account-wide operations of the SQL storages: moving an account to another device, and reading or
// deleting everything stored about one player.
//
// The player's rows are found from the schema itself: every table with a foreign key to
// accounts(id) (and `events`, which names its player without one), so a table added later is
// exported and deleted without being listed here. Deletion runs in the order the keys ask for
// (a row before the row it references), the account last.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

class SqlAccountRecords {
 public:
  explicit SqlAccountRecords(SqlTransactor& db) : db_(db) {}

  Status putTransferCode(std::int64_t rowId, const std::string& codeHash, std::int64_t nowMs,
                         std::int64_t expiresMs);
  Result<TransferClaimRow> claimTransferCode(const std::string& codeHash, const std::string& customIdHash,
                                             std::int64_t nowMs);
  Result<PlayerRecords> playerRecords(std::int64_t rowId);
  Result<PlayerRecords> deletePlayer(std::int64_t rowId);

 private:
  // Reads (and with `erase` deletes) the player's rows in `tx`.
  Status collectPlayer(SqlTx& tx, std::int64_t rowId, bool erase, PlayerRecords& out);

  SqlTransactor& db_;
};

}  // namespace srv
