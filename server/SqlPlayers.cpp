/*
 * Stores what belongs to a player: account, sessions, balances, user data, statistics, friends and
 * events. Each operation is one transaction through db_, whose callback may run again after a
 * conflict, so results are built inside it. login() is the way in: it finds or creates the
 * account, opens a session and can fetch the player's data in the same round trip; later calls
 * reach the account through session(). Statistics go to the batcher when it is enabled, and
 * otherwise take numbers from the stat_clock row, which statChangesSince() uses to follow changes.
 * pruneExpired() removes what time has made useless.
 */
#include "server/SqlPlayers.h"

#include <algorithm>
#include <limits>

namespace srv {

// Reads the seven columns of kAccountColumns by position; the queries that select or return that
// list depend on this order.
AccountRow SqlPlayers::accountFrom(const SqlRow& row) {
  return AccountRow{row.i64(0), row.str(1), row.str(2), row.str(3), row.i64(4), row.i64(5), row.i64(6) != 0};
}

// Logs a player in by the hash of their custom id. An empty optional means there is no such
// account and req.create is false; a banned account comes back without a session, so the caller
// has to look at its banned flag.
Result<std::optional<LoginRow>> SqlPlayers::login(const LoginRequestRow& req, const std::vector<CurrencyDef>& starting) {
  return db_.transactValue<std::optional<LoginRow>>(true, [&](SqlTx& tx, auto& out) -> Status {
    LoginRow login;
    // Finding the account and stamping the login is one statement for the usual case.
    auto found = tx.q(std::string("UPDATE accounts SET last_login_ms = $2 WHERE custom_hash = $1 AND banned = 0 "
                                  "RETURNING ") + kAccountColumns,
                      {req.customIdHash, req.nowMs});
    if (!found.ok()) return tx.fail(found);
    std::vector<SqlStatement> batch;
    if (!found.rows.empty()) {
      login.account = accountFrom(found.rows[0]);
    } else {
      // The UPDATE above skips banned accounts, so no row means either banned or unknown. This
      // query tells the two apart, and a banned player's last login stays unstamped.
      auto banned = tx.q(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE custom_hash = $1",
                         {req.customIdHash});
      if (!banned.ok()) return tx.fail(banned);
      if (!banned.rows.empty()) {
        login.account = accountFrom(banned.rows[0]);  // banned: no session
        out = std::move(login);
        return okStatus();
      }
      if (!req.create) return okStatus();
      auto ins = tx.q("INSERT INTO accounts (account_id, custom_hash, created_ms, last_login_ms) "
                      "VALUES ($1, $2, $3, $3) RETURNING id",
                      {req.newAccountId, req.customIdHash, req.nowMs});
      if (!ins.ok()) return tx.fail(ins);
      // Put together by hand to save a read: both names are still empty, and creation and last
      // login are the same moment.
      login.account = AccountRow{ins.rows.at(0).i64(0), req.newAccountId, "", "", req.nowMs, req.nowMs, false};
      login.created = true;
      // Queued rather than sent, since they need just the new id; they go out ahead of the reads,
      // so a new player's balances are already in the answer.
      for (const auto& c : starting)
        batch.push_back({"INSERT INTO balances (account, code, balance) VALUES ($1, $2, $3)",
                         {login.account.rowId, c.code, c.startingBalance}});
    }
    const std::int64_t id = login.account.rowId;
    // Clears the player's own expired sessions at each login; those of players who don't return
    // are left to pruneExpired().
    batch.push_back({"DELETE FROM sessions WHERE account = $1 AND expires_ms < $2", {id, req.nowMs}});
    batch.push_back({"INSERT INTO sessions (ticket_hash, account, expires_ms) VALUES ($1, $2, $3)",
                     {req.ticketHash, id, req.expiresMs}});
    // Index of the first read's answer. A new account with two starting currencies has writes 0 to
    // 3, so reads is 4; for a known account it is 2.
    const std::size_t reads = batch.size();
    if (req.wantBalances) batch.push_back({"SELECT code, balance FROM balances WHERE account = $1", {id}});
    if (req.wantUserData)
      batch.push_back({"SELECT data_key, value, is_public, updated_ms FROM user_data WHERE account = $1", {id}});
    if (req.wantStatistics)
      batch.push_back({"SELECT name, value, version FROM statistics WHERE account = $1 ORDER BY name", {id}});
    if (req.wantTitleData) batch.push_back({"SELECT data_key, value FROM title_data", {}});
    if (req.wantXp) batch.push_back({"SELECT xp FROM account_xp WHERE account = $1", {id}});
    // The session, the reads and the commit: one round trip after the account's.
    auto results = tx.allAndCommit(batch);
    for (const auto& r : results)
      if (!r.ok()) return tx.fail(r);
    // The answers are taken in the order the reads were queued, under the same conditions. A new
    // optional read must be added at the same place in both lists, or the later answers land in
    // the wrong fields.
    std::size_t next = reads;
    if (req.wantBalances)
      for (auto& row : results[next++].rows) login.balances[row.str(0)] = row.i64(1);
    if (req.wantUserData)
      for (auto& row : results[next++].rows) login.userData[row.str(0)] = UserDataRow{row.str(1), row.i64(3), row.i64(2) != 0};
    if (req.wantStatistics)
      for (auto& row : results[next++].rows) login.statistics.push_back({row.str(0), row.i64(1), row.i64(2)});
    if (req.wantTitleData)
      for (auto& row : results[next++].rows) login.titleData[row.str(0)] = row.str(1);
    if (req.wantXp)
      for (auto& row : results[next++].rows) login.xp = row.i64(0);
    out = std::move(login);
    return okStatus();
  });
}

// Looks a ticket up without judging it: an expired session is still answered, with its expiry and
// the account's banned flag for the caller to check. Only an unknown ticket gives an empty
// optional.
Result<std::optional<SessionRow>> SqlPlayers::session(const std::string& ticketHash) {
  return db_.transactValue<std::optional<SessionRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT s.account, s.expires_ms, a.banned, a.account_id FROM sessions s "
                  "JOIN accounts a ON a.id = s.account WHERE s.ticket_hash = $1",
                  {ticketHash});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = SessionRow{r.rows[0].i64(0), r.rows[0].i64(1), r.rows[0].i64(2) != 0, r.rows[0].str(3)};
    return okStatus();
  });
}

