// VerifiedGames: games the server vouches for. Deals come signed from the server (one held
// ahead per board, and a batch for offline play); a finished game goes back with its move log,
// kept by the client's lane until the server answers, and the server's replay is what the
// player is shown and credited with: its XP the profile's, its statistics the stored ones, its
// achievement counts the keeper's. Also the day's shared deal, a player's best game to watch,
// and the statistics over the player's verified games.
//
// Gate: requests go only while the device is connected and a login succeeded in this run (a
// finished game: while the write can be kept). Every answer arrives on the main thread. Main
// thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/BackendAnalytics.h"
#include "backend/BackendLink.h"
#include "backend/BackendStatistics.h"
#include "backend/SignedDeals.h"
#include "cardgame/rules/MoveLog.h"
#include "core/GameEnums.h"
#include "runtime/Handle.h"

class VerifiedGames : public rt::Trackable {
 public:
  using GetReplay = std::function<void(bool success, const backend::GetGameReplayResult& replay)>;
  using GetPlayStats = std::function<void(bool success, const backend::GetPlayStatsResult& stats)>;
  // Hears the server's replay of each finished game, as it answers.
  using Verified = std::function<void(const backend::GameResultRecord&)>;

  VerifiedGames(const BackendLink& link, BackendAnalytics& analytics, BackendStatistics& statistics,
                Verified onVerified)
      : link_(link), analytics_(analytics), statistics_(statistics), onVerified_(std::move(onVerified)) {}

  // Listens to the client's late answers (kept games the server answered after their caller
  // heard it was unreachable). Call again after the client changes.
  void listen();

  // The file the held deals are kept in between runs; "" keeps them for this run only.
  void setDealStore(std::string path) { deals_.setStore(std::move(path)); }
  // At login: the deals belong to the account logging in; a deal ahead for each board that has
  // none, and the offline batches.
  void fetchDeals();
  // A signed deal for `board` held ready: one fetched ahead, else one of the offline batch.
  // Empty when none is held (the game is then practice). Taking one ahead fetches the next.
  std::optional<backend::GameDealRecord> TakeDeal(Difficulty board);
  // Deals held for `board` (ahead and batch).
  int HeldDeals(Difficulty board) const { return deals_.count(board); }

  // A finished game on a signed deal: sent as a statistic is sent (same log lines) with the deal
  // and the move log, and kept until the server answers.
  void SubmitGame(const std::string& statisticName, int value, const nlohmann::json& dealWire,
                  const rules::MoveLog& log);
  // The server's XP as the login read it; the profile shows it with the pending games on top.
  void setServerXp(int xp);
  // Finished games kept until the server verifies them, and the XP and best scores they bring
  // by the device's own replay (shown, marked as pending, until the server answers).
  int PendingGames() const;
  int PendingXP() const;
  int PendingBest(Difficulty board) const;
  // The server's replay of the last finished game it answered (empty before one).
  const std::optional<backend::GameResultRecord>& LastVerified() const { return lastVerified_; }

  // Today's shared deal of `board`; `onDeal` runs on the main thread, empty on failure (one
  // fetched earlier today also serves offline).
  void RequestDailyDeal(Difficulty board, std::function<void(std::optional<backend::GameDealRecord>)> onDeal);
  // The daily board of `board` as the last daily answer gave it (empty before one did).
  std::optional<backend::GetDailyGameResult> DailyBoard(Difficulty board) const;
  // The best game of a player on `board` (daily "": overall; playerId "" with a day: that day's winner).
  void FetchReplay(const std::string& playerId, Difficulty board, const std::string& daily, GetReplay callback);
  // The player's statistics over their verified games and every achievement's state; the
  // achievements keeper takes the server's counts. Success false when offline or refused.
  void FetchPlayStats(GetPlayStats callback);

  // The device forgets the account: its XP, results and daily boards go, and the held deals.
  void forget();

 private:
  void fetchAhead(Difficulty board);
  // Takes a game's verified answer into the profile.
  void takeVerified(const backend::UpdatePlayerStatisticsResult& result);
  // The server's achievement states into the keeper; `announce`: those just unlocked complete
  // with their event and reward.
  void takeAchievements(const std::vector<backend::AchievementStateRecord>& states, bool announce);
  void onDelivered(const backend::BackendClient::DeliveredWrite& write);
  // The profile's XP: the server's with the pending games on top, once the server told it.
  void showXp() const;

  const BackendLink& link_;
  BackendAnalytics& analytics_;
  BackendStatistics& statistics_;
  Verified onVerified_;
  SignedDeals deals_;
  int serverXp_ = 0;
  bool serverXpKnown_ = false;  // a login or a verified game of this run told it
  std::optional<backend::GameResultRecord> lastVerified_;
  std::map<Difficulty, backend::GetDailyGameResult> daily_;
};
