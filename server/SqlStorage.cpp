/*
 * Answers the Storage interface over SQL: it brings the schema up to date, reads and writes the
 * title's configuration itself, and hands the other calls to member objects that share one
 * SqlTransactor. open() has to succeed first, since it creates the tables and fills identity_. The
 * operations written here pass a lambda to transact() or transactValue(), which may run it again
 * after a busy database or a conflict; a failed statement leaves through tx.fail(). Aggregation
 * modes are stored as text, which the two name functions convert both ways, while aggregate()
 * holds the rule for combining an old value with a new one.
 */
#include "server/SqlStorage.h"

#include <algorithm>
#include <limits>

#include "server/SqlSchema.h"
#include "server/Tickets.h"

namespace srv {
namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again: "a" to "aa" in "aba" gives "aabaa". `from` must not be empty, since find() would
// then match at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

// The match is exact, including case: "Max" gives nullopt. The caller decides what an unknown name
// means; statisticDefs() falls back to Last.
std::optional<Aggregation> aggregationFromName(std::string_view name) {
  if (name == "last") return Aggregation::Last;
  if (name == "max") return Aggregation::Max;
  if (name == "min") return Aggregation::Min;
  if (name == "sum") return Aggregation::Sum;
  return std::nullopt;
}

// These words are what putStatisticDef() stores, so they must stay the same as those in
// aggregationFromName(); a changed word would make existing rows read back as Last.
std::string_view aggregationName(Aggregation a) {
  switch (a) {
    case Aggregation::Last: return "last";
    case Aggregation::Max: return "max";
    case Aggregation::Min: return "min";
    case Aggregation::Sum: return "sum";
  }
  // Only a value outside the four enumerators gets here. It is named "last", in line with
  // aggregate(), which keeps the new value in that case.
  return "last";
}

// Without an earlier value `old` is ignored and the new value is returned as it is, whatever the
// mode. A first value of 7 under Min therefore gives 7, even if the caller passes 0 as `old`.
std::int64_t aggregate(Aggregation a, bool exists, std::int64_t old, std::int64_t value) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  if (!exists) return value;
  switch (a) {
    case Aggregation::Last: return value;
    case Aggregation::Max: return std::max(old, value);
    case Aggregation::Min: return std::min(old, value);
    // The sum is formed in 64 bits and then held to the 32-bit range: 2147483647 + 5 gives
    // 2147483647 instead of wrapping to a negative number.
    case Aggregation::Sum: return std::clamp(old + value, lo, hi);
  }
  return value;
}

// db_ is declared before the members that are handed a reference to it, so it is built first and
// destroyed last. Keep that order when adding a member.
SqlStorage::SqlStorage(SqlDialect dialect, Factory factory, int maxConnections, StorageTimeouts timeouts)
    : db_(std::move(dialect), std::move(factory), maxConnections, timeouts) {}

SqlStorage::~SqlStorage() = default;

