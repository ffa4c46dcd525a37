// BackendManager: verified games. Deals come signed from the server (one held ahead per board,
// and a batch for offline play); a finished game goes back with its log and the server's replay
// is what the player is shown and credited with.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "backend/BackendManager.h"
#include "backend/client/RecordsJson.h"
#include "cardgame/rules/Replay.h"
#include "core/Game.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {

// Deals asked for per board in one fetchDeals(); the answer replaces that board's batch.
constexpr int kBatchSize = 10;
// Loading the store and fetchDeals() walk only this list, so a board missing here is neither read
// back from the file nor fetched.
constexpr Difficulty kBoards[] = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};

// The same name goes into the requests and serves as the key in the deal store, so changing it
// also loses deals already saved under the old key.
std::string boardName(Difficulty board) { return toString(board); }

// The achievements of play, which the server counts from verified games and pays itself.
bool isServerCounted(const std::string& id) {
  // An id left out of this list makes takeAchievements() ignore the server's state for it.
  for (const char* play : {"firstWin", "perfectWin", "closeWin", "hardWins10", "daily7", "pairs100"})
    if (id == play) return true;
  return false;
}

// Wall-clock seconds, because they are compared with the server's `expiresAt` and `resetsAt`; a
// changed device clock shifts those checks.
std::int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A kept stats/update body's game, replayed by the device: empty when it carries none or the
// log does not replay.
std::optional<std::pair<Difficulty, rules::ReplayResult>> replayKept(const std::string& body) {
  // With exceptions turned off, unreadable text gives a discarded value, which fails the
  // is_object() test instead of throwing.
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("game") || !j["game"].is_object()) return std::nullopt;
  const auto& game = j["game"];
  const auto deal = backend::wire::decodeDeal(game.value("deal", nlohmann::json::object()));
  auto board = parseDifficulty(deal.board);
  auto log = rules::MoveLog::fromJson(game.value("log", nlohmann::json::object()), nullptr);
  if (!board || !log) return std::nullopt;
  // Score, XP and peeks of a kept game come from this replay of the seed and the log, not from
  // numbers stored in the body.
  auto result = rules::Replay(deal.seed, *board, *log);
  if (!result.legal) return std::nullopt;
  return std::make_pair(*board, result);
}

}  // namespace

// A null client is allowed and leaves the manager without a backend. The sink holds a handle
// rather than `this`, so a write delivered after the manager is gone is ignored.
void BackendManager::setClient(std::unique_ptr<backend::BackendClient> client) {
  client_ = std::move(client);
  if (!client_) return;
  rt::Handle<BackendManager> self(this);
  client_->setDeliveredSink([self](const backend::BackendClient::DeliveredWrite& write) {
    if (auto* m = self.get()) m->onDelivered(write);
  });
}

// An empty path turns persistence off, for saveDeals() too. Loaded deals are appended to those
// already in memory, and a missing or unreadable file simply leaves nothing added.
void BackendManager::setDealStore(std::string path) {
  dealStore_ = std::move(path);
  if (dealStore_.empty()) return;
  std::ifstream in(dealStore_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) return;
  // The owner is only remembered here; dealsBelongTo() later decides whether the loaded deals may
  // stay. Expired ones are loaded as well and dropped by TakeDeal().
  dealsAccount_ = j.value("account", "");
  for (auto* held : {&ahead_, &batch_}) {
    const auto& part = j.value(held == &ahead_ ? "ahead" : "batch", nlohmann::json::object());
    if (!part.is_object()) continue;
    for (Difficulty board : kBoards) {
      auto it = part.find(boardName(board));
      if (it == part.end() || !it->is_array()) continue;
      for (const auto& wire : *it) (*held)[board].push_back(backend::wire::decodeDeal(wire));
    }
  }
}

// Rewrites the whole store from memory, with each deal in the wire form that setDealStore()
// decodes again.
void BackendManager::saveDeals() const {
  if (dealStore_.empty()) return;
  nlohmann::json j{{"account", dealsAccount_}, {"ahead", nlohmann::json::object()}, {"batch", nlohmann::json::object()}};
  for (const auto* held : {&ahead_, &batch_})
    for (const auto& [board, deals] : *held) {
      auto& list = j[held == &ahead_ ? "ahead" : "batch"][boardName(board)] = nlohmann::json::array();
      for (const auto& d : deals) list.push_back(d.wire);
    }
  // The text goes into a side file first, so the previous store stays whole while the new one is
  // being written.
  const std::string tmp = dealStore_ + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename below.
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump();
    if (!out) return;
  }
  std::rename(tmp.c_str(), dealStore_.c_str());
}

