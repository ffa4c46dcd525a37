/*
 * Keeps games in SQL from the moment they are handed out until their result has been rewarded. A
 * game starts as a row in games; submitting it adds a row with the same game_id to played_games,
 * and the presence of that second row marks the game as used. recordGame() is the centre: one
 * write transaction claims the game, locks the player's play counters, stores statistics, XP, best
 * game and counters, and pays the achievements reached. The reads of games share one column list
 * and gameFrom(). payReward() shares the rewards_paid table with SqlPlayProgress, so a reason is
 * paid once whichever of them comes first.
 */
#include "server/SqlGames.h"

#include <algorithm>
#include <limits>

namespace srv {
namespace {

// Every column of GameRow: the handed-out game's (`games g`) and, once it was submitted, what
// its row in played_games holds (kPlayedJoin).
constexpr const char* kGameColumns =
    "SELECT g.game_id, g.account, g.board, g.seed, g.daily, g.batch, g.issued_ms, g.expires_ms, p.used_ms, "
    "COALESCE(p.practice, 0), COALESCE(p.score, 0), COALESCE(p.log, ''), COALESCE(p.result, '') ";
// The LEFT JOIN keeps games that were not submitted, with NULL in the p columns; queries tell the
// two kinds apart by p.game_id IS NULL or IS NOT NULL. The spaces at both ends matter, as the text
// is glued between other pieces of SQL.
constexpr const char* kPlayedJoin = " LEFT JOIN played_games p ON p.game_id = g.game_id ";

// Reads by position, so the indexes must follow the order of kGameColumns; a column added in the
// middle there shifts the ones after it here. For a game not submitted, practice, score, log and
// result arrive as 0 or '' through COALESCE, while used_ms arrives as NULL.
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

// The claim of a game handed out to the player and not submitted yet, with what it scored, its
// log and result (a second claim of it waits for the first and claims nothing). A daily deal
// counts on its board only from the player's first finished game.
constexpr std::string_view kClaim =
    "INSERT INTO played_games (game_id, account, used_ms, practice, score, log, result) "
    "SELECT g.game_id, g.account, $3, CASE WHEN g.daily <> '' AND EXISTS (SELECT 1 FROM best_games b "
    "WHERE b.account = g.account AND b.board = g.board AND b.daily = g.daily) THEN 1 ELSE 0 END, $4, $5, $6 "
    "FROM games g WHERE g.game_id = $1 AND g.account = $2 ON CONFLICT (game_id) DO NOTHING RETURNING practice";
// Adds to the player's XP and answers the new total, stopping at 2147483647: 2147483600 plus 100
// is stored as 2147483647, not as 2147483700.
constexpr std::string_view kXp =
    "INSERT INTO account_xp (account, xp) VALUES ($1, $2) ON CONFLICT (account) DO UPDATE SET xp = "
    "CASE WHEN account_xp.xp + excluded.xp > 2147483647 THEN 2147483647 "
    "ELSE account_xp.xp + excluded.xp END RETURNING xp";
// Keeps one row per player, board and daily ('' for a game that is no daily). The WHERE replaces
// it only for a strictly higher score, so a second game with 500 points leaves the first 500-point
// game as the best. The row's existence is also what makes kClaim call a later game of the same
// daily practice.
constexpr std::string_view kBest =
    "INSERT INTO best_games (account, board, daily, game_id, score) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (account, board, daily) DO UPDATE SET game_id = excluded.game_id, "
    "score = excluded.score WHERE excluded.score > best_games.score";

}  // namespace

// Answers the one stored secret, whoever proposed it. The insert does nothing when a secret is
// there already, and the value is then read back instead of trusting `candidate`: of two servers
// starting with different candidates, both end up with the one stored first.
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
  static constexpr std::string_view kIssue =
      "INSERT INTO games (game_id, account, board, seed, daily, batch, issued_ms, expires_ms) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";
  // A batch of deals and its commit in one round trip (a lone deal: one statement).
  std::vector<SqlStatement> inserts;
  // Built before the transaction starts, so a transaction that has to run again sends the same
  // statements without building them anew.
  inserts.reserve(games.size());
  for (const auto& g : games)
    inserts.push_back({kIssue, {g.gameId, g.rowId, g.board, g.seed, g.daily, std::int64_t{g.batch ? 1 : 0},
                                g.issuedMs, g.expiresMs}});
  return db_.transact(true, [&](SqlTx& tx) -> Status {
    // The commit went out with the inserts, so their failures are seen only here, after the round
    // trip; nothing may be sent in this transaction afterwards.
    for (const auto& r : tx.allAndCommit(inserts))
      if (!r.ok()) return tx.fail(r);
    return okStatus();
  });
}

