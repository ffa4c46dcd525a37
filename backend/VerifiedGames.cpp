// VerifiedGames: a kept game is replayed on this device to show what it brings while the
// server has not answered; the server's answer then replaces that.
#include "backend/VerifiedGames.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "backend/client/BackendClient.h"
#include "backend/client/RecordsJson.h"
#include "cardgame/rules/Replay.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {

// Moves deals and finished games between the server and the player's profile. fetchDeals fills the
// held deals, TakeDeal hands one out, and SubmitGame sends the game back with its move log. The
// answer reaches takeVerified either directly from that request or later through onDelivered, when
// the client had kept the write. Meanwhile the Pending methods replay the kept request bodies, and
// showXp adds their XP to serverXp_. Callbacks that touch this object hold a handle and check it
// first, because an answer may arrive after the object is gone.
constexpr int kBatchSize = 10;
constexpr Difficulty kBoards[] = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};
// Used both to pick game answers out of the delivered writes and to list the kept ones, so the
// pending figures and onDelivered look at the same operation.
constexpr std::string_view kGameOp = backend::BackendClient::kGameWriteOp;

std::string boardName(Difficulty board) { return toString(board); }

// The achievements of play, which the server counts from verified games and pays itself.
bool isServerCounted(const std::string& id) {
  // takeAchievements ignores the server's state for an id not in this list, so an achievement the
  // server starts counting has to be added here too.
  for (const char* play : {"firstWin", "perfectWin", "closeWin", "hardWins10", "daily7", "pairs100"})
    if (id == play) return true;
  return false;
}

// Uses the system clock because the result is compared with expiresAt and resetsAt; a steady clock
// has no calendar epoch to compare with.
std::int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A kept stats/update body's game, replayed by the device: empty when it carries none or the
// log does not replay.
std::optional<std::pair<Difficulty, rules::ReplayResult>> replayKept(const std::string& body) {
  // Reads back the body SubmitGame built, so the keys "game", "deal" and "log" must stay the same
  // in both places. Exceptions are off: a body that does not parse gives a non-object and counts
  // as carrying no game.
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("game") || !j["game"].is_object()) return std::nullopt;
  const auto& game = j["game"];
  const auto deal = backend::wire::decodeDeal(game.value("deal", nlohmann::json::object()));
  auto board = parseDifficulty(deal.board);
  auto log = rules::MoveLog::fromJson(game.value("log", nlohmann::json::object()), nullptr);
  if (!board || !log) return std::nullopt;
  auto result = rules::Replay(deal.seed, *board, *log);
  // One illegal move discards the whole game, so it adds nothing to the pending count, XP or best
  // score.
  if (!result.legal) return std::nullopt;
  return std::make_pair(*board, result);
}

}  // namespace

void VerifiedGames::listen() {
  auto* client = link_.client();
  if (!client) return;
  rt::Handle<VerifiedGames> self(this);
  client->setDeliveredSink([self](const backend::BackendClient::DeliveredWrite& write) {
    if (auto* g = self.get()) g->onDelivered(write);
  });
}

std::optional<backend::GameDealRecord> VerifiedGames::TakeDeal(Difficulty board) {
  const std::int64_t now = unixSeconds();
  auto deal = deals_.takeAhead(board, now);
  // Only a deal taken from the ahead list is replaced here; the batch shrinks until fetchDeals
  // sets a new one.
  if (deal) fetchAhead(board);
  else deal = deals_.takeBatch(board, now);
  // Saved even when no deal was found, since the takes also purge expired ones. Without this, a
  // deal already played could be loaded and dealt again in the next run.
  deals_.save();
  if (!deal) rt::Log::info("TakeDeal " + boardName(board) + ": no signed deal held, practice");
  return deal;
}

// A failure is only logged. With the ahead list empty, TakeDeal turns to the batch without
// fetching, so the next attempt for that board comes from fetchDeals.
void VerifiedGames::fetchAhead(Difficulty board) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  rt::Handle<VerifiedGames> self(this);
  client->startGame(
      {boardName(board)},
      [self, board](const backend::StartGameResult& r) {
        if (auto* g = self.get()) {
          g->deals_.addAhead(board, r.deal);
          g->deals_.save();
        }
      },
      [](const backend::BackendError& e) { rt::Log::info("StartGame failed: " + e.errorMessage); });
}

void VerifiedGames::fetchDeals() {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  // Must come before the hasAhead checks: deals left from another account would otherwise count as
  // held and stop the fetch for this one.
  deals_.belongTo(PlayerProfile::accountID());
  rt::Handle<VerifiedGames> self(this);
  for (Difficulty board : kBoards) {
    if (!deals_.hasAhead(board)) fetchAhead(board);
    // Asked for on each call, whatever is still held. Success replaces the board's old batch;
    // failure leaves it in place.
    client->getGameBatch(
        {boardName(board), kBatchSize},
        [self, board](const backend::GetGameBatchResult& r) {
          if (auto* g = self.get()) {
            g->deals_.setBatch(board, r.deals);
            g->deals_.save();
          }
        },
        [](const backend::BackendError& e) { rt::Log::info("GetGameBatch failed: " + e.errorMessage); });
  }
}

