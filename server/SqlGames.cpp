#include "server/SqlGames.h"

#include <algorithm>
#include <limits>

namespace srv {
namespace {

constexpr const char* kGameColumns =
    "game_id, account, board, seed, daily, batch, issued_ms, expires_ms, used_ms, practice, score, log, result";

GameRow gameFrom(const SqlRow& r) {
  GameRow g;
  g.gameId = r.str(0);
  g.rowId = r.i64(1);
  g.board = r.str(2);
  g.seed = r.str(3);
  g.daily = r.str(4);
  g.batch = r.i64(5) != 0;
  g.issuedMs = r.i64(6);
  g.expiresMs = r.i64(7);
  g.usedMs = r.i64(8);
  g.practice = r.i64(9) != 0;
  g.score = r.i64(10);
  g.log = r.str(11);
  g.result = r.str(12);
  return g;
}

std::int64_t aggregate(Aggregation a, bool exists, std::int64_t old, std::int64_t value) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  if (!exists) return value;
  switch (a) {
    case Aggregation::Last: return value;
    case Aggregation::Max: return std::max(old, value);
    case Aggregation::Min: return std::min(old, value);
    case Aggregation::Sum: return std::clamp(old + value, lo, hi);
  }
  return value;
}

}  // namespace

Result<std::string> SqlGames::gameSecret(const std::string& candidate) {
  return db_.transactValue<std::string>(true, [&](SqlTx& tx, auto& out) -> Status {
    auto ins = tx.q("INSERT INTO server_secrets (name, value) VALUES ('game', $1) ON CONFLICT (name) DO NOTHING",
                    {candidate});
    if (!ins.ok()) return tx.fail(ins);
    auto r = tx.q("SELECT value FROM server_secrets WHERE name = 'game'");
    if (!r.ok()) return tx.fail(r);
    out = r.rows.at(0).str(0);
    return okStatus();
  });
}

Status SqlGames::issueGames(const std::vector<GameRow>& games) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    for (const auto& g : games) {
      auto r = tx.q("INSERT INTO games (game_id, account, board, seed, daily, batch, issued_ms, expires_ms) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                    {g.gameId, g.rowId, g.board, g.seed, g.daily, std::int64_t{g.batch ? 1 : 0}, g.issuedMs,
                     g.expiresMs});
      if (!r.ok()) return tx.fail(r);
    }
    return okStatus();
  });
}

Result<std::vector<GameRow>> SqlGames::openGames(std::int64_t rowId, const std::string& board, bool batch,
                                                   const std::string& daily, std::int64_t nowMs, int limit) {
  const std::string sql = std::string("SELECT ") + kGameColumns +
                          " FROM games WHERE account = $1 AND board = $2 AND batch = $3 AND daily = $4 "
                          "AND used_ms IS NULL AND expires_ms > $5 ORDER BY issued_ms, game_id LIMIT $6";
  return db_.transactValue<std::vector<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, board, std::int64_t{batch ? 1 : 0}, daily, nowMs, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(gameFrom(row));
    return okStatus();
  });
}

Result<std::optional<GameRow>> SqlGames::game(const std::string& gameId) {
  const std::string sql = std::string("SELECT ") + kGameColumns + " FROM games WHERE game_id = $1";
  return db_.transactValue<std::optional<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {gameId});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = gameFrom(r.rows[0]);
    return okStatus();
  });
}

Status SqlGames::upsertStatistics(SqlTx& tx, std::int64_t rowId,
                                    const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                    std::vector<StatisticRow>& rows, std::vector<StatChange>& changes) {
  if (statistics_.enabled()) {
    for (const auto& [def, value] : updates) {
      auto r = tx.q(statistics_.upsert(def.aggregation), {rowId, def.name, value});
      if (!r.ok()) return tx.fail(r);
      const SqlRow& row = r.rows.at(0);
      if (row.i64(3) != 0) changes.push_back({rowId, def.name, row.i64(0), row.i64(2)});
      rows.push_back({def.name, row.i64(0), row.i64(1)});
    }
    return okStatus();
  }
  const std::string select = "SELECT value, version FROM statistics WHERE account = $1 AND name = $2" + db_.dialect().lockRow;
  for (const auto& [def, value] : updates) {
    auto cur = tx.q(select, {rowId, def.name});
    if (!cur.ok()) return tx.fail(cur);
    const bool exists = !cur.rows.empty();
    const std::int64_t old = exists ? cur.rows[0].i64(0) : 0;
    const std::int64_t version = (exists ? cur.rows[0].i64(1) : 0) + 1;
    const std::int64_t next = aggregate(def.aggregation, exists, old, value);
    if (!exists || next != old) {
      auto clock = tx.q("UPDATE stat_clock SET seq = seq + 1 WHERE id = 1 RETURNING seq");
      if (!clock.ok()) return tx.fail(clock);
      const std::int64_t seq = clock.rows.at(0).i64(0);
      auto w = exists ? tx.q("UPDATE statistics SET value = $3, version = $4, change_seq = $5 "
                             "WHERE account = $1 AND name = $2",
                             {rowId, def.name, next, version, seq})
                      : tx.q("INSERT INTO statistics (account, name, value, version, change_seq) "
                             "VALUES ($1, $2, $3, $4, $5)",
                             {rowId, def.name, next, version, seq});
      if (!w.ok()) return tx.fail(w);
      changes.push_back({rowId, def.name, next, seq});
    } else {
      auto w = tx.q("UPDATE statistics SET version = $3 WHERE account = $1 AND name = $2", {rowId, def.name, version});
      if (!w.ok()) return tx.fail(w);
    }
    rows.push_back({def.name, next, version});
  }
  return okStatus();
}

