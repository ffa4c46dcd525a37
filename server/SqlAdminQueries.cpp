/*
 * Answers operator questions straight from the tables, in transactions not opened for writing.
 * boardRows() and boardPosition() must agree on one ranking: the first sorts by it, the second
 * counts the rows that come before the player's, so a change to one ordering needs the same change
 * in the other.
 */
#include "server/SqlAdminQueries.h"

#include "server/SqlPlayers.h"

namespace srv {
namespace {

// The rank index's order: higher value first, then the earlier change, then the older account.
constexpr const char* kBoardOrder = " ORDER BY value DESC, change_seq, account";

}  // namespace

Result<std::vector<AccountRow>> SqlAdminQueries::listAccounts(AccountOrder order, std::int64_t offset, int limit) {
  // The id breaks ties, so accounts with equal names or login times keep a fixed order from page
  // to page. The sort is one of two fixed texts; only limit and offset come in as parameters.
  const std::string sql = std::string("SELECT ") + SqlPlayers::kAccountColumns + " FROM accounts ORDER BY " +
                          (order == AccountOrder::Name ? "display_name, id" : "last_login_ms DESC, id") +
                          " LIMIT $1 OFFSET $2";
  return db_.transactValue<std::vector<AccountRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {std::int64_t{limit}, offset});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(SqlPlayers::accountFrom(row));
    return okStatus();
  });
}

Result<std::int64_t> SqlAdminQueries::accountCount() {
  return db_.transactValue<std::int64_t>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT COUNT(*) FROM accounts");
    if (!r.ok()) return tx.fail(r);
    out = r.rows.at(0).i64(0);
    return okStatus();
  });
}

Result<std::vector<BoardRow>> SqlAdminQueries::boardRows(const std::string& statistic, std::int64_t offset, int limit) {
  const std::string sql =
      std::string("SELECT account, value FROM statistics WHERE name = $1") + kBoardOrder + " LIMIT $2 OFFSET $3";
  return db_.transactValue<std::vector<BoardRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {statistic, std::int64_t{limit}, offset});
    if (!r.ok()) return tx.fail(r);
    // Positions count from 0 over the whole board: with offset 20 the first row returned is 20.
    std::int64_t position = offset;
    for (auto& row : r.rows) out.push_back({row.i64(0), row.i64(1), position++});
    return okStatus();
  });
}

Result<std::optional<std::int64_t>> SqlAdminQueries::boardPosition(const std::string& statistic, std::int64_t rowId) {
  return db_.transactValue<std::optional<std::int64_t>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto own = tx.q("SELECT value, change_seq FROM statistics WHERE name = $1 AND account = $2", {statistic, rowId});
    if (!own.ok()) return tx.fail(own);
    // No entry on this board: the result stays empty, which is not the same as position 0, the
    // top.
    if (own.rows.empty()) return okStatus();
    std::int64_t value = own.rows[0].i64(0), seq = own.rows[0].i64(1);
    // Spells out kBoardOrder as a condition. With (value, change_seq, account) rows (50, 3, 7),
    // (40, 1, 2) and (40, 5, 9), account 9 has two rows ahead and gets position 2.
    auto ahead = tx.q("SELECT COUNT(*) FROM statistics WHERE name = $1 AND (value > $2 OR (value = $2 AND "
                      "(change_seq < $3 OR (change_seq = $3 AND account < $4))))",
                      {statistic, value, seq, rowId});
    if (!ahead.ok()) return tx.fail(ahead);
    out = ahead.rows.at(0).i64(0);
    return okStatus();
  });
}

Result<std::vector<std::int64_t>> SqlAdminQueries::playersWithStatistic(const std::string& statistic) {
  return db_.transactValue<std::vector<std::int64_t>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT account FROM statistics WHERE name = $1 ORDER BY account", {statistic});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(row.i64(0));
    return okStatus();
  });
}

}  // namespace srv