// One write transaction covers the schema changes, the version rows, the counter and the identity,
// so a failure halfway leaves the database at its earlier version. On an up-to-date database no
// migration runs and the stored identity is read back.
Status SqlStorage::open() {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    // The limits are lifted before the lock is requested, because the wait for it would itself be
    // subject to them. SET LOCAL ends with the transaction, so the connection has its usual limits
    // again afterwards.
    if (!db_.dialect().migrationLock.empty()) {
      // Migrations may take long on a large database, and wait for another instance's.
      if (auto r = tx.script("SET LOCAL statement_timeout = 0; SET LOCAL lock_timeout = 0"); !r.ok()) return tx.fail(r);
      if (auto r = tx.q(db_.dialect().migrationLock); !r.ok()) return tx.fail(r);
    }
    if (auto r = tx.q("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"); !r.ok()) return tx.fail(r);
    // This must stay behind the lock: a version read earlier could be out of date once the lock is
    // granted, and another instance's migrations would be run a second time.
    auto cur = tx.q("SELECT MAX(version) FROM schema_version");
    if (!cur.ok()) return tx.fail(cur);
    std::int64_t version = cur.rows.empty() ? 0 : cur.rows[0].i64(0);
    for (const auto& m : schemaMigrations()) {
      // `version` keeps the number read above during the whole loop. With 3 stored, 1 to 3 are
      // skipped and 4 and 5 are applied in list order. A new migration needs a number above the
      // existing ones, or databases already past it skip it.
      if (m.version <= version) continue;
      // {KEY} is filled in first, so the text put in for {ARRIVAL_SEQUENCE} is not searched for
      // it. An empty arrivalSequence simply removes its placeholder.
      std::string sql = replaceAll(replaceAll(m.sql, "{KEY}", db_.dialect().autoKey), "{ARRIVAL_SEQUENCE}",
                                   db_.dialect().arrivalSequence);
      if (auto r = tx.script(sql); !r.ok()) return tx.fail(r);
      // Each migration adds its own row instead of updating one, which is why the current version
      // is read as MAX(version).
      if (auto r = tx.q("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{m.version}}); !r.ok())
        return tx.fail(r);
    }
    // Numbers taken by arrival in an earlier run must stay below the counter's next ones.
    auto r = tx.q("UPDATE stat_clock SET seq = (SELECT MAX(change_seq) FROM statistics) "
                  "WHERE id = 1 AND seq < (SELECT COALESCE(MAX(change_seq), 0) FROM statistics)");
    // A counter at 40 with a highest stored number of 55 is moved to 55, while one at 60 is left
    // alone. Without any statistics COALESCE makes the bound 0, so a counter of 0 or more is not
    // overwritten with the NULL of an empty MAX.
    if (!r.ok()) return tx.fail(r);
    auto id = tx.q("SELECT id FROM storage_identity");
    if (!id.ok()) return tx.fail(id);
    // A stored identity is never replaced here, so restarts and other instances on the same
    // database report the same one.
    if (!id.rows.empty()) {
      identity_ = id.rows[0].str(0);
      return okStatus();
    }
    // The member is set before the row is committed, so it counts only once open() has returned
    // success. If the transaction runs again, it is overwritten by a fresh value or by the row
    // found then.
    identity_ = newAccountId() + newAccountId();
    auto made = tx.q("INSERT INTO storage_identity (id) VALUES ($1)", {identity_});
    return made.ok() ? okStatus() : Status(tx.fail(made));
  });
}

// The query takes the same pool and retries as other reads, so it also fails when no connection
// comes free in time, not just when the database is down.
Status SqlStorage::ping() {
  return db_.transact(false, [&](SqlTx& tx) -> Status {
    auto r = tx.q("SELECT 1");
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

// The four numbers are read one after another without a common lock, so under load they may be a
// moment apart.
StorageCounters SqlStorage::counters() const {
  return StorageCounters{db_.retries(), db_.errors(), statistics_.batches(), statistics_.batchRequests()};
}

Result<std::vector<StatisticDef>> SqlStorage::statisticDefs() {
  return db_.transactValue<std::vector<StatisticDef>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT name, aggregation FROM statistic_defs ORDER BY name");
    if (!r.ok()) return tx.fail(r);
    // An unknown stored name is read as Last rather than failing the whole list. Appending needs
    // no clear() first, because transactValue() resets `out` before every attempt.
    for (auto& row : r.rows) out.push_back({row.str(0), aggregationFromName(row.str(1)).value_or(Aggregation::Last)});
    return okStatus();
  });
}

Status SqlStorage::putStatisticDef(const StatisticDef& def) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    // An existing name gets the new mode in place. The values already stored for that statistic
    // are not recalculated by this statement.
    auto r = tx.q("INSERT INTO statistic_defs (name, aggregation) VALUES ($1, $2) "
                  "ON CONFLICT (name) DO UPDATE SET aggregation = excluded.aggregation",
                  {def.name, std::string(aggregationName(def.aggregation))});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Result<std::vector<CurrencyDef>> SqlStorage::currencyDefs() {
  return db_.transactValue<std::vector<CurrencyDef>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT code, starting_balance FROM currency_defs ORDER BY code");
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back({row.str(0), row.i64(1)});
    return okStatus();
  });
}