Result<GameRecordRow> SqlGames::recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes) {
  return db_.transactValue<GameRecordRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    changes.clear();
    // Only the first finished game of a daily deal counts on its board.
    bool practice = false;
    if (!req.daily.empty()) {
      auto seen = tx.q("SELECT 1 FROM best_games WHERE account = $1 AND board = $2 AND daily = $3",
                       {req.rowId, req.board, req.daily});
      if (!seen.ok()) return tx.fail(seen);
      practice = !seen.rows.empty();
    }
    auto claim = tx.q("UPDATE games SET used_ms = $3, practice = $4, score = $5, log = $6, result = $7 "
                      "WHERE game_id = $1 AND account = $2 AND used_ms IS NULL RETURNING game_id",
                      {req.gameId, req.rowId, req.nowMs, std::int64_t{practice ? 1 : 0}, req.score, req.log,
                       req.result});
    if (!claim.ok()) return tx.fail(claim);
    if (claim.rows.empty()) {
      auto why = tx.q("SELECT account, used_ms, log, result, practice FROM games WHERE game_id = $1", {req.gameId});
      if (!why.ok()) return tx.fail(why);
      if (why.rows.empty()) out.outcome = GameClaim::Unknown;
      else if (why.rows[0].i64(0) != req.rowId) out.outcome = GameClaim::NotYours;
      else if (why.rows[0].str(2) == req.log) {
        out.outcome = GameClaim::Repeated;
        out.result = why.rows[0].str(3);
        out.practice = why.rows[0].i64(4) != 0;
      } else out.outcome = GameClaim::Used;
      return okStatus();
    }
    out.outcome = GameClaim::Recorded;
    out.practice = practice;
    if (practice) {
      auto xp = tx.q("SELECT xp FROM account_xp WHERE account = $1", {req.rowId});
      if (!xp.ok()) return tx.fail(xp);
      out.xp = xp.rows.empty() ? 0 : xp.rows[0].i64(0);
      return okStatus();
    }
    std::vector<std::pair<StatisticDef, std::int64_t>> updates = req.statistics;
    if (!req.daily.empty() && !req.offBoards)
      updates.push_back({StatisticDef{req.dailyStatistic, Aggregation::Max}, req.score});
    static constexpr std::string_view kXp =
        "INSERT INTO account_xp (account, xp) VALUES ($1, $2) ON CONFLICT (account) DO UPDATE SET xp = "
        "CASE WHEN account_xp.xp + excluded.xp > 2147483647 THEN 2147483647 "
        "ELSE account_xp.xp + excluded.xp END RETURNING xp";
    static constexpr std::string_view kBest =
        "INSERT INTO best_games (account, board, daily, game_id, score) VALUES ($1, $2, $3, $4, $5) "
        "ON CONFLICT (account, board, daily) DO UPDATE SET game_id = excluded.game_id, "
        "score = excluded.score WHERE excluded.score > best_games.score";
    if (statistics_.enabled()) {
      // With the statistics upserted by arrival no statement needs another's answer: they, the
      // XP, the best game and the counters of play travel in one round trip (a dozen round trips
      // made up most of a submission's cost to the database).
      std::vector<SqlStatement> batch;
      batch.reserve(updates.size() + 2);
      for (const auto& [def, value] : updates)
        batch.push_back({statistics_.upsert(def.aggregation), {req.rowId, def.name, value}});
      batch.push_back({kXp, {req.rowId, req.xp}});
      if (!req.offBoards) batch.push_back({kBest, {req.rowId, req.board, req.daily, req.gameId, req.score}});
      batch.push_back({SqlPlayProgress::takeRow(), {req.rowId}});
      auto results = tx.all(batch);
      for (const auto& r : results)
        if (!r.ok()) return tx.fail(r);
      for (std::size_t i = 0; i < updates.size(); ++i) {
        const SqlRow& row = results[i].rows.at(0);
        const std::string& name = updates[i].first.name;
        if (row.i64(3) != 0) changes.push_back({req.rowId, name, row.i64(0), row.i64(2)});
        out.statistics.push_back({name, row.i64(0), row.i64(1)});
      }
      out.xp = results[updates.size()].rows.at(0).i64(0);
      return play_.advancePlay(tx, req, out, &results.back().rows.at(0));
    }
    if (Status st = upsertStatistics(tx, req.rowId, updates, out.statistics, changes); !st) return st;
    auto xp = tx.q(kXp, {req.rowId, req.xp});
    if (!xp.ok()) return tx.fail(xp);
    out.xp = xp.rows.at(0).i64(0);
    if (!req.offBoards) {
      auto best = tx.q(kBest, {req.rowId, req.board, req.daily, req.gameId, req.score});
      if (!best.ok()) return tx.fail(best);
    }
    return play_.advancePlay(tx, req, out);
  });
}