// Deals held for one account must not be played by another: a different id empties both stocks and
// saves that at once, while the same id changes nothing.
void BackendManager::dealsBelongTo(const std::string& accountId) {
  if (dealsAccount_ == accountId) return;
  ahead_.clear();
  batch_.clear();
  dealsAccount_ = accountId;
  saveDeals();
}

// Takes the oldest unexpired deal, first from the one held ahead, then from the batch. The deal
// leaves the stock for good; nothing means the caller has no signed deal to play.
std::optional<backend::GameDealRecord> BackendManager::TakeDeal(Difficulty board) {
  const std::int64_t now = unixSeconds();
  auto take = [&](std::vector<backend::GameDealRecord>& held) -> std::optional<backend::GameDealRecord> {
    // A deal whose `expiresAt` equals the current second already counts as expired: at 1000, a
    // deal with 1000 goes and one with 1001 stays.
    held.erase(std::remove_if(held.begin(), held.end(), [&](const auto& d) { return d.expiresAt <= now; }), held.end());
    if (held.empty()) return std::nullopt;
    auto deal = held.front();
    held.erase(held.begin());
    return deal;
  };
  auto deal = take(ahead_[board]);
  // Only a deal taken from `ahead_` is replaced right away. The batch is not topped up here; it
  // waits for the next fetchDeals().
  if (deal) fetchAhead(board);
  else deal = take(batch_[board]);
  // Saved before the deal is handed out, so that a restart does not offer it again. It also
  // records the expired deals removed above when none was found.
  saveDeals();
  if (!deal) rt::Log::info("TakeDeal " + boardName(board) + ": no signed deal held, practice");
  return deal;
}

// Adds one deal to the board's stock when the answer arrives. A failure is only logged and not
// retried, and with the gate closed nothing is sent.
void BackendManager::fetchAhead(Difficulty board) {
  if (!gateOpen() || !client_) return;
  rt::Handle<BackendManager> self(this);
  client_->startGame(
      {boardName(board)},
      [self, board](const backend::StartGameResult& r) {
        if (auto* m = self.get()) {
          m->ahead_[board].push_back(r.deal);
          m->saveDeals();
        }
      },
      [](const Error& e) { rt::Log::info("StartGame failed: " + e.errorMessage); });
}

void BackendManager::fetchDeals() {
  if (!gateOpen() || !client_) return;
  // Must come before the requests: clearing another account's deals first makes the emptiness
  // check below see the right stock and keeps the new answers from being cleared.
  dealsBelongTo(PlayerProfile::accountID());
  rt::Handle<BackendManager> self(this);
  for (Difficulty board : kBoards) {
    if (ahead_[board].empty()) fetchAhead(board);
    client_->getGameBatch(
        {boardName(board), kBatchSize},
        [self, board](const backend::GetGameBatchResult& r) {
          if (auto* m = self.get()) {
            // The answer replaces the batch instead of adding to it, so repeated fetches do not
            // pile up deals.
            m->batch_[board] = r.deals;
            m->saveDeals();
          }
        },
        [](const Error& e) { rt::Log::info("GetGameBatch failed: " + e.errorMessage); });
  }
}

// Counts both stocks without looking at expiry, as only TakeDeal() removes expired deals. One
// ahead and four in the batch give 5; a board without an entry gives 0.
int BackendManager::HeldDeals(Difficulty board) const {
  auto count = [&](const std::map<Difficulty, std::vector<backend::GameDealRecord>>& held) {
    auto it = held.find(board);
    return it == held.end() ? 0 : static_cast<int>(it->second.size());
  };
  return count(ahead_) + count(batch_);
}

