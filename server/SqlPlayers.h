// Per-player operations of the SQL storages: accounts, sessions, currency, user data, statistics,
// friends and events.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/StatisticBatcher.h"
#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

// Gathers the operations on a player's rows behind one object that keeps no data of its own, only
// references to a transactor and a statistic batcher. A login request, ticket hash or public
// account id gives a way in, and the per-player calls then name the account by its numeric row id.
// Results arrive as Result or Status, so a caller checks for failure first; where an optional sits
// inside, an empty one is a separate case from a failed call.
class SqlPlayers {
 public:
  // Both must outlive this.
  SqlPlayers(SqlTransactor& db, StatisticBatcher& statistics) : db_(db), statistics_(statistics) {}

  Result<std::optional<LoginRow>> login(const LoginRequestRow& req, const std::vector<CurrencyDef>& starting);
  Result<std::optional<SessionRow>> session(const std::string& ticketHash);
  Result<std::optional<AccountRow>> accountByPublicId(const std::string& accountId);
  Result<std::vector<AccountRow>> accountsByRowIds(const std::vector<std::int64_t>& rowIds);
  Status setDisplayName(std::int64_t rowId, const std::string& name);
  Status setBanned(std::int64_t rowId, bool banned, std::int64_t nowMs);
  Result<std::int64_t> latestRevocation();
  // The schema allows one currency_requests row per account and key, and balances only from 0 to
  // 2147483647: with a balance of 10, a delta of -11 would break that CHECK.
  Result<CurrencyRow> changeCurrency(std::int64_t rowId, const CurrencyDef& currency, std::int64_t delta,
                                     const std::string& idempotencyKey, std::int64_t nowMs);
  Result<std::map<std::string, std::int64_t>> balances(std::int64_t rowId);
  Result<std::vector<std::string>> appliedCurrencyKeys(std::int64_t rowId, const std::vector<std::string>& keys);
  // The defaults leave the byte limit at INT64_MAX, in effect none, and permit growth; the key
  // limit has no default, so callers must choose one.
  Status updateUserData(std::int64_t rowId, const std::map<std::string, std::string>& data, bool isPublic,
                        std::int64_t nowMs, int maxKeysPerPlayer, std::int64_t maxBytesPerPlayer = INT64_MAX,
                        bool mayGrow = true);
  Result<std::map<std::string, UserDataRow>> userData(std::int64_t rowId, const std::vector<std::string>& keys,
                                                      bool publicOnly);
  Result<std::vector<StatisticRow>> updateStatistics(std::int64_t rowId,
                                                     const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                                     std::vector<StatChange>& changes);
  Result<std::vector<StatisticRow>> statistics(std::int64_t rowId, const std::vector<std::string>& names);
  Result<std::vector<StatChange>> statChangesSince(std::int64_t seq, int limit);
  Result<std::int64_t> lastStatChange();
  Result<FriendChange> addFriend(std::int64_t rowId, std::int64_t friendRowId, std::int64_t nowMs);
  Result<FriendChange> removeFriend(std::int64_t rowId, std::int64_t friendRowId);
  Result<std::vector<std::int64_t>> friendRowIds(std::int64_t rowId);
  Status writeEvent(std::int64_t rowId, const std::string& name, const std::string& bodyJson,
                    std::int64_t nowMs);
  // Takes two times because sessions store their own expires_ms, while currency_requests store
  // only created_ms and need a cutoff from the caller.
  Result<std::int64_t> pruneExpired(std::int64_t nowMs, std::int64_t keysBeforeMs);
  Result<std::int64_t> playerEventsSince(std::int64_t rowId, std::int64_t sinceMs);
  Result<std::int64_t> eventCount();

  // The columns of an account row, and the row read from them.
  static constexpr const char* kAccountColumns = "id, account_id, display_name, avatar_url, created_ms, last_login_ms, banned";
  // Expects a row selected with kAccountColumns; custom_hash is not in that list.
  static AccountRow accountFrom(const SqlRow& row);

 private:
  SqlTransactor& db_;
  StatisticBatcher& statistics_;
};

}  // namespace srv