Status SqlStorage::putCurrencyDef(const CurrencyDef& def) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    // Changing the starting balance of an existing code alters only the definition; this statement
    // touches no player's balance.
    auto r = tx.q("INSERT INTO currency_defs (code, starting_balance) VALUES ($1, $2) "
                  "ON CONFLICT (code) DO UPDATE SET starting_balance = excluded.starting_balance",
                  {def.code, def.startingBalance});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Status SqlStorage::putTitleData(const std::string& key, const std::string& value) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    auto r = tx.q("INSERT INTO title_data (data_key, value) VALUES ($1, $2) "
                  "ON CONFLICT (data_key) DO UPDATE SET value = excluded.value",
                  {key, value});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Result<std::map<std::string, std::string>> SqlStorage::titleData(const std::vector<std::string>& keys) {
  return db_.transactValue<std::map<std::string, std::string>>(false, [&](SqlTx& tx, auto& out) -> Status {
    // An empty list asks for everything, not for nothing, so a caller that filters keys must
    // handle an empty result before calling.
    if (keys.empty()) {
      auto r = tx.q("SELECT data_key, value FROM title_data");
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out[row.str(0)] = row.str(1);
      return okStatus();
    }
    // Each key is a statement of its own that sees the latest commit, so a write landing between
    // two of them may show for the later key only. Missing keys are left out of the map, and a
    // repeated key is queried again but appears once.
    for (const auto& key : keys) {
      auto r = tx.q("SELECT data_key, value FROM title_data WHERE data_key = $1", {key});
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out[row.str(0)] = row.str(1);
    }
    return okStatus();
  });
}

Result<std::int64_t> SqlStorage::addNews(const std::string& title, const std::string& body, std::int64_t nowMs) {
  return db_.transactValue<std::int64_t>(true, [&](SqlTx& tx, auto& id) -> Status {
    // RETURNING hands back the id from the insert itself, so no second query could pick up another
    // writer's row. One inserted row gives one result row, which at(0) relies on.
    auto r = tx.q("INSERT INTO news (title, body, created_ms) VALUES ($1, $2, $3) RETURNING id", {title, body, nowMs});
    if (!r.ok()) return tx.fail(r);
    id = r.rows.at(0).i64(0);
    return okStatus();
  });
}

Result<std::vector<NewsRow>> SqlStorage::latestNews(int count) {
  return db_.transactValue<std::vector<NewsRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    // The newest entry is the one with the highest id; created_ms is returned but does not affect
    // the order. `count` should not be negative: SQLite reads a negative LIMIT as no limit, while
    // PostgreSQL rejects it.
    auto r = tx.q("SELECT id, title, body, created_ms FROM news ORDER BY id DESC LIMIT $1", {std::int64_t{count}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back({row.i64(0), row.str(1), row.str(2), row.i64(3)});
    return okStatus();
  });
}

// From here on the methods only forward: arguments, results and errors pass through unchanged. A
// new rule or check belongs in the member object, where it can share the transaction with the
// statements it guards.
Result<std::vector<AccountRow>> SqlStorage::listAccounts(AccountOrder order, std::int64_t offset, int limit) {
  return admin_.listAccounts(order, offset, limit);
}

Result<std::int64_t> SqlStorage::accountCount() {
  return admin_.accountCount();
}

Result<std::vector<BoardRow>> SqlStorage::boardRows(const std::string& statistic, std::int64_t offset, int limit) {
  return admin_.boardRows(statistic, offset, limit);
}

Result<std::optional<std::int64_t>> SqlStorage::boardPosition(const std::string& statistic, std::int64_t rowId) {
  return admin_.boardPosition(statistic, rowId);
}

Result<std::vector<std::int64_t>> SqlStorage::playersWithStatistic(const std::string& statistic) {
  return admin_.playersWithStatistic(statistic);
}

Status SqlStorage::putTransferCode(std::int64_t rowId, const std::string& codeHash, std::int64_t nowMs,
                         std::int64_t expiresMs) {
  return accounts_.putTransferCode(rowId, codeHash, nowMs, expiresMs);
}

// Nothing is hashed at this level, so the caller must form codeHash in the same way here as for
// putTransferCode(), or the code will not be found.
Result<TransferClaimRow> SqlStorage::claimTransferCode(const std::string& codeHash, const std::string& customIdHash,
                                             std::int64_t nowMs) {
  return accounts_.claimTransferCode(codeHash, customIdHash, nowMs);
}