Result<std::optional<AccountRow>> SqlPlayers::accountByPublicId(const std::string& accountId) {
  return db_.transactValue<std::optional<AccountRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE account_id = $1", {accountId});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = accountFrom(r.rows[0]);
    return okStatus();
  });
}

// The answer follows neither the order nor the length of rowIds: ids without an account are
// missing, and an id given twice comes once if both fall into one chunk. Callers should match
// accounts by rowId.
Result<std::vector<AccountRow>> SqlPlayers::accountsByRowIds(const std::vector<std::int64_t>& rowIds) {
  // Fixed-size IN lists padded with an id that never exists keep this to one prepared statement.
  constexpr std::size_t kChunk = 16;
  static const std::string sql = [] {
    std::string s = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id IN (";
    for (std::size_t i = 1; i <= kChunk; ++i) s += (i > 1 ? ", $" : "$") + std::to_string(i);
    return s + ")";
  }();
  return db_.transactValue<std::vector<AccountRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    // With 20 ids the first query takes 16, the second the other 4 and twelve times -1. An empty
    // list sends no query.
    for (std::size_t i = 0; i < rowIds.size(); i += kChunk) {
      std::vector<SqlParam> params(kChunk, SqlParam{std::int64_t{-1}});
      for (std::size_t j = 0; j < kChunk && i + j < rowIds.size(); ++j) params[j] = rowIds[i + j];
      auto r = tx.q(sql, params);
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out.push_back(accountFrom(row));
    }
    return okStatus();
  });
}