// Finds the player's games that can still be submitted, oldest first, with game_id deciding
// between games issued in the same millisecond. A game whose expires_ms equals nowMs counts as
// expired. `daily` is compared as it is, so '' finds games that are no daily, not games of every
// day.
Result<std::vector<GameRow>> SqlGames::openGames(std::int64_t rowId, const std::string& board, bool batch,
                                                   const std::string& daily, std::int64_t nowMs, int limit) {
  const std::string sql = std::string(kGameColumns) + "FROM games g" + kPlayedJoin +
                          "WHERE g.account = $1 AND g.board = $2 AND g.batch = $3 AND g.daily = $4 "
                          "AND g.expires_ms > $5 AND p.game_id IS NULL ORDER BY g.issued_ms, g.game_id LIMIT $6";
  return db_.transactValue<std::vector<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, board, std::int64_t{batch ? 1 : 0}, daily, nowMs, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(gameFrom(row));
    return okStatus();
  });
}

// Answers the game whether or not it was submitted or has expired; an unknown id gives an empty
// optional, not an error.
Result<std::optional<GameRow>> SqlGames::game(const std::string& gameId) {
  const std::string sql = std::string(kGameColumns) + "FROM games g" + kPlayedJoin + "WHERE g.game_id = $1";
  return db_.transactValue<std::optional<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {gameId});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = gameFrom(r.rows[0]);
    return okStatus();
  });
}