void VerifiedGames::SubmitGame(const std::string& statisticName, int value, const nlohmann::json& dealWire,
                               const rules::MoveLog& log) {
  // A device that logged in before keeps the game for the account's next answer.
  if (!link_.canKeepWrites()) return;
  rt::Log::info("SubmitStats : " + rt::str(value));
  backend::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({statisticName, value, std::nullopt});
  // The deal travels in its wire form beside the log, which makes the kept body enough for
  // replayKept to rebuild the game without any other state.
  request.game = nlohmann::json{{"deal", dealWire}, {"log", log.toJson()}};
  rt::Handle<VerifiedGames> self(this);
  link_.client()->updatePlayerStatistics(
      request,
      [self, statisticName](const backend::UpdatePlayerStatisticsResult& r) {
        rt::Log::info("SubmitStats Success " + statisticName);
        if (auto* g = self.get()) g->takeVerified(r);
      },
      [self, statisticName, value](const backend::BackendError& e) {
        rt::Log::error("SubmitStatsError " + e.errorMessage);
        auto* g = self.get();
        if (!g) return;
        g->analytics_.LogEvent(GameEvents::GameError, EventBody("SubmitStatsError", e.errorMessage + "key " +
                                                                                          statisticName + " value " +
                                                                                          rt::str(value)));
        // Kept for later: shown as pending until the server answers.
        g->showXp();
      });
}

// Stores the figure only; the profile changes at the next showXp.
void VerifiedGames::setServerXp(int xp) {
  serverXp_ = xp;
  serverXpKnown_ = true;
}

// With serverXp_ at 500 and two kept games worth 40 and 25, the profile shows 565. Until the
// server's figure is known nothing is written, as the initial 0 would replace the profile's XP
// with the pending sum alone.
void VerifiedGames::showXp() const {
  if (serverXpKnown_) PlayerProfile::playerXP(serverXp_ + PendingXP());
}

void VerifiedGames::takeVerified(const backend::UpdatePlayerStatisticsResult& r) {
  statistics_.take(r.statistics);
  // Set before showXp runs, so the pending XP is added to the new base and not to the old one.
  if (r.xp) setServerXp(*r.xp);
  // An answer with a game but no XP still refreshes the profile, because the set of pending games
  // may have changed.
  if (serverXpKnown_ && (r.xp || r.game)) {
    showXp();
    // The XP goals follow the server's XP (a game verified after the login moves them too).
    if (auto* handler = link_.achievements()) handler->FollowXP(PlayerProfile::playerXP());
  }
  if (r.game) {
    rt::Log::info("Game verified: score " + rt::str(r.game->score) + (r.game->practice ? " (practice)" : ""));
    lastVerified_ = r.game;
    if (onVerified_) onVerified_(*r.game);
  }
  takeAchievements(r.achievements, true);
}

void VerifiedGames::takeAchievements(const std::vector<backend::AchievementStateRecord>& states, bool announce) {
  auto* handler = link_.achievements();
  if (!handler) return;
  for (const auto& a : states) {
    // Only those the server counts itself: the others advance on this device as they did.
    const auto* record = handler->Find(a.id);
    // Looks the id up among the keeper's own definitions, so a state for an achievement this
    // device does not have is skipped.
    const bool known = std::any_of(handler->achievements.begin(), handler->achievements.end(),
                                   [&](const Achievement& d) { return d.achievementID == a.id; });
    if (!known || !isServerCounted(a.id)) continue;
    // Nothing new to take: a record completed at 10 steps is skipped when the server says 10, but
    // passes when it says 12.
    if (record && record->completed && record->completedSteps >= a.steps) continue;
    // FetchPlayStats passes announce as false, so reading the statistics updates counts without
    // announcing an unlock; answers to finished games pass true.
    handler->TakeServerState(a.id, a.steps, a.completed, announce && a.unlocked, a.target, a.title, a.reward);
  }
}

void VerifiedGames::FetchPlayStats(GetPlayStats callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) {
    // The callback runs at once here, before FetchPlayStats returns, so a caller must be ready for
    // it by then.
    if (callback) callback(false, backend::GetPlayStatsResult{});
    return;
  }
  rt::Handle<VerifiedGames> self(this);
  client->getPlayStats(
      {},
      [self, callback](const backend::GetPlayStatsResult& r) {
        if (auto* g = self.get()) g->takeAchievements(r.achievements, false);
        // Outside the handle check on purpose of order: the keeper takes the counts first, and the
        // caller still hears the result if this object is gone.
        if (callback) callback(true, r);
      },
      [callback](const backend::BackendError& e) {
        rt::Log::info("GetPlayStats failed: " + e.errorMessage);
        if (callback) callback(false, backend::GetPlayStatsResult{});
      });
}