Result<PlayerRecords> SqlStorage::playerRecords(std::int64_t rowId) {
  return accounts_.playerRecords(rowId);
}

Result<PlayerRecords> SqlStorage::deletePlayer(std::int64_t rowId) {
  return accounts_.deletePlayer(rowId);
}

// games_ is constructed with this same play_ object, so play_ has to stay declared before games_
// in the class.
Result<PlayProgress> SqlStorage::playProgress(std::int64_t rowId) {
  return play_.playProgress(rowId);
}

Result<std::vector<std::string>> SqlStorage::paidRewards(std::int64_t rowId) {
  return play_.paidRewards(rowId);
}

Result<PurchaseRow> SqlStorage::buyItem(std::int64_t rowId, const CurrencyDef& currency, const std::string& itemId,
                              std::int64_t price, const std::string& requestKey, std::int64_t nowMs) {
  return shop_.buyItem(rowId, currency, itemId, price, requestKey, nowMs);
}

Result<std::vector<std::string>> SqlStorage::inventory(std::int64_t rowId) {
  return shop_.inventory(rowId);
}

Result<std::string> SqlStorage::gameSecret(const std::string& candidate) {
  return games_.gameSecret(candidate);
}

Status SqlStorage::issueGames(const std::vector<GameRow>& games) {
  return games_.issueGames(games);
}

Result<std::vector<GameRow>> SqlStorage::openGames(std::int64_t rowId, const std::string& board, bool batch,
                                         const std::string& daily, std::int64_t nowMs, int limit) {
  return games_.openGames(rowId, board, batch, daily, nowMs, limit);
}

Result<std::optional<GameRow>> SqlStorage::game(const std::string& gameId) {
  return games_.game(gameId);
}

// `changes` is passed on by reference, so whatever games_ puts there reaches the caller directly,
// beside the returned row.
Result<GameRecordRow> SqlStorage::recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes) {
  return games_.recordGame(req, changes);
}

Status SqlStorage::recordGameRefusal(const GameRefusalRow& refusal) {
  return games_.recordGameRefusal(refusal);
}

Result<std::vector<GameRow>> SqlStorage::gamesOf(std::int64_t rowId, int limit) {
  return games_.gamesOf(rowId, limit);
}

Result<std::vector<GameRow>> SqlStorage::playedGames(std::int64_t rowId, int limit) {
  return games_.playedGames(rowId, limit);
}

Result<std::vector<GameRefusalRow>> SqlStorage::gameRefusals(std::int64_t rowId, int limit) {
  return games_.gameRefusals(rowId, limit);
}

Result<std::optional<GameRow>> SqlStorage::bestGame(std::int64_t rowId, const std::string& board,
                                          const std::string& daily) {
  return games_.bestGame(rowId, board, daily);
}

Result<std::optional<std::int64_t>> SqlStorage::xp(std::int64_t rowId) {
  return games_.xp(rowId);
}

// Currency calls are spread over three members: rewards here in games_, purchases in shop_ and
// plain changes in players_. A new currency rule has to be considered in all of them.
Result<CurrencyRow> SqlStorage::payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                std::int64_t amount, const std::string& idempotencyKey, std::int64_t nowMs) {
  return games_.payReward(rowId, currency, reason, amount, idempotencyKey, nowMs);
}

Result<std::optional<LoginRow>> SqlStorage::login(const LoginRequestRow& req, const std::vector<CurrencyDef>& starting) {
  return players_.login(req, starting);
}

Result<std::optional<SessionRow>> SqlStorage::session(const std::string& ticketHash) {
  return players_.session(ticketHash);
}

Result<std::optional<AccountRow>> SqlStorage::accountByPublicId(const std::string& accountId) {
  return players_.accountByPublicId(accountId);
}

Result<std::vector<AccountRow>> SqlStorage::accountsByRowIds(const std::vector<std::int64_t>& rowIds) {
  return players_.accountsByRowIds(rowIds);
}