// Applies the updates one after another with a row lock and the shared counter. It uses the
// caller's transaction, so the statistics are stored together with the game or not at all. `rows`
// gets an entry per update, `changes` one per value that changed.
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
  // The dialect's lockRow suffix holds the row from this read until the transaction ends, so that
  // no other game changes the value between the read and the write computed from it.
  const std::string select = "SELECT value, version FROM statistics WHERE account = $1 AND name = $2" + db_.dialect().lockRow;
  for (const auto& [def, value] : updates) {
    auto cur = tx.q(select, {rowId, def.name});
    if (!cur.ok()) return tx.fail(cur);
    const bool exists = !cur.rows.empty();
    const std::int64_t old = exists ? cur.rows[0].i64(0) : 0;
    // The version counts writes, not changes. With value 500 at version 7 and aggregate()
    // answering 500 again, version becomes 8, change_seq stays as it was and no StatChange is
    // reported.
    const std::int64_t version = (exists ? cur.rows[0].i64(1) : 0) + 1;
    const std::int64_t next = aggregate(def.aggregation, exists, old, value);
    // A new statistic counts as changed even when its value is 0; otherwise its row would never
    // get a sequence number and readers following change_seq would miss it.
    if (!exists || next != old) {
      // Takes the next number from the single clock row, which stays locked until the game's
      // transaction ends. Other writers that need a number wait that long, so it is touched only
      // for a real change.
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

// Records a submitted game once and fills `changes` with the statistics it moved. A game that
// can't be claimed is no error: the status is ok and out.outcome says why. A practice game is
// stored as played but moves no statistic, XP, best game or counter.
Result<GameRecordRow> SqlGames::recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes) {
  // A game costs two round trips: the claim with the player's counters, then every write with the
  // commit (a round trip each made up most of a submission's cost to the database).
  const SqlStatement first[] = {
      {kClaim, {req.gameId, req.rowId, req.nowMs, req.score, req.log, req.result}},
      play_.lock(req.rowId),
  };
  return db_.transactValue<GameRecordRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    // The transaction may run more than once; changes collected by a failed run must not be
    // reported together with those of the next.
    changes.clear();
    auto claimed = tx.all(first);
    for (const auto& r : claimed)
      if (!r.ok()) return tx.fail(r);
    // No row from the claim means the game is unknown, belongs to another account or was submitted
    // before. This extra query, paid for only in that case, finds out which.
    if (claimed[0].rows.empty()) {
      auto why = tx.q("SELECT g.account, CASE WHEN p.game_id IS NULL THEN 0 ELSE 1 END, COALESCE(p.log, ''), "
                      "COALESCE(p.result, ''), COALESCE(p.practice, 0) FROM games g LEFT JOIN played_games p ON p.game_id = g.game_id "
                      "WHERE g.game_id = $1",
                      {req.gameId});
      if (!why.ok()) return tx.fail(why);
      // The owner is checked before the log, so a stored result is given only to the account the
      // game was handed to.
      if (why.rows.empty()) out.outcome = GameClaim::Unknown;
      else if (why.rows[0].i64(0) != req.rowId) out.outcome = GameClaim::NotYours;
      else if (why.rows[0].i64(1) != 0 && why.rows[0].str(2) == req.log) {
        // The same log sent again, for instance after an answer was lost, gets the result stored
        // the first time and changes nothing. A different log for a used game ends as Used.
        out.outcome = GameClaim::Repeated;
        out.result = why.rows[0].str(3);
        out.practice = why.rows[0].i64(4) != 0;
      } else out.outcome = GameClaim::Used;
      return okStatus();
    }
    out.outcome = GameClaim::Recorded;
    out.practice = claimed[0].rows[0].i64(0) != 0;
    if (out.practice) {
      // Practice earns nothing, so the present total is read and returned; a player without a row
      // has 0.
      auto xp = tx.q("SELECT xp FROM account_xp WHERE account = $1", {req.rowId});
      if (!xp.ok()) return tx.fail(xp);
      out.xp = xp.rows.empty() ? 0 : xp.rows[0].i64(0);
      return okStatus();
    }
    const SqlResult* locked = &claimed[1];
    // Declared outside the block because `locked` may point at it until advance() has read the
    // row.
    SqlResult created;
    if (locked->rows.empty()) {  // the player's first counted game
      const SqlStatement create[] = {SqlPlayProgress::create(req.rowId), play_.lock(req.rowId)};
      auto made = tx.all(create);
      for (const auto& r : made)
        if (!r.ok()) return tx.fail(r);
      // made[0] is the insert's answer and made[1] that of the repeated lock(), which now finds
      // the row. The counters must be read after the insert, as another first game may have
      // created and advanced the row in between.
      created = std::move(made[1]);
      locked = &created;
    }
    std::vector<SqlStatement> writes;
    // A copy, because a daily game adds its own statistic: the score under req.dailyStatistic,
    // with Max so that a lower one can't replace it.
    std::vector<std::pair<StatisticDef, std::int64_t>> updates = req.statistics;
    if (!req.daily.empty() && !req.offBoards)
      updates.push_back({StatisticDef{req.dailyStatistic, Aggregation::Max}, req.score});
    // With the statistics upserted by arrival no write needs another's answer; numbered by the
    // shared counter they go first, one at a time.
    const bool byArrival = statistics_.enabled();
    if (byArrival) {
      for (const auto& [def, value] : updates)
        writes.push_back({statistics_.upsert(def.aggregation), {req.rowId, def.name, value}});
    } else if (Status st = upsertStatistics(tx, req.rowId, updates, out.statistics, changes); !st) {
      return st;
    }
    // Remembers where the XP answer will be. With three statistics by arrival, writes 0 to 2 are
    // theirs, xpAt is 3, kBest is 4 and the counters are 5; with the shared counter xpAt is 0.
    const std::size_t xpAt = writes.size();
    writes.push_back({kXp, {req.rowId, req.xp}});
    // A game kept off the boards stores no best game, and so doesn't turn a later game of the same
    // daily into practice.
    if (!req.offBoards) writes.push_back({kBest, {req.rowId, req.board, req.daily, req.gameId, req.score}});
    // advance() also fills out.achievements, to which play.toPay holds indexes. The next line
    // moves only play.write away; toPay is still needed to choose the commit and by pay().
    SqlPlayProgress::Advance play = play_.advance(req, locked->rows.at(0), out);
    writes.push_back(std::move(play.write));
    // Rewards to pay need their own statements after these: the commit waits for them.
    auto results = play.toPay.empty() ? tx.allAndCommit(writes) : tx.all(writes);
    for (const auto& r : results)
      if (!r.ok()) return tx.fail(r);
    if (byArrival) {
      // The upserts were queued first and in the order of `updates`, so results[i] belongs to
      // updates[i]. Their columns are value, version, sequence number and whether the value
      // changed.
      for (std::size_t i = 0; i < updates.size(); ++i) {
        const SqlRow& row = results[i].rows.at(0);
        const std::string& name = updates[i].first.name;
        if (row.i64(3) != 0) changes.push_back({req.rowId, name, row.i64(0), row.i64(2)});
        out.statistics.push_back({name, row.i64(0), row.i64(1)});
      }
    }
    out.xp = results[xpAt].rows.at(0).i64(0);
    // With nothing to pay the transaction is already committed and pay() sends no statement;
    // otherwise its statements run in the transaction left open above.
    return play_.pay(tx, req, play, out);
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

// Lists the player's games newest first, whether open, expired or submitted.
Result<std::vector<GameRow>> SqlGames::gamesOf(std::int64_t rowId, int limit) {
  const std::string sql = std::string(kGameColumns) + "FROM games g" + kPlayedJoin +
                          "WHERE g.account = $1 ORDER BY g.issued_ms DESC, g.game_id LIMIT $2";
  return db_.transactValue<std::vector<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(gameFrom(row));
    return okStatus();
  });
}

