/*
 * Moves an account between devices by a one-time code, and gathers or erases a player's rows.
 * putTransferCode() stores a code's hash; claimTransferCode() looks it up, ties the account to the
 * new device and ends its sessions. Reading and deleting share collectPlayer(), which works out
 * tables and columns from the database's own keys. Each operation runs in one transaction, so a
 * failure part way leaves nothing half moved or half deleted.
 */
#include "server/SqlAccountRecords.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace srv {
namespace {

// Columns that name a player without a foreign key.
const std::vector<std::pair<std::string, std::string>> kUnlinkedPlayerColumns = {{"events", "account"},
                                                                                  {"played_games", "account"}};

// Identifiers cannot be bound as parameters, so table and column names go into the SQL text in
// double quotes, with inner quotes doubled: a"b becomes "a""b".
std::string quoted(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

struct ForeignKey {
  std::string table, column, references;
};

}  // namespace

// The delete also sweeps out every account's expired codes, so unused ones do not pile up. A code
// expiring at exactly nowMs counts as expired, as in claimTransferCode().
Status SqlAccountRecords::putTransferCode(std::int64_t rowId, const std::string& codeHash, std::int64_t nowMs,
                                   std::int64_t expiresMs) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    // One live code per account: showing a new one voids the last.
    auto old = tx.q("DELETE FROM transfer_codes WHERE account = $1 OR expires_ms <= $2", {rowId, nowMs});
    if (!old.ok()) return tx.fail(old);
    auto r = tx.q("INSERT INTO transfer_codes (code_hash, account, created_ms, expires_ms) VALUES ($1, $2, $3, $4)",
                  {codeHash, rowId, nowMs, expiresMs});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Result<TransferClaimRow> SqlAccountRecords::claimTransferCode(const std::string& codeHash, const std::string& customIdHash,
                                                       std::int64_t nowMs) {
  return db_.transactValue<TransferClaimRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    // Where the dialect has a row lock, a second claim of the same code waits here until the first
    // is done.
    auto code = tx.q("SELECT account, expires_ms FROM transfer_codes WHERE code_hash = $1" + db_.dialect().lockRow,
                     {codeHash});
    if (!code.ok()) return tx.fail(code);
    if (code.rows.empty() || code.rows[0].i64(1) <= nowMs) return okStatus();  // Refused
    const std::int64_t rowId = code.rows[0].i64(0);
    out.rowId = rowId;
    auto holder = tx.q("SELECT id FROM accounts WHERE custom_hash = $1", {customIdHash});
    if (!holder.ok()) return tx.fail(holder);
    // The device may already belong to this very account; only another account holding it stops
    // the move.
    if (!holder.rows.empty() && holder.rows[0].i64(0) != rowId) {
      out.outcome = TransferClaim::DeviceTaken;  // the code stays valid for another try
      return okStatus();
    }
    // All four changes commit together; the code goes with them, so it works once.
    const std::vector<SqlStatement> move = {
        {"DELETE FROM transfer_codes WHERE account = $1", {rowId}},
        {"UPDATE accounts SET custom_hash = $2 WHERE id = $1", {rowId, customIdHash}},
        {"DELETE FROM sessions WHERE account = $1", {rowId}},
        {"INSERT INTO session_revocations (account, at_ms) VALUES ($1, $2)", {rowId, nowMs}},
    };
    for (const auto& r : tx.allAndCommit(move))
      if (!r.ok()) return tx.fail(r);
    out.outcome = TransferClaim::Moved;
    return okStatus();
  });
}

Status SqlAccountRecords::collectPlayer(SqlTx& tx, std::int64_t rowId, bool erase, PlayerRecords& out) {
  auto keys = tx.q(db_.dialect().foreignKeys);
  if (!keys.ok()) return tx.fail(keys);
  std::vector<ForeignKey> all;
  for (const auto& row : keys.rows) all.push_back({row.str(0), row.str(1), row.str(2)});
  // Which columns of which tables name the player.
  std::map<std::string, std::vector<std::string>> playerColumns;
  for (const auto& k : all)
    if (k.references == "accounts") playerColumns[k.table].push_back(k.column);
  for (const auto& [table, column] : kUnlinkedPlayerColumns) playerColumns[table].push_back(column);
  // A table is deleted from before the tables it references (best_games before games).
  std::vector<std::string> order;
  std::set<std::string> placed;
  // Depth-first: the tables that reference this one go in before it. If b references a, visiting a
  // places b, then a, and b's own turn returns at once. The depth limit ends the recursion when
  // keys form a cycle, and the second check on insert is needed because such a cycle may have
  // placed the table meanwhile.
  std::function<void(const std::string&, int)> place = [&](const std::string& table, int depth) {
    if (placed.count(table) || depth > 64) return;
    for (const auto& k : all)
      if (k.references == table && k.table != table && playerColumns.count(k.table)) place(k.table, depth + 1);
    if (placed.insert(table).second) order.push_back(table);
  };
  for (const auto& [table, _] : playerColumns) place(table, 0);
  // Goes last, with its own id as the player column, because the tables found by foreign key point
  // at it.
  order.push_back("accounts");
  playerColumns["accounts"] = {"id"};

  for (const auto& table : order) {
    auto cols = tx.q(db_.dialect().tableColumns, {table});
    if (!cols.ok()) return tx.fail(cols);
    PlayerTableRows rows{table, {}, {}};
    std::string list;
    for (const auto& c : cols.rows) {
      rows.columns.push_back(c.str(0));
      list += (list.empty() ? "" : ", ") + quoted(c.str(0));
    }
    std::string where;
    // A table that names the player in two columns x and y gets "x" = $1 OR "y" = $1, so rows on
    // either side are found.
    for (const auto& c : playerColumns[table]) where += (where.empty() ? "" : " OR ") + quoted(c) + " = $1";
    auto found = tx.q("SELECT " + list + " FROM " + quoted(table) + " WHERE " + where, {rowId});
    if (!found.ok()) return tx.fail(found);
    for (auto& r : found.rows) rows.rows.push_back(std::move(r.cols));
    if (table == "statistics") {
      // Without a name column the index equals the row's length, and the check below skips the
      // row.
      auto name = std::find(rows.columns.begin(), rows.columns.end(), "name") - rows.columns.begin();
      for (const auto& r : rows.rows)
        if (static_cast<std::size_t>(name) < r.size() && r[name]) out.statistics.push_back(*r[name]);
    }
    if (erase && !rows.rows.empty()) {
      auto gone = tx.q("DELETE FROM " + quoted(table) + " WHERE " + where, {rowId});
      if (!gone.ok()) return tx.fail(gone);
    }
    if (!rows.rows.empty()) out.tables.push_back(std::move(rows));
  }
  // The account first in what the player reads.
  std::stable_partition(out.tables.begin(), out.tables.end(), [](const PlayerTableRows& t) { return t.table == "accounts"; });
  return okStatus();
}

Result<PlayerRecords> SqlAccountRecords::playerRecords(std::int64_t rowId) {
  // A write transaction, so that every table is read at one moment.
  return db_.transactValue<PlayerRecords>(true, [&](SqlTx& tx, auto& out) { return collectPlayer(tx, rowId, false, out); });
}

Result<PlayerRecords> SqlAccountRecords::deletePlayer(std::int64_t rowId) {
  return db_.transactValue<PlayerRecords>(true, [&](SqlTx& tx, auto& out) { return collectPlayer(tx, rowId, true, out); });
}

}  // namespace srv
