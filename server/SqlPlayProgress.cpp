/*
 * Advances a player's counters of play by one game and pays the achievements that game completes.
 * Within a recorded game the order is lock(), create() and lock() again if there was no row,
 * advance(), the write it answers, then pay(). advance() only computes, from the locked row, and
 * hands pay() indexes into out.achievements. Two records guard against paying twice: the `paid`
 * list in the counters' row, and rewards_paid, which has the last word.
 */
#include "server/SqlPlayProgress.h"

namespace srv {
namespace {

// progressFrom() reads these by position. lock_ appends `paid` as the ninth column, index 8, which
// advance() relies on.
constexpr const char* kProgressColumns =
    "wins, perfect_wins, close_wins, hard_wins, pairs, daily_run, daily_best, daily_last";

PlayProgress progressFrom(const SqlRow& r) {
  PlayProgress p;
  p.wins = r.i64(0);
  p.perfectWins = r.i64(1);
  p.closeWins = r.i64(2);
  p.hardWins = r.i64(3);
  p.pairs = r.i64(4);
  p.dailyRun = r.i64(5);
  p.dailyBest = r.i64(6);
  p.dailyLast = r.str(7);
  return p;
}

// firstWin becomes "achievement:firstWin". These strings are stored keys: with another prefix,
// rewards already paid would no longer be recognised in rewards_paid.
std::string rewardReason(const std::string& id) { return "achievement:" + id; }

}  // namespace

SqlPlayProgress::SqlPlayProgress(SqlTransactor& db)
    : db_(db),
      lock_(std::string("SELECT ") + kProgressColumns + ", paid FROM play_progress WHERE account = $1" +
            db.dialect().lockRow) {}

SqlStatement SqlPlayProgress::create(std::int64_t rowId) {
  return {"INSERT INTO play_progress (account) VALUES ($1) ON CONFLICT (account) DO NOTHING", {rowId}};
}

SqlPlayProgress::Advance SqlPlayProgress::advance(const GameRecordRequest& req, const SqlRow& locked,
                                                  GameRecordRow& out) const {
  // Computes the counters in memory; that is sound only while the row stays locked, since the
  // write below stores totals, not increments.
  const PlayProgress next = progressFrom(locked).after(req.play);
  std::string paidIds = locked.str(8);  // ",firstWin,pairs100,"-style list
  Advance a;
  for (const auto& def : req.playAchievements) {
    auto goal = achievementGoal(def.id);
    // Achievements without a goal, or with a goal that isn't one of play, are left to others and
    // don't appear in the answer.
    if (!goal || !isPlayGoal(*goal)) continue;
    AchievementState state{def, next.steps(*goal), false, false};
    // The commas on both sides keep ids apart: ",pairs10," is not found in ",pairs100,".
    const bool paidBefore = paidIds.find("," + def.id + ",") != std::string::npos;
    // What was paid stays completed even if its goal is raised: paid at 100 steps, it still counts
    // at 120 of 200.
    state.completed = paidBefore || state.steps >= def.steps;
    if (!paidBefore && state.steps >= def.steps) {
      // An empty list gets its leading comma first: "" becomes ",firstWin," and then
      // ",firstWin,pairs100,".
      paidIds += (paidIds.empty() ? "," : "") + def.id + ",";
      // The size before the push_back is the index this state is about to get.
      a.toPay.push_back(out.achievements.size());
    }
    out.achievements.push_back(std::move(state));
  }
  a.write = {"UPDATE play_progress SET wins = $2, perfect_wins = $3, close_wins = $4, hard_wins = $5, pairs = $6, "
             "daily_run = $7, daily_best = $8, daily_last = $9, paid = $10 WHERE account = $1",
             {req.rowId, next.wins, next.perfectWins, next.closeWins, next.hardWins, next.pairs, next.dailyRun,
              next.dailyBest, next.dailyLast, paidIds}};
  return a;
}

// Needs the transaction still open when toPay has entries; with none it does nothing.
Status SqlPlayProgress::pay(SqlTx& tx, const GameRecordRequest& req, const Advance& advance,
                            GameRecordRow& out) const {
  bool ensuredBalance = false;
  for (std::size_t i : advance.toPay) {
    AchievementState& state = out.achievements.at(i);
    const AchievementDef& def = state.def;
    auto paid = tx.q("INSERT INTO rewards_paid (account, reason, amount, paid_ms) VALUES ($1, $2, $3, $4) "
                     "ON CONFLICT (account, reason) DO NOTHING RETURNING reason",
                     {req.rowId, rewardReason(def.id), def.reward, req.nowMs});
    if (!paid.ok()) return tx.fail(paid);
    // Unlocked now only if this insert made the row. A reason found there pays nothing again,
    // while an achievement without a reward still gets its row and counts as unlocked.
    state.unlocked = !paid.rows.empty();
    if (!state.unlocked || def.reward <= 0 || req.rewardCurrency.code.empty()) continue;
    // The rewards share one currency, so its balance row is ensured once per game.
    if (!ensuredBalance) {
      auto bal = tx.q("INSERT INTO balances (account, code, balance) VALUES ($1, $2, $3) "
                      "ON CONFLICT (account, code) DO NOTHING",
                      {req.rowId, req.rewardCurrency.code, req.rewardCurrency.startingBalance});
      if (!bal.ok()) return tx.fail(bal);
      ensuredBalance = true;
    }
    // A balance at its ceiling stays there: the achievement still counts as paid.
    auto add = tx.q("UPDATE balances SET balance = CASE WHEN balance + $3 > 2147483647 THEN 2147483647 "
                    "ELSE balance + $3 END WHERE account = $1 AND code = $2",
                    {req.rowId, req.rewardCurrency.code, def.reward});
    if (!add.ok()) return tx.fail(add);
  }
  return okStatus();
}

// A player without a counted game has no row; `out` is then left as it came, with no error.
Result<PlayProgress> SqlPlayProgress::playProgress(std::int64_t rowId) {
  return db_.transactValue<PlayProgress>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q(std::string("SELECT ") + kProgressColumns + " FROM play_progress WHERE account = $1", {rowId});
    if (!r.ok()) return tx.fail(r);
    if (!r.rows.empty()) out = progressFrom(r.rows[0]);
    return okStatus();
  });
}

// Gives the stored reasons, so achievements carry their "achievement:" prefix, next to reasons
// paid by SqlGames::payReward().
Result<std::vector<std::string>> SqlPlayProgress::paidRewards(std::int64_t rowId) {
  return db_.transactValue<std::vector<std::string>>(false, [&](SqlTx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT reason FROM rewards_paid WHERE account = $1 ORDER BY reason", {rowId});
    if (!r.ok()) return tx.fail(r);
    for (const auto& row : r.rows) out.push_back(row.str(0));
    return okStatus();
  });
}

}  // namespace srv