// Lists submitted games only, practice included, by the time they were submitted rather than
// handed out.
Result<std::vector<GameRow>> SqlGames::playedGames(std::int64_t rowId, int limit) {
  const std::string sql = std::string(kGameColumns) + "FROM games g" + kPlayedJoin +
                          "WHERE g.account = $1 AND p.game_id IS NOT NULL ORDER BY p.used_ms DESC, g.game_id LIMIT $2";
  return db_.transactValue<std::vector<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back(gameFrom(row));
    return okStatus();
  });
}

Result<std::vector<GameRefusalRow>> SqlGames::gameRefusals(std::int64_t rowId, int limit) {
  return db_.transactValue<std::vector<GameRefusalRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    // The id settles the order of refusals noted in the same millisecond, so the latest stays on
    // top.
    auto r = tx.q("SELECT account, game_id, reason, detail, body, created_ms FROM game_refusals WHERE account = $1 "
                  "ORDER BY created_ms DESC, id DESC LIMIT $2",
                  {rowId, std::int64_t{limit}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows)
      out.push_back({row.i64(0), row.str(1), row.str(2), row.str(3), row.str(4), row.i64(5)});
    return okStatus();
  });
}

// Follows the best_games row to its game and the log and result kept with it. Pass '' as `daily`
// for a board's ordinary games, as kBest stores them.
Result<std::optional<GameRow>> SqlGames::bestGame(std::int64_t rowId, const std::string& board,
                                                    const std::string& daily) {
  const std::string sql = std::string(kGameColumns) +
                          "FROM best_games b JOIN games g ON g.game_id = b.game_id" + kPlayedJoin +
                          "WHERE b.account = $1 AND b.board = $2 AND b.daily = $3";
  return db_.transactValue<std::optional<GameRow>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(sql, {rowId, board, daily});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = gameFrom(r.rows[0]);
    return okStatus();
  });
}

// An empty optional means the player has no XP row yet, which a caller can tell apart from a
// stored 0.
Result<std::optional<std::int64_t>> SqlGames::xp(std::int64_t rowId) {
  return db_.transactValue<std::optional<std::int64_t>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT xp FROM account_xp WHERE account = $1", {rowId});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = r.rows[0].i64(0);
    return okStatus();
  });
}

// Pays a reward once per player and reason: the rewards_paid insert decides, not the idempotency
// key, which is merely recorded. An already paid reason answers Applied with the current balance
// and the last field true.
Result<CurrencyRow> SqlGames::payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                          std::int64_t amount, const std::string& idempotencyKey, std::int64_t nowMs) {
  return db_.transactValue<CurrencyRow>(true, [&](SqlTx& tx, auto& out) -> Status {
    // Notes the request in the table changeCurrency() looks keys up in, so the key counts as used
    // there too. A key already recorded keeps its first entry; an empty key records nothing.
    auto remember = [&](std::int64_t delta, std::int64_t balance) -> Status {
      if (idempotencyKey.empty()) return okStatus();
      auto rec = tx.q("INSERT INTO currency_requests (account, request_key, code, delta, balance, created_ms) "
                      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (account, request_key) DO NOTHING",
                      {rowId, idempotencyKey, currency.code, delta, balance, nowMs});
      return rec.ok() ? okStatus() : Status(tx.fail(rec));
    };
    // The balance row must exist before the UPDATE below, which would otherwise match no row and
    // look like an overflow.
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
    // Unlike an achievement's reward, this one is refused rather than cut: 2147483600 plus 100
    // pays nothing. The rewards_paid row is already inserted here, so the error has to undo the
    // transaction, or the reason would count as paid without the money.
    if (upd.rows.empty()) return Error::field("amount", "The balance of " + currency.code + " would exceed 2147483647");
    out = CurrencyRow{CurrencyChange::Applied, upd.rows[0].i64(0), false};
    return remember(amount, out.balance);
  });
}

}  // namespace srv