// An unknown rowId changes no row and still answers ok.
Status SqlPlayers::setDisplayName(std::int64_t rowId, const std::string& name) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    auto r = tx.q("UPDATE accounts SET display_name = $2 WHERE id = $1", {rowId, name});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

// Bans or unbans a player. A ban ends the sessions in the same transaction, so there is no moment
// when the account is banned and its sessions are still stored; lifting a ban restores none of
// them, the player has to log in again.
Status SqlPlayers::setBanned(std::int64_t rowId, bool banned, std::int64_t nowMs) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    auto r = tx.q("UPDATE accounts SET banned = $2 WHERE id = $1", {rowId, std::int64_t{banned ? 1 : 0}});
    if (!r.ok()) return tx.fail(r);
    if (!banned) return okStatus();
    auto ended = tx.q("DELETE FROM sessions WHERE account = $1", {rowId});
    if (!ended.ok()) return tx.fail(ended);
    // Leaves a mark with a new id, so that whoever remembers an earlier latestRevocation() can see
    // that sessions were ended.
    auto noted = tx.q("INSERT INTO session_revocations (account, at_ms) VALUES ($1, $2)", {rowId, nowMs});
    return noted.ok() ? okStatus() : Status(tx.fail(noted));
  });
}

// Answers 0 before the first ban, so a caller can start from 0 without a special case.
Result<std::int64_t> SqlPlayers::latestRevocation() {
  return db_.transactValue<std::int64_t>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT COALESCE(MAX(id), 0) FROM session_revocations");
    if (!r.ok()) return tx.fail(r);
    out = r.rows.at(0).i64(0);
    return okStatus();
  });
}

// Changes a balance by delta, keeping it between 0 and 2147483647. With a key, a request sent
// twice is applied once. A refused change is ok as a status and carries its reason in CurrencyRow.
Result<CurrencyRow> SqlPlayers::changeCurrency(std::int64_t rowId, const CurrencyDef& currency, std::int64_t delta,
                                               const std::string& idempotencyKey, std::int64_t nowMs) {
  return db_.transactValue<CurrencyRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    if (!idempotencyKey.empty()) {
      auto seen = tx.q("SELECT code, delta, balance FROM currency_requests WHERE account = $1 AND request_key = $2",
                       {rowId, idempotencyKey});
      if (!seen.ok()) return tx.fail(seen);
      if (!seen.rows.empty()) {
        const SqlRow& row = seen.rows[0];
        // The same key must mean the same change. A repeat gets the balance recorded back then,
        // not today's; another currency or delta under the key is KeyReused and changes nothing.
        bool same = row.str(0) == currency.code && row.i64(1) == delta;
        out = CurrencyRow{same ? CurrencyChange::Applied : CurrencyChange::KeyReused, row.i64(2), true};
        return okStatus();
      }
    }
    // A currency configured after the account was created starts at its starting balance.
    auto ensure = tx.q("INSERT INTO balances (account, code, balance) VALUES ($1, $2, $3) "
                       "ON CONFLICT (account, code) DO NOTHING",
                       {rowId, currency.code, currency.startingBalance});
    if (!ensure.ok()) return tx.fail(ensure);
    // The limits are part of the UPDATE, so check and change are one step and two payments at once
    // can't both spend the same money. A balance of 30 with a delta of -50 would be -20: no row
    // matches and nothing is written.
    auto upd = tx.q("UPDATE balances SET balance = balance + $3 WHERE account = $1 AND code = $2 "
                    "AND balance + $3 >= 0 AND balance + $3 <= 2147483647 RETURNING balance",
                    {rowId, currency.code, delta});
    if (!upd.ok()) return tx.fail(upd);
    if (!upd.rows.empty()) {
      out = CurrencyRow{CurrencyChange::Applied, upd.rows[0].i64(0), false};
      if (!idempotencyKey.empty()) {
        // A concurrent change under the same key makes this insert fail; the transaction then
        // runs again and finds that change's record.
        auto rec = tx.q("INSERT INTO currency_requests (account, request_key, code, delta, balance, created_ms) "
                        "VALUES ($1, $2, $3, $4, $5, $6)",
                        {rowId, idempotencyKey, currency.code, delta, out.balance, nowMs});
        if (!rec.ok()) return tx.fail(rec);
      }
      return okStatus();
    }
    // Only reached when the UPDATE refused; the sign of delta tells which limit was hit. The key
    // isn't recorded, so the same request can succeed later, once the balance allows it.
    auto cur = tx.q("SELECT balance FROM balances WHERE account = $1 AND code = $2", {rowId, currency.code});
    if (!cur.ok()) return tx.fail(cur);
    out = CurrencyRow{delta < 0 ? CurrencyChange::Insufficient : CurrencyChange::Overflow,
                      cur.rows.empty() ? 0 : cur.rows[0].i64(0), false};
    return okStatus();
  });
}