Status SqlGames::recordGameRefusal(const GameRefusalRow& f) {
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    auto r = tx.q("INSERT INTO game_refusals (account, game_id, reason, detail, body, created_ms) "
                  "VALUES ($1, $2, $3, $4, $5, $6)",
                  {f.rowId, f.gameId, f.reason, f.detail, f.body, f.createdMs});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Result<std::vector<GameRow>> SqlGames::gamesOf(std::int64_t rowId, int limit) {
  const std::string sql = std::string("SELECT ") + kGameColumns +
                          " FROM games WHERE account = $1 ORDER BY issued_ms DESC, game_id LIMIT $2";
  return db_.transactValue<std::vector<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(gameFrom(row));
    return okStatus();
  });
}

Result<std::vector<GameRow>> SqlGames::playedGames(std::int64_t rowId, int limit) {
  const std::string sql = std::string("SELECT ") + kGameColumns +
                          " FROM games WHERE account = $1 AND used_ms IS NOT NULL ORDER BY used_ms DESC, game_id "
                          "LIMIT $2";
  return db_.transactValue<std::vector<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(gameFrom(row));
    return okStatus();
  });
}

Result<std::vector<GameRefusalRow>> SqlGames::gameRefusals(std::int64_t rowId, int limit) {
  return db_.transactValue<std::vector<GameRefusalRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT account, game_id, reason, detail, body, created_ms FROM game_refusals WHERE account = $1 "
                  "ORDER BY created_ms DESC, id DESC LIMIT $2",
                  {rowId, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows)
      out.push_back({row.i64(0), row.str(1), row.str(2), row.str(3), row.str(4), row.i64(5)});
    return okStatus();
  });
}

Result<std::optional<GameRow>> SqlGames::bestGame(std::int64_t rowId, const std::string& board,
                                                    const std::string& daily) {
  std::string sql = "SELECT ";
  for (std::string_view col : {"game_id", "account", "board", "seed", "daily", "batch", "issued_ms", "expires_ms",
                               "used_ms", "practice", "score", "log", "result"})
    sql += (sql.size() > 7 ? ", g." : "g.") + std::string(col);
  sql += " FROM best_games b JOIN games g ON g.game_id = b.game_id WHERE b.account = $1 AND b.board = $2 AND b.daily = $3";
  return db_.transactValue<std::optional<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, board, daily});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = gameFrom(r.rows[0]);
    return okStatus();
  });
}

Result<std::optional<std::int64_t>> SqlGames::xp(std::int64_t rowId) {
  return db_.transactValue<std::optional<std::int64_t>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT xp FROM account_xp WHERE account = $1", {rowId});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = r.rows[0].i64(0);
    return okStatus();
  });
}

Result<CurrencyRow> SqlGames::payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                          std::int64_t amount, const std::string& idempotencyKey, std::int64_t nowMs) {
  return db_.transactValue<CurrencyRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    auto remember = [&](std::int64_t delta, std::int64_t balance) -> Status {
      if (idempotencyKey.empty()) return okStatus();
      auto rec = tx.q("INSERT INTO currency_requests (account, request_key, code, delta, balance, created_ms) "
                      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (account, request_key) DO NOTHING",
                      {rowId, idempotencyKey, currency.code, delta, balance, nowMs});
      return rec.ok() ? okStatus() : Status(tx.fail(rec));
    };
    auto ensure = tx.q("INSERT INTO balances (account, code, balance) VALUES ($1, $2, $3) "
                       "ON CONFLICT (account, code) DO NOTHING",
                       {rowId, currency.code, currency.startingBalance});
    if (!ensure.ok()) return tx.fail(ensure);
    auto paid = tx.q("INSERT INTO rewards_paid (account, reason, amount, paid_ms) VALUES ($1, $2, $3, $4) "
                     "ON CONFLICT (account, reason) DO NOTHING RETURNING reason",
                     {rowId, reason, amount, nowMs});
    if (!paid.ok()) return tx.fail(paid);
    if (paid.rows.empty()) {
      auto cur = tx.q("SELECT balance FROM balances WHERE account = $1 AND code = $2", {rowId, currency.code});
      if (!cur.ok()) return tx.fail(cur);
      out = CurrencyRow{CurrencyChange::Applied, cur.rows.empty() ? 0 : cur.rows[0].i64(0), true};
      return remember(amount, out.balance);
    }
    auto upd = tx.q("UPDATE balances SET balance = balance + $3 WHERE account = $1 AND code = $2 "
                    "AND balance + $3 <= 2147483647 RETURNING balance",
                    {rowId, currency.code, amount});
    if (!upd.ok()) return tx.fail(upd);
    if (upd.rows.empty()) return Error::field("amount", "The balance of " + currency.code + " would exceed 2147483647");
    out = CurrencyRow{CurrencyChange::Applied, upd.rows[0].i64(0), false};
    return remember(amount, out.balance);
  });
}

}  // namespace srv