// The late counterpart of SubmitGame's success callback. Writes of other operations are ignored,
// and a refused game only refreshes the XP so that its share can drop out.
void VerifiedGames::onDelivered(const backend::BackendClient::DeliveredWrite& write) {
  if (write.op != kGameOp || !write.accepted) {
    // Refused: no longer pending.
    if (write.op == kGameOp) showXp();
    return;
  }
  auto data = nlohmann::json::parse(write.answer, nullptr, false);
  if (!data.is_object()) return;
  backend::UpdatePlayerStatisticsResult r;
  // Decodes into the same result type as a direct answer, so both paths end in takeVerified.
  backend::wire::decode(data, r);
  takeVerified(r);
}

// Can be lower than the number of kept writes, since a body that does not replay is left out.
int VerifiedGames::PendingGames() const {
  auto* client = link_.client();
  if (!client) return 0;
  int n = 0;
  for (const auto& body : client->keptWrites(std::string(kGameOp)))
    if (replayKept(body)) ++n;
  return n;
}

// Replays each kept game anew on every call, and showXp calls it, so the cost grows with the
// number of games waiting.
int VerifiedGames::PendingXP() const {
  auto* client = link_.client();
  if (!client) return 0;
  int xp = 0;
  for (const auto& body : client->keptWrites(std::string(kGameOp)))
    if (auto game = replayKept(body)) xp += game->second.xp;
  return xp;
}

// Games with peeks do not count: kept games on this board scoring 900 with one peek and 700 with
// none give 700. The result is 0 when none qualifies.
int VerifiedGames::PendingBest(Difficulty board) const {
  auto* client = link_.client();
  if (!client) return 0;
  int best = 0;
  for (const auto& body : client->keptWrites(std::string(kGameOp)))
    if (auto game = replayKept(body); game && game->first == board && game->second.peeks == 0)
      best = std::max(best, game->second.score);
  return best;
}

void VerifiedGames::RequestDailyDeal(Difficulty board,
                                     std::function<void(std::optional<backend::GameDealRecord>)> onDeal) {
  const std::int64_t now = unixSeconds();
  // Fetched earlier today: it serves offline too.
  auto known = daily_.find(board);
  // Both times must lie ahead: the deal itself has not expired and the day has not reset. Even a
  // fresh deal is only the fallback; with the gate open the server is asked again.
  const bool fresh = known != daily_.end() && known->second.deal.expiresAt > now && known->second.resetsAt > now;
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) {
    if (onDeal) onDeal(fresh ? std::optional(known->second.deal) : std::nullopt);
    return;
  }
  rt::Handle<VerifiedGames> self(this);
  client->getDailyGame(
      {boardName(board)},
      [self, board, onDeal](const backend::GetDailyGameResult& r) {
        // Stored before onDeal runs, so a caller that reads DailyBoard from inside its callback
        // sees this answer.
        if (auto* g = self.get()) g->daily_[board] = r;
        if (onDeal) onDeal(r.deal);
      },
      [self, board, onDeal, fresh](const backend::BackendError& e) {
        rt::Log::info("GetDailyGame failed: " + e.errorMessage);
        auto* g = self.get();
        if (!onDeal) return;
        if (g && fresh) onDeal(g->daily_[board].deal);
        else onDeal(std::nullopt);
      });
}

// Makes no freshness check, unlike RequestDailyDeal: the last answer is returned even after its
// resetsAt has passed.
std::optional<backend::GetDailyGameResult> VerifiedGames::DailyBoard(Difficulty board) const {
  auto it = daily_.find(board);
  if (it == daily_.end()) return std::nullopt;
  return it->second;
}

void VerifiedGames::FetchReplay(const std::string& playerId, Difficulty board, const std::string& daily,
                                GetReplay callback) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  // These callbacks capture no handle because they touch no member; the caller gets its answer
  // even if this object has gone.
  client->getGameReplay(
      {playerId, boardName(board), daily},
      [callback](const backend::GetGameReplayResult& r) {
        if (callback) callback(true, r);
      },
      [callback](const backend::BackendError& e) {
        rt::Log::info("GetGameReplay failed: " + e.errorMessage);
        if (callback) callback(false, backend::GetGameReplayResult{});
      });
}

void VerifiedGames::forget() {
  serverXp_ = 0;
  // Keeps showXp from writing to the profile until setServerXp is called again.
  serverXpKnown_ = false;
  lastVerified_.reset();
  daily_.clear();
  // For a change of account belongTo also rewrites the file, so the dropped deals do not come back
  // in the next run.
  deals_.belongTo("");
}