Result<std::map<std::string, std::int64_t>> SqlPlayers::balances(std::int64_t rowId) {
  return db_.transactValue<std::map<std::string, std::int64_t>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT code, balance FROM balances WHERE account = $1", {rowId});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out[row.str(0)] = row.i64(1);
    return okStatus();
  });
}

// Answers those of `keys` that were recorded, in the order given. A key removed by pruneExpired()
// counts as not applied.
Result<std::vector<std::string>> SqlPlayers::appliedCurrencyKeys(std::int64_t rowId,
                                                                 const std::vector<std::string>& keys) {
  return db_.transactValue<std::vector<std::string>>(false, [&](SqlTx& tx, auto& out) -> Status {
    for (const auto& key : keys) {
      auto r = tx.q("SELECT 1 FROM currency_requests WHERE account = $1 AND request_key = $2", {rowId, key});
      if (!r.ok()) return tx.fail(r);
      if (!r.rows.empty()) out.push_back(key);
    }
    return okStatus();
  });
}

// Writes the entries first and checks the limits afterwards, on what is then stored. An error
// returned after the writes therefore has to undo the transaction. Keys not in `data` are kept as
// they are.
Status SqlPlayers::updateUserData(std::int64_t rowId, const std::map<std::string, std::string>& data, bool isPublic,
                                  std::int64_t nowMs, int maxKeysPerPlayer, std::int64_t maxBytesPerPlayer,
                                  bool mayGrow) {
  // Summing the bytes costs a further query, so it is done only when there is a byte limit
  // (INT64_MAX: none) or when growth is forbidden.
  const bool sized = maxBytesPerPlayer != INT64_MAX || !mayGrow;
  const std::string bytesSql =
      "SELECT COUNT(*), COALESCE(SUM(" + db_.dialect().userDataBytes + "), 0) FROM user_data WHERE account = $1";
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    std::int64_t before = 0;
    if (sized) {
      auto r = tx.q(bytesSql, {rowId});
      if (!r.ok()) return tx.fail(r);
      before = r.rows.at(0).i64(1);
    }
    for (const auto& [key, value] : data) {
      auto r = tx.q("INSERT INTO user_data (account, data_key, value, is_public, updated_ms) VALUES ($1, $2, $3, $4, $5) "
                    "ON CONFLICT (account, data_key) DO UPDATE SET value = excluded.value, "
                    "is_public = excluded.is_public, updated_ms = excluded.updated_ms",
                    {rowId, key, value, std::int64_t{isPublic ? 1 : 0}, nowMs});
      if (!r.ok()) return tx.fail(r);
    }
    auto count = tx.q(sized ? bytesSql : std::string("SELECT COUNT(*) FROM user_data WHERE account = $1"), {rowId});
    if (!count.ok()) return tx.fail(count);
    // Counted after the upserts, so overwriting an existing key doesn't count as one more: with 10
    // of 10 keys a player can still change any of them.
    if (count.rows.at(0).i64(0) > maxKeysPerPlayer)
      return Error::field("data", "A player can keep at most " + std::to_string(maxKeysPerPlayer) + " user data keys");
    if (!sized) return okStatus();
    const std::int64_t after = count.rows.at(0).i64(1);
    // Being over the limit is refused only when the write also grew the data. With a limit of
    // 1000, going from 1200 to 1100 is accepted and from 1200 to 1250 is not, so a player above a
    // lowered limit can still make room.
    if (after > before && after > maxBytesPerPlayer) {
      Error e = Error::of(ErrorCode::UserDataQuotaExceeded, "A player's data can take at most " +
                                                                std::to_string(maxBytesPerPlayer) + " bytes");
      e.details["data"].push_back(e.message);
      return e;
    }
    // On a full disk a write that keeps the size is accepted as well as one that shrinks it.
    if (after > before && !mayGrow)
      return Error::of(ErrorCode::DiskSpaceLow, "The game server is low on disk space: only writes that store less "
                                                "are taken for now");
    return okStatus();
  });
}

