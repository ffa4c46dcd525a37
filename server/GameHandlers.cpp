/*
 * Hands out signed games and turns submitted move logs into recorded results. A new game is stored
 * as a row before its signed deal is answered, and batch and daily requests offer unplayed rows
 * again before making more. A submission passes the deal's shape, signature, expiry, replay and
 * posted values in that order, then storage decides whether the game may still be claimed, and
 * only then are the rankings updated. Refused games are counted under a mutex and recorded on the
 * way out. The handlers use signer_ without a null check, so it must be set before they run.
 */
#include "server/GameHandlers.h"

#include <charconv>

#include "server/GameReplay.h"
#include "server/PlayerHandlers.h"
#include "server/ServerLog.h"
#include "server/Tickets.h"

namespace srv {
namespace {

std::uint64_t randomSeed() {
  // randomHex(16) makes the 32-character game ids below, so 8 gives 16 digits, the full 64 bits of
  // a seed.
  const std::string hex = randomHex(8);
  std::uint64_t seed = 0;
  std::from_chars(hex.data(), hex.data() + hex.size(), seed, 16);
  return seed;
}

Result<std::string> boardField(const Json& body) {
  auto board = textField(body, "board", 1, 16, TextRule::Token);
  if (!board) return board.error();
  if (!isBoardName(*board)) return Error::field("board", "board must be Easy, Normal or Hard");
  return *board;
}

Error gameError(ErrorCode code, std::string message, const std::string& detail = {}) {
  Error e = Error::of(code, std::move(message));
  // Without a detail the message itself fills the "game" entry, so that entry is never empty for
  // lack of one.
  e.details["game"].push_back(detail.empty() ? e.message : detail);
  return e;
}

}  // namespace

GameHandlers::~GameHandlers() = default;

// Deals signed under an earlier secret no longer verify after this. Open games that are listed
// again get a signature from the new one, since dealOf signs each time.
void GameHandlers::setSecret(std::string secret) { signer_ = std::make_unique<GameSigner>(std::move(secret)); }

std::vector<std::pair<std::string, std::int64_t>> GameHandlers::refusals() const {
  std::lock_guard lock(refusalsMutex_);
  // Copies the counts while the lock is held, so the caller can read them without it.
  return {refusals_.begin(), refusals_.end()};
}

bool GameHandlers::isGameStatistic(const std::string& name) {
  // submitGame relies on this list to refuse a posted board that is not the submitted game's own;
  // a game statistic missing here would be written with the value the client claims.
  return name == "HighScore" || name == "HighScoreEasy" || name == "HighScoreHard" || name == "Score" ||
         name == "WastedFlips" || isDailyStatistic(name);
}

PlayFacts GameHandlers::playFacts(const GameDeal& deal, const ReplayedGame& game) {
  PlayFacts f;
  f.won = game.won;
  // A peek shows every face: such a game still counts as played and won, with its pairs, but
  // its memory is not the player's alone, so it is neither flawless nor quick.
  f.perfect = game.won && game.mismatches == 0 && game.peeks == 0;
  f.close = game.won && game.timeLeftMs >= kCloseWinMs && game.peeks == 0;
  f.hard = game.won && deal.board == "Hard";
  f.pairs = game.matches;
  f.daily = deal.daily;
  return f;
}

std::pair<GameDeal, GameRow> GameHandlers::newGame(const ApiCall& call, const std::string& board, std::uint64_t seed,
                                          std::int64_t expiresMs, const std::string& daily, bool batch) const {
  // Nothing is stored here. The caller must pass the row to issueGames before answering, because a
  // submitted game that storage does not know is refused.
  GameRow row;
  row.gameId = randomHex(16);
  row.rowId = call.rowId;
  row.board = board;
  row.seed = std::to_string(seed);
  row.daily = daily;
  row.batch = batch;
  // Whole seconds, as the deal carries them.
  row.issuedMs = call.nowMs / 1000 * 1000;
  row.expiresMs = expiresMs / 1000 * 1000;
  return {dealOf(row, call.accountId), row};
}

GameDeal GameHandlers::dealOf(const GameRow& row, const std::string& accountId) const {
  GameDeal d;
  d.gameId = row.gameId;
  d.board = row.board;
  std::from_chars(row.seed.data(), row.seed.data() + row.seed.size(), d.seed);
  d.issuedAt = row.issuedMs / 1000;
  d.expiresAt = row.expiresMs / 1000;
  d.daily = row.daily;
  // Signed afresh from the row's fields. With the same secret and account the result is identical,
  // so a game offered again matches the copy the client may already hold.
  d.signature = signer_->sign(d, accountId);
  return d;
}

Result<Json> GameHandlers::gameStart(ApiCall& call) {
  auto board = boardField(call.body);
  if (!board) return board.error();
  auto [deal, row] = newGame(call, *board, randomSeed(), call.nowMs + ctx_.settings.gameLifetimeMs, "", false);
  // Stored first: if this fails the client gets the error and no deal, rather than a game that
  // could not be submitted.
  if (Status st = ctx_.storage.issueGames({row}); !st) return st.error();
  return Json{{"deal", deal.toJson()}};
}

Result<Json> GameHandlers::gameBatch(ApiCall& call) {
  auto board = boardField(call.body);
  if (!board) return board.error();
  auto count = intField(call.body, "count", 1, ctx_.settings.maxBatchGames, ctx_.settings.maxBatchGames);
  if (!count) return count.error();
  // The games already handed out and not played come again (a reinstalled game gets them back),
  // and new ones fill up to the count: never more than maxBatchGames open at once.
  auto open = ctx_.storage.openGames(call.rowId, *board, true, "", call.nowMs, ctx_.settings.maxBatchGames);
  if (!open) return open.error();
  Json deals = Json::array();
  for (const auto& row : *open) {
    // More games may be open than were asked for; the others stay open and unlisted.
    if (static_cast<std::int64_t>(deals.size()) == *count) break;
    deals.push_back(dealOf(row, call.accountId).toJson());
  }
  std::vector<GameRow> fresh;
  // With a maximum of 50, a count of 10 and 4 games open, this makes 6 new ones. Both limits hold
  // on each pass: the size of the answer and the number of games open.
  while (static_cast<std::int64_t>(deals.size()) < *count &&
         static_cast<int>(open->size() + fresh.size()) < ctx_.settings.maxBatchGames) {
    auto [deal, row] = newGame(call, *board, randomSeed(), call.nowMs + ctx_.settings.batchGameLifetimeMs, "", true);
    fresh.push_back(row);
    deals.push_back(deal.toJson());
  }
  // The new games are stored in one call, and a failure returns the error without any deals, the
  // reopened ones included.
  if (!fresh.empty())
    if (Status st = ctx_.storage.issueGames(fresh); !st) return st.error();
  return Json{{"deals", deals}};
}

Result<Json> GameHandlers::gameDaily(ApiCall& call) {
  auto board = boardField(call.body);
  if (!board) return board.error();
  // The day and the reset time come from the same clock reading, so they cannot disagree when a
  // call arrives around midnight.
  const std::string day = utcDay(call.nowMs);
  const std::int64_t resetsMs = nextUtcMidnightMs(call.nowMs);
  Json out{{"resetsAt", resetsMs / 1000},
           {"statistic", dailyStatistic(*board, day)},
           {"previousStatistic", dailyStatistic(*board, previousUtcDay(day))}};
  // The player's unplayed game of today's deal comes again rather than a new one each time.
  auto open = ctx_.storage.openGames(call.rowId, *board, false, day, call.nowMs, 1);
  if (!open) return open.error();
  if (!open->empty()) {
    out["deal"] = dealOf(open->front(), call.accountId).toJson();
    return out;
  }
  // The seed is the same for everyone on this board and day, while the game id and signature are
  // the player's own. The grace period lets a game started just before midnight be submitted after
  // it, still under the day it was issued for.
  auto [deal, row] = newGame(call, *board, signer_->dailySeed(*board, day), resetsMs + ctx_.settings.dailyGraceMs, day,
                             false);
  if (Status st = ctx_.storage.issueGames({row}); !st) return st.error();
  out["deal"] = deal.toJson();
  return out;
}

Result<Json> GameHandlers::gameReplay(ApiCall& call) {
  auto playerId = optionalText(call.body, "playerId", 64, TextRule::Token);
  if (!playerId) return playerId.error();
  auto board = boardField(call.body);
  if (!board) return board.error();
  auto daily = optionalText(call.body, "daily", 10, TextRule::Token);
  if (!daily) return daily.error();
  if (!daily->empty() && !isUtcDay(*daily)) return Error::field("daily", "daily must be \"\" or a day YYYY-MM-DD");
  std::int64_t rowId = 0;
  // Two ways to choose the player: an explicit id, or, with none given, the first entry on that
  // day's board.
  if (playerId->empty()) {
    // That day's winner.
    if (daily->empty()) return Error::field("playerId", "playerId is required unless daily names a day");
    auto top = ctx_.ranks->top(dailyStatistic(*board, *daily), 0, 1, call.rowId);
    if (!top) return top.error();
    if (top->empty()) return Error::of(ErrorCode::GameNotFound, "Nobody has played the daily deal of " + *daily);
    rowId = top->front().rowId;
  } else {
    auto account = ctx_.accountOf(*playerId);
    if (!account) return account.error();
    rowId = account->rowId;
  }
  auto best = ctx_.storage.bestGame(rowId, *board, *daily);
  if (!best) return best.error();
  if (!*best) return Error::of(ErrorCode::GameNotFound, "This player has no verified game there");
  const GameRow& g = **best;
  auto accounts = ctx_.profiles.accountsById({rowId});
  if (!accounts) return accounts.error();
  auto who = accounts->find(rowId);
  // Parsing without exceptions yields a discarded value for malformed text, which is answered as
  // an empty object below instead of failing the call.
  Json log = Json::parse(g.log, nullptr, false);
  Json result = Json::parse(g.result, nullptr, false);
  // The deal is shown without its signature, and fromJson refuses a deal that lacks one, so a
  // replay cannot be submitted as a game.
  return Json{{"deal", dealOf(g, "").toJson(false)},
              {"log", log.is_discarded() ? Json::object() : log},
              {"result", result.is_discarded() ? Json::object() : result},
              {"playerId", who == accounts->end() ? "" : who->second.accountId},
              {"displayName", who == accounts->end() ? "" : who->second.displayName}};
}

Error GameHandlers::refuseGame(const ApiCall& call, const Json& game, const std::string& gameId, Error e) {
  const std::string reason(errorCodeName(e.code));
  {
    // The lock covers only the counter and is released before the storage write, so a slow write
    // does not hold up other refusals.
    std::lock_guard lock(refusalsMutex_);
    ++refusals_[reason];
  }
  GameRefusalRow row{call.rowId, gameId, reason, e.message, dumpJson(game), call.nowMs};
  // A named fault is more precise than the message, so it replaces it in the record. Only the
  // illegal-log refusals in submitGame set one.
  if (auto it = e.details.find("fault"); it != e.details.end() && !it->second.empty()) row.detail = it->second.front();
  // The review record is best effort: the refusal stands even when it cannot be kept.
  if (Status st = ctx_.storage.recordGameRefusal(row); !st)
    serverLog(LogLevel::Warn, "recording a refused game failed", {{"error", st.error().message}});
  return e;
}

Result<Json> GameHandlers::submitGame(ApiCall& call, const Json& game,
                             std::vector<std::pair<StatisticDef, std::int64_t>> posted) {
  // This is answered as a plain field error, neither counted nor recorded as a refused game.
  if (!game.is_object()) return Error::field("game", "game must be an object with a deal and a log");
  const Json none = Json::object();
  // operator[] on a const object must not be given a missing key, hence the test. `none` gives the
  // reference something to bind to that outlives it.
  const Json& dealJson = game.contains("deal") ? game["deal"] : none;
  std::string gameId;
  // Read before the deal is parsed, so that a refusal of a malformed deal can still be recorded
  // under its id. It is unchecked input at this point, hence the cut to 64 characters.
  if (dealJson.is_object() && dealJson.contains("gameId") && dealJson["gameId"].is_string())
    gameId = dealJson["gameId"].get<std::string>().substr(0, 64);
  auto refuse = [&](Error e) -> Result<Json> { return refuseGame(call, game, gameId, std::move(e)); };

  auto deal = GameDeal::fromJson(dealJson);
  if (!deal) return refuse(gameError(ErrorCode::GameInvalid, "The game's deal is not one this server handed out",
                                     deal.error().message));
  if (!signer_->verify(*deal, call.accountId)) {
    // Signed for someone else, or altered: only the first is worth telling apart.
    auto row = ctx_.storage.game(deal->gameId);
    // A storage failure is returned as it is: it says nothing about the game, so it must not count
    // as a refusal.
    if (!row) return row.error();
    if (*row && (*row)->rowId != call.rowId) {
      auto owner = ctx_.storage.accountsByRowIds({(*row)->rowId});
      if (!owner) return owner.error();
      // If the deal verifies with the account id of the player it was issued to, it is unaltered
      // and merely in the wrong hands. Otherwise something in it was changed.
      if (!owner->empty() && signer_->verify(*deal, owner->front().accountId))
        return refuse(gameError(ErrorCode::GameNotYours, "This game was handed out to another player"));
    }
    return refuse(gameError(ErrorCode::GameInvalid, "The game's deal or signature has been altered"));
  }
  // The deal holds seconds and the clock milliseconds. With expiresAt 1700000000, a submission at
  // 1700000000000 is accepted and one at 1700000000001 is refused.
  if (call.nowMs > deal->expiresAt * 1000)
    return refuse(gameError(ErrorCode::GameExpired, "This game expired before it was submitted"));

  const Json& logJson = game.contains("log") ? game["log"] : none;
  // From here on the score, XP and result come from the replay; the values the client posted are
  // only compared with it.
  auto replay = replayGame(*deal, logJson);
  if (!replay) {
    Error e = gameError(ErrorCode::GameIllegal, "The game's move log does not read as one", replay.error().message);
    e.details["fault"].push_back("unreadable");
    return refuse(std::move(e));
  }
  auto illegal = [&](const std::string& fault) {
    Error e = gameError(ErrorCode::GameIllegal, "The game's move log cannot happen: " + fault, fault);
    e.details["fault"].push_back(fault);
    return refuse(std::move(e));
  };
  if (!replay->legal) return illegal(replay->fault);

  // What the posted values must agree with, and what a verified game writes.
  const std::string highScore = highScoreStatistic(deal->board);
  const std::string daily = deal->daily.empty() ? "" : dailyStatistic(deal->board, deal->daily);
  const std::int64_t wins = replay->won ? 1 : 0;
  // A peek showed every face: the game earns its XP but stands on no board.
  const bool peeked = replay->peeks > 0;
  std::vector<std::pair<StatisticDef, std::int64_t>> writes;
  // After a won Hard game scoring 900, HighScoreHard must be posted as 900 and Score as 1, while
  // posting HighScore is refused as another board's. Values that agree are not added to `writes`:
  // the server adds its own below, and for a daily game a posted high score is checked but not
  // written.
  for (auto& [def, value] : posted) {
    std::int64_t expected = 0;
    if (def.name == highScore || (!daily.empty() && def.name == daily)) expected = replay->score;
    else if (def.name == "Score") expected = wins;
    else if (def.name == "WastedFlips") expected = replay->wastedFlips;
    else if (isGameStatistic(def.name))
      return refuse(gameError(ErrorCode::GameMismatch, def.name + " is not this game's board"));
    else {
      writes.emplace_back(def, value);  // another statistic posted alongside, written as usual
      continue;
    }
    if (value != expected)
      return refuse(gameError(ErrorCode::GameMismatch, def.name + " " + std::to_string(value) +
                                                           " differs from the replayed " + std::to_string(expected)));
  }
  GameRecordRequest req;
  req.gameId = deal->gameId;
  req.rowId = call.rowId;
  req.nowMs = call.nowMs;
  req.board = deal->board;
  req.daily = deal->daily;
  req.dailyStatistic = daily;
  // The log kept is the one the replay returns, not the posted JSON.
  req.log = replay->log;
  req.result = dumpJson(replay->resultJson());
  req.score = replay->score;
  req.xp = replay->xp;
  req.statistics = std::move(writes);
  req.offBoards = peeked;
  req.play = playFacts(*deal, *replay);
  auto achievements = ctx_.config.achievements();
  if (!achievements) return achievements.error();
  // Only achievements whose goal depends on play are handed over for judging with this game.
  for (const auto& def : *achievements)
    if (auto goal = achievementGoal(def.id); goal && isPlayGoal(*goal)) req.playAchievements.push_back(def);
  auto coins = ctx_.config.findCurrency(std::string(kRewardCurrency));
  if (!coins) return coins.error();
  // A missing reward currency is not an error; the request simply goes without one.
  if (*coins) req.rewardCurrency = **coins;
  // A daily game counts on its own board only: its deal is the same for everybody.
  if (daily.empty()) {
    // The empty name stands for this board's high score, whose name is known only at run time.
    for (const char* name : {"", "Score", "WastedFlips"}) {
      const std::string stat = *name ? name : highScore;
      auto def = ctx_.config.findStatistic(stat);
      if (!def) return def.error();
      if (!*def) continue;  // not configured here: nothing to keep
      // After a peek the high score and the win count are left out, and only the wasted flips are
      // still written.
      if (peeked && stat != "WastedFlips") continue;
      std::int64_t v = stat == highScore ? replay->score : stat == "Score" ? wins : replay->wastedFlips;
      req.statistics.emplace_back(**def, v);
    }
  }
  std::vector<StatChange> changes;
  // The claim is settled here, so the outcome has to be checked before anything in `recorded` or
  // `changes` is used.
  auto recorded = ctx_.storage.recordGame(req, changes);
  if (!recorded) return recorded.error();
  switch (recorded->outcome) {
    case GameClaim::Recorded: break;
    // A submission already recorded is answered again rather than refused, so a client that lost
    // the first answer can retry. The stored result is preferred over the new replay, the
    // statistics are empty and the rankings are left alone, since this call wrote nothing.
    case GameClaim::Repeated: {
      Json result = Json::parse(recorded->result, nullptr, false);
      if (result.is_discarded()) result = replay->resultJson();
      result["practice"] = recorded->practice;
      result["offBoards"] = peeked;
      result["repeated"] = true;
      auto xp = ctx_.storage.xp(call.rowId);
      if (!xp) return xp.error();
      return Json{{"statistics", Json::array()}, {"game", result}, {"xp", xp->value_or(0)}};
    }
    case GameClaim::Used: return refuse(gameError(ErrorCode::GameUsed, "This game was submitted before"));
    case GameClaim::NotYours:
      return refuse(gameError(ErrorCode::GameNotYours, "This game was handed out to another player"));
    case GameClaim::Unknown:
      return refuse(gameError(ErrorCode::GameInvalid, "This server never handed out this game"));
  }
  // Reached only for a newly recorded game, so refused and repeated submissions never touch the
  // rankings.
  ctx_.ranks->apply(changes);
  Json result = replay->resultJson();
  // Whether the game was practice is known only from the recording, so it is added to the replay's
  // result here.
  result["practice"] = recorded->practice;
  result["offBoards"] = peeked;
  Json out{{"statistics", PlayerHandlers::statisticsJson(recorded->statistics)}, {"game", result}, {"xp", recorded->xp}};
  // The achievements of play after this game; those it unlocked are marked and already paid.
  if (!recorded->achievements.empty()) {
    Json list = Json::array();
    for (const auto& a : recorded->achievements) list.push_back(a.toJson());
    out["achievements"] = list;
  }
  return out;
}

}  // namespace srv