Status SqlStorage::setDisplayName(std::int64_t rowId, const std::string& name) {
  return players_.setDisplayName(rowId, name);
}

Status SqlStorage::setBanned(std::int64_t rowId, bool banned, std::int64_t nowMs) {
  return players_.setBanned(rowId, banned, nowMs);
}

Result<std::int64_t> SqlStorage::latestRevocation() {
  return players_.latestRevocation();
}

Result<CurrencyRow> SqlStorage::changeCurrency(std::int64_t rowId, const CurrencyDef& currency, std::int64_t delta,
                                     const std::string& idempotencyKey, std::int64_t nowMs) {
  return players_.changeCurrency(rowId, currency, delta, idempotencyKey, nowMs);
}

Result<std::map<std::string, std::int64_t>> SqlStorage::balances(std::int64_t rowId) {
  return players_.balances(rowId);
}

Result<std::vector<std::string>> SqlStorage::appliedCurrencyKeys(std::int64_t rowId, const std::vector<std::string>& keys) {
  return players_.appliedCurrencyKeys(rowId, keys);
}

// The defaults for the last two parameters stand in the class declaration. C++ picks defaults by
// the static type of the object, so a call through a Storage reference uses those declared in
// Storage.
Status SqlStorage::updateUserData(std::int64_t rowId, const std::map<std::string, std::string>& data, bool isPublic,
                        std::int64_t nowMs, int maxKeysPerPlayer, std::int64_t maxBytesPerPlayer,
                        bool mayGrow) {
  return players_.updateUserData(rowId, data, isPublic, nowMs, maxKeysPerPlayer, maxBytesPerPlayer, mayGrow);
}

Result<std::map<std::string, UserDataRow>> SqlStorage::userData(std::int64_t rowId, const std::vector<std::string>& keys,
                                                      bool publicOnly) {
  return players_.userData(rowId, keys, publicOnly);
}

// players_ and games_ are given the same statistics_ object, so switching it with
// numberChangesByArrival() concerns statistic changes from both.
Result<std::vector<StatisticRow>> SqlStorage::updateStatistics(std::int64_t rowId,
                                                     const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                                     std::vector<StatChange>& changes) {
  return players_.updateStatistics(rowId, updates, changes);
}

Result<std::vector<StatisticRow>> SqlStorage::statistics(std::int64_t rowId, const std::vector<std::string>& names) {
  return players_.statistics(rowId, names);
}

Result<std::vector<StatChange>> SqlStorage::statChangesSince(std::int64_t seq, int limit) {
  return players_.statChangesSince(seq, limit);
}

Result<std::int64_t> SqlStorage::lastStatChange() {
  return players_.lastStatChange();
}

// Both ids have the same type, so swapped arguments still compile; the player whose list is meant
// comes first, as in removeFriend().
Result<FriendChange> SqlStorage::addFriend(std::int64_t rowId, std::int64_t friendRowId, std::int64_t nowMs) {
  return players_.addFriend(rowId, friendRowId, nowMs);
}

Result<FriendChange> SqlStorage::removeFriend(std::int64_t rowId, std::int64_t friendRowId) {
  return players_.removeFriend(rowId, friendRowId);
}

Result<std::vector<std::int64_t>> SqlStorage::friendRowIds(std::int64_t rowId) {
  return players_.friendRowIds(rowId);
}

Status SqlStorage::writeEvent(std::int64_t rowId, const std::string& name, const std::string& bodyJson,
                    std::int64_t nowMs) {
  return players_.writeEvent(rowId, name, bodyJson, nowMs);
}

// The two limits are separate times in milliseconds of the same type; keep their order, since the
// compiler cannot notice a swap.
Result<std::int64_t> SqlStorage::pruneExpired(std::int64_t nowMs, std::int64_t keysBeforeMs) {
  return players_.pruneExpired(nowMs, keysBeforeMs);
}

Result<std::int64_t> SqlStorage::playerEventsSince(std::int64_t rowId, std::int64_t sinceMs) {
  return players_.playerEventsSince(rowId, sinceMs);
}

Result<std::int64_t> SqlStorage::eventCount() {
  return players_.eventCount();
}

}  // namespace srv