// No keys means the whole set. A key that doesn't exist, or is private when publicOnly is set, is
// simply missing from the map, so the caller can't tell the two apart.
Result<std::map<std::string, UserDataRow>> SqlPlayers::userData(std::int64_t rowId, const std::vector<std::string>& keys,
                                                                bool publicOnly) {
  return db_.transactValue<std::map<std::string, UserDataRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto take = [&](const SqlResult& r) {
      for (auto& row : r.rows) out[row.str(0)] = UserDataRow{row.str(1), row.i64(3), row.i64(2) != 0};
    };
    // The SQL stays the same for both cases: with 0 the condition $2 = 0 holds for each row and
    // switches the filter off, with 1 only public rows pass.
    std::int64_t pub = publicOnly ? 1 : 0;
    if (keys.empty()) {
      auto r = tx.q("SELECT data_key, value, is_public, updated_ms FROM user_data "
                    "WHERE account = $1 AND (is_public = 1 OR $2 = 0)",
                    {rowId, pub});
      if (!r.ok()) return tx.fail(r);
      take(r);
      return okStatus();
    }
    for (const auto& key : keys) {
      auto r = tx.q("SELECT data_key, value, is_public, updated_ms FROM user_data "
                    "WHERE account = $1 AND data_key = $3 AND (is_public = 1 OR $2 = 0)",
                    {rowId, pub, key});
      if (!r.ok()) return tx.fail(r);
      take(r);
    }
    return okStatus();
  });
}

// Applies the updates in one transaction, answers a row per update and puts the values that really
// changed into `changes`. The same name twice in `updates` is applied twice, the second on top of
// the first.
Result<std::vector<StatisticRow>> SqlPlayers::updateStatistics(
    std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
    std::vector<StatChange>& changes) {
  if (statistics_.enabled()) return statistics_.update(rowId, updates, changes);
  const std::string select = "SELECT value, version FROM statistics WHERE account = $1 AND name = $2" + db_.dialect().lockRow;
  return db_.transactValue<std::vector<StatisticRow>>(true, [&](SqlTx& tx, auto& out) -> Status {
    // Drops what an earlier, failed run of this transaction collected.
    changes.clear();
    for (std::size_t i = 0; i < updates.size(); ++i) {
      const auto& [def, value] = updates[i];
      // The last write commits in the same round trip: the clock row is held one less.
      auto write = [&, last = i + 1 == updates.size()](std::string_view sql, std::vector<SqlParam> params) {
        // Earlier writes must not commit: the updates after them belong to the same transaction.
        // For the last one, the commit travels with it, so nothing may be sent once it is done.
        if (!last) return tx.q(sql, params);
        SqlStatement st{sql, std::move(params)};
        return std::move(tx.allAndCommit(std::span<const SqlStatement>(&st, 1)).front());
      };
      auto cur = tx.q(select, {rowId, def.name});
      if (!cur.ok()) return tx.fail(cur);
      bool exists = !cur.rows.empty();
      std::int64_t old = exists ? cur.rows[0].i64(0) : 0;
      // Goes up on each update, even when the value stays.
      std::int64_t version = (exists ? cur.rows[0].i64(1) : 0) + 1;
      std::int64_t next = aggregate(def.aggregation, exists, old, value);
      // A first value is a change even when it is 0, so that it gets a sequence number. An
      // unchanged value leaves the clock alone and makes no other writer wait for it.
      if (!exists || next != old) {
        // The clock row is locked until commit, so sequence numbers follow commit order: a
        // reader that has seen seq N has seen every change before it.
        auto clock = tx.q("UPDATE stat_clock SET seq = seq + 1 WHERE id = 1 RETURNING seq");
        if (!clock.ok()) return tx.fail(clock);
        std::vector<SqlParam> params{rowId, def.name, next, version, clock.rows.at(0).i64(0)};
        // RETURNING gives the number back with the write, and `changes` takes it from there. The
        // clock's own number has already gone into params, which are moved into the write.
        auto w = exists ? write("UPDATE statistics SET value = $3, version = $4, change_seq = $5 "
                                "WHERE account = $1 AND name = $2 RETURNING change_seq",
                                std::move(params))
                        : write("INSERT INTO statistics (account, name, value, version, change_seq) "
                                "VALUES ($1, $2, $3, $4, $5) RETURNING change_seq",
                                std::move(params));
        if (!w.ok()) return tx.fail(w);
        changes.push_back({rowId, def.name, next, w.rows.at(0).i64(0)});
      } else {
        // Raises the version alone; change_seq stays, so statChangesSince() doesn't report the row
        // again. As the last update, this is also the write that commits.
        auto w = write("UPDATE statistics SET version = $3 WHERE account = $1 AND name = $2", {rowId, def.name, version});
        if (!w.ok()) return tx.fail(w);
      }
      out.push_back({def.name, next, version});
    }
    return okStatus();
  });
}