void BackendManager::SubmitGame(const std::string& statisticName, int value, const nlohmann::json& dealWire,
                                const rules::MoveLog& log) {
  // A device that logged in before keeps the game for the account's next answer.
  if (!CanKeepWrites()) return;
  rt::Log::info("SubmitStats : " + rt::str(value));
  backend::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({statisticName, value, std::nullopt});
  // replayKept() reads these same keys, `game`, `deal` and `log`, back from the kept body, so the
  // names must change in both places.
  request.game = nlohmann::json{{"deal", dealWire}, {"log", log.toJson()}};
  rt::Handle<BackendManager> self(this);
  client_->updatePlayerStatistics(
      request,
      [self, statisticName](const backend::UpdatePlayerStatisticsResult& r) {
        rt::Log::info("SubmitStats Success " + statisticName);
        if (auto* m = self.get()) m->takeVerified(r);
      },
      [self, statisticName, value](const Error& e) {
        rt::Log::error("SubmitStatsError " + e.errorMessage);
        auto* m = self.get();
        if (!m) return;
        m->LogEvent(GameEvents::GameError,
                    EventBody("SubmitStatsError", e.errorMessage + "key " + statisticName + " value " + rt::str(value)));
        // Kept for later: shown as pending until the server answers.
        if (m->serverXpKnown_) PlayerProfile::playerXP(m->serverXp_ + m->PendingXP());
      });
}

// Common end for a direct answer from SubmitGame() and for a kept write delivered later.
// Statistics and XP are stored before the event is raised, so its listeners see the updated
// profile.
void BackendManager::takeVerified(const backend::UpdatePlayerStatisticsResult& r) {
  for (const auto& s : r.statistics) {
    // Update or insert by name: statistics the answer does not mention keep their last value.
    auto it = std::find_if(completePlayerStatistics.begin(), completePlayerStatistics.end(),
                           [&](const backend::StatisticValue& v) { return v.statisticName == s.statisticName; });
    if (it == completePlayerStatistics.end()) completePlayerStatistics.push_back(s);
    else *it = s;
    if (s.statisticName == Game::STATS_SCORE) winCount_ = static_cast<int>(s.value);
  }
  // An answer without XP leaves the last known server value in place.
  if (r.xp) {
    serverXp_ = *r.xp;
    serverXpKnown_ = true;
  }
  if (serverXpKnown_ && (r.xp || r.game)) {
    // The shown XP is the server's total plus what the kept games would earn: 500 from the server
    // and kept games of 30 and 20 show 550.
    PlayerProfile::playerXP(serverXp_ + PendingXP());
    // The XP goals follow the server's XP (a game verified after the login moves them too).
    if (auto* handler = achievements.get()) handler->FollowXP(PlayerProfile::playerXP());
  }
  if (r.game) {
    rt::Log::info("Game verified: score " + rt::str(r.game->score) + (r.game->practice ? " (practice)" : ""));
    // Set before the event, so a listener that reads the stored result finds this game.
    lastVerified_ = r.game;
    onGameVerifiedEvent.raise(*r.game);
  }
  // Unlocks from a verified game may be announced; FetchPlayStats() passes false to take the same
  // states quietly.
  takeAchievements(r.achievements, true);
}

void BackendManager::takeAchievements(const std::vector<backend::AchievementStateRecord>& states, bool announce) {
  auto* handler = achievements.get();
  if (!handler) return;
  for (const auto& a : states) {
    // Only those the server counts itself: the others advance on this device as they did.
    const auto* record = handler->Find(a.id);
    // The id must also be defined on this device; an id the server knows and this device does not
    // is skipped.
    const bool known = std::any_of(handler->achievements.begin(), handler->achievements.end(),
                                   [&](const Achievement& d) { return d.achievementID == a.id; });
    if (!known || !isServerCounted(a.id)) continue;
    // Nothing to do when the local record is complete and not behind the server. An incomplete
    // record goes on even with equal steps, since the server may have completed it.
    if (record && record->completed && record->completedSteps >= a.steps) continue;
    handler->TakeServerState(a.id, a.steps, a.completed, announce && a.unlocked, a.target, a.title, a.reward);
  }
}

// With the gate closed the callback hears the failure before this method returns; otherwise it
// runs when the answer arrives.
void BackendManager::FetchPlayStats(GetPlayStats callback) {
  if (!gateOpen() || !client_) {
    if (callback) callback(false, backend::GetPlayStatsResult{});
    return;
  }
  rt::Handle<BackendManager> self(this);
  client_->getPlayStats(
      {},
      [self, callback](const backend::GetPlayStatsResult& r) {
        // Applied before the callback, so the caller already finds the achievements brought up to
        // date.
        if (auto* m = self.get()) m->takeAchievements(r.achievements, false);
        if (callback) callback(true, r);
      },
      [callback](const Error& e) {
        rt::Log::info("GetPlayStats failed: " + e.errorMessage);
        if (callback) callback(false, backend::GetPlayStatsResult{});
      });
}