// Without names it answers the player's whole set by name; with names it follows their order and
// leaves out those without a value.
Result<std::vector<StatisticRow>> SqlPlayers::statistics(std::int64_t rowId, const std::vector<std::string>& names) {
  return db_.transactValue<std::vector<StatisticRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    if (names.empty()) {
      auto r = tx.q("SELECT name, value, version FROM statistics WHERE account = $1 ORDER BY name", {rowId});
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out.push_back({row.str(0), row.i64(1), row.i64(2)});
      return okStatus();
    }
    for (const auto& name : names) {
      auto r = tx.q("SELECT name, value, version FROM statistics WHERE account = $1 AND name = $2", {rowId, name});
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out.push_back({row.str(0), row.i64(1), row.i64(2)});
    }
    return okStatus();
  });
}

// Answers changes with numbers above `seq`, oldest first; a caller reads on by passing the last
// number it got. The table holds one row per statistic, so a value changed at 5 and again at 9
// appears once, with 9 and its latest value: intermediate values can't be recovered from here.
Result<std::vector<StatChange>> SqlPlayers::statChangesSince(std::int64_t seq, int limit) {
  return db_.transactValue<std::vector<StatChange>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT account, name, value, change_seq FROM statistics WHERE change_seq > $1 "
                  "ORDER BY change_seq LIMIT $2",
                  {seq, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    out.reserve(r.rows.size());
    for (auto& row : r.rows) out.push_back({row.i64(0), row.str(1), row.i64(2), row.i64(3)});
    return okStatus();
  });
}

// The highest number in use, or 0 with no statistics; passing it to statChangesSince() skips
// everything stored so far.
Result<std::int64_t> SqlPlayers::lastStatChange() {
  return db_.transactValue<std::int64_t>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT COALESCE(MAX(change_seq), 0) FROM statistics");
    if (!r.ok()) return tx.fail(r);
    out = r.rows.at(0).i64(0);
    return okStatus();
  });
}

// Stores one direction only: the friend's own list doesn't change. RETURNING gives a row only for
// a new entry, which is how AlreadyFriends is told from Done without a query before it.
Result<FriendChange> SqlPlayers::addFriend(std::int64_t rowId, std::int64_t friendRowId, std::int64_t nowMs) {
  return db_.transactValue<FriendChange>(true, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("INSERT INTO friends (account, friend, added_ms) VALUES ($1, $2, $3) "
                  "ON CONFLICT (account, friend) DO NOTHING RETURNING friend",
                  {rowId, friendRowId, nowMs});
    if (!r.ok()) return tx.fail(r);
    out = r.rows.empty() ? FriendChange::AlreadyFriends : FriendChange::Done;
    return okStatus();
  });
}