void BackendManager::onDelivered(const backend::BackendClient::DeliveredWrite& write) {
  // Other kinds of write need nothing here. For a refused game the XP is worked out again from the
  // writes still kept.
  if (write.op != "stats/update" || !write.accepted) {
    // Refused: no longer pending.
    if (write.op == "stats/update" && serverXpKnown_) PlayerProfile::playerXP(serverXp_ + PendingXP());
    return;
  }
  // An answer that is not a JSON object is dropped without touching statistics or XP.
  auto data = nlohmann::json::parse(write.answer, nullptr, false);
  if (!data.is_object()) return;
  backend::UpdatePlayerStatisticsResult r;
  backend::wire::decode(data, r);
  takeVerified(r);
}

// Replays every kept body on each call, so the cost grows with the games waiting. Bodies without a
// game or with an illegal log are not counted.
int BackendManager::PendingGames() const {
  if (!client_) return 0;
  int n = 0;
  for (const auto& body : client_->keptWrites("stats/update"))
    if (replayKept(body)) ++n;
  return n;
}

// Sums the XP of the same replayable games that PendingGames() counts; 0 without a client.
int BackendManager::PendingXP() const {
  if (!client_) return 0;
  int xp = 0;
  for (const auto& body : client_->keptWrites("stats/update"))
    if (auto game = replayKept(body)) xp += game->second.xp;
  return xp;
}

// Only games without peeks compete: with 120 and no peeks against 200 and one peek, the result is
// 120. 0 means there is no such game.
int BackendManager::PendingBest(Difficulty board) const {
  if (!client_) return 0;
  int best = 0;
  for (const auto& body : client_->keptWrites("stats/update"))
    if (auto game = replayKept(body); game && game->first == board && game->second.peeks == 0)
      best = std::max(best, game->second.score);
  return best;
}

void BackendManager::RequestDailyDeal(Difficulty board,
                                      std::function<void(std::optional<backend::GameDealRecord>)> onDeal) {
  const std::int64_t now = unixSeconds();
  // Fetched earlier today: it serves offline too.
  auto known = daily_.find(board);
  // Both times must lie ahead: a deal still valid after the daily reset belongs to the previous
  // day.
  const bool fresh = known != daily_.end() && known->second.deal.expiresAt > now && known->second.resetsAt > now;
  if (!gateOpen() || !client_) {
    // Offline the answer comes at once, before this method returns: the remembered deal if it is
    // fresh, otherwise none.
    if (onDeal) onDeal(fresh ? std::optional(known->second.deal) : std::nullopt);
    return;
  }
  rt::Handle<BackendManager> self(this);
  client_->getDailyGame(
      {boardName(board)},
      [self, board, onDeal](const backend::GetDailyGameResult& r) {
        // Online the server is asked even when a fresh deal is held, and its answer replaces the
        // remembered one.
        if (auto* m = self.get()) m->daily_[board] = r;
        if (onDeal) onDeal(r.deal);
      },
      [self, board, onDeal, fresh](const Error& e) {
        rt::Log::info("GetDailyGame failed: " + e.errorMessage);
        auto* m = self.get();
        if (!onDeal) return;
        // `fresh` was judged when the request was made, so a failed request falls back on the deal
        // that was good then.
        if (m && fresh) onDeal(m->daily_[board].deal);
        else onDeal(std::nullopt);
      });
}

// Returns a copy of the last answer without checking its times; the caller has to compare them if
// it needs today's board.
std::optional<backend::GetDailyGameResult> BackendManager::DailyBoard(Difficulty board) const {
  auto it = daily_.find(board);
  if (it == daily_.end()) return std::nullopt;
  return it->second;
}

void BackendManager::FetchReplay(const std::string& playerId, Difficulty board, const std::string& daily,
                                 GetReplay callback) {
  // With the gate closed the callback is not called at all, unlike in FetchPlayStats().
  if (!gateOpen() || !client_) return;
  client_->getGameReplay(
      {playerId, boardName(board), daily},
      [callback](const backend::GetGameReplayResult& r) {
        if (callback) callback(true, r);
      },
      [callback](const Error& e) {
        rt::Log::info("GetGameReplay failed: " + e.errorMessage);
        if (callback) callback(false, backend::GetGameReplayResult{});
      });
}