Result<FriendChange> SqlPlayers::removeFriend(std::int64_t rowId, std::int64_t friendRowId) {
  return db_.transactValue<FriendChange>(true, [&](SqlTx& tx, auto& out) -> Status {
    // The returned row shows whether there was anything to delete; removing someone who is no
    // friend is an answer, not an error.
    auto r = tx.q("DELETE FROM friends WHERE account = $1 AND friend = $2 RETURNING friend", {rowId, friendRowId});
    if (!r.ok()) return tx.fail(r);
    out = r.rows.empty() ? FriendChange::NotFriends : FriendChange::Done;
    return okStatus();
  });
}

// In the order they were added, with the row id deciding between friends of the same millisecond.
Result<std::vector<std::int64_t>> SqlPlayers::friendRowIds(std::int64_t rowId) {
  return db_.transactValue<std::vector<std::int64_t>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT friend FROM friends WHERE account = $1 ORDER BY added_ms, friend", {rowId});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(row.i64(0));
    return okStatus();
  });
}

Status SqlPlayers::writeEvent(std::int64_t rowId, const std::string& name, const std::string& bodyJson,
                              std::int64_t nowMs) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    // A rowId of 0 or less marks an event of no player. It is stored with a NULL account, so
    // eventCount() counts it and playerEventsSince() never does.
    SqlParam account = rowId > 0 ? SqlParam{rowId} : SqlParam{nullptr};
    auto r = tx.q("INSERT INTO events (account, name, body, created_ms) VALUES ($1, $2, $3, $4)",
                  {account, name, bodyJson, nowMs});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

// Deletes sessions and transfer codes that have expired by nowMs, and currency keys older than
// keysBeforeMs, and answers how many rows went. Once a key is gone, changeCurrency() applies a
// repeat of that request as a new one, so keysBeforeMs must lie further back than any retry.
Result<std::int64_t> SqlPlayers::pruneExpired(std::int64_t nowMs, std::int64_t keysBeforeMs) {
  return db_.transactValue<std::int64_t>(true, [&](SqlTx& tx, auto& deleted) -> Status {
    // RETURNING is there for the count: one row per deleted session, whose content isn't used.
    auto sessions = tx.q("DELETE FROM sessions WHERE expires_ms <= $1 RETURNING account", {nowMs});
    if (!sessions.ok()) return tx.fail(sessions);
    auto keys = tx.q("DELETE FROM currency_requests WHERE created_ms < $1 RETURNING account", {keysBeforeMs});
    if (!keys.ok()) return tx.fail(keys);
    auto codes = tx.q("DELETE FROM transfer_codes WHERE expires_ms <= $1 RETURNING account", {nowMs});
    if (!codes.ok()) return tx.fail(codes);
    deleted = static_cast<std::int64_t>(sessions.rows.size() + keys.rows.size() + codes.rows.size());
    return okStatus();
  });
}

// Counts events strictly after sinceMs; one noted at that very millisecond is left out.
Result<std::int64_t> SqlPlayers::playerEventsSince(std::int64_t rowId, std::int64_t sinceMs) {
  return db_.transactValue<std::int64_t>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT COUNT(*) FROM events WHERE account = $1 AND created_ms > $2", {rowId, sinceMs});
    if (!r.ok()) return tx.fail(r);
    out = r.rows.at(0).i64(0);
    return okStatus();
  });
}

Result<std::int64_t> SqlPlayers::eventCount() {
  return db_.transactValue<std::int64_t>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT COUNT(*) FROM events");
    if (!r.ok()) return tx.fail(r);
    out = r.rows.at(0).i64(0);
    return okStatus();
  });
}

}  // namespace srv
