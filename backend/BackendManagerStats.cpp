// BackendManager: statistics and leaderboards. Every request asks for the entries' display
// name and avatar URL and nothing else.
#include "backend/BackendManager.h"

#include "core/Game.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {
backend::PlayerProfileViewConstraints entryProfile() {
  backend::PlayerProfileViewConstraints c;
  c.showDisplayName = true;
  c.showAvatarUrl = true;
  return c;
}
}  // namespace

void BackendManager::SubmitStatistic(const std::string& statisticName, int statisticValue) {
  if (!gateOpen() || !client_) return;
  rt::Log::info("SubmitStats : " + rt::str(statisticValue));
  backend::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({statisticName, statisticValue, std::nullopt});
  rt::Handle<BackendManager> self(this);
  client_->updatePlayerStatistics(
      request, [statisticName](const auto&) { rt::Log::info("SubmitStats Success " + statisticName); },
      [self, statisticName, statisticValue](const Error& e) {
        rt::Log::error("SubmitStatsError " + e.errorMessage);
        if (auto* m = self.get())
          m->LogEvent(GameEvents::GameError,
                      EventBody("SubmitStatsError",
                                e.errorMessage + "key " + statisticName + " value " + rt::str(statisticValue)));
      });
}

void BackendManager::GetPlayerStatisticValue(const std::string& statisticName,
                                             const std::function<void(bool, float)>& callback) {
  for (const auto& s : completePlayerStatistics) {
    if (s.statisticName != statisticName) continue;
    if (callback) callback(true, static_cast<float>(s.value));
    return;
  }
  if (callback) callback(false, -1.0f);
}

void BackendManager::GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback) {
  if (!gateOpen() || !client_) return;
  backend::GetPlayerStatisticsRequest request;
  request.statisticNames = {statisticName};
  client_->getPlayerStatistics(
      request,
      [callback](const backend::GetPlayerStatisticsResult& r) {
        if (!callback) return;
        if (r.statistics.empty()) {
          callback(false, -1);
        } else {
          callback(true, r.statistics.front().value);
        }
      },
      [callback](const Error& e) {
        rt::Log::info("GetStats Error " + e.errorMessage);
        if (callback) callback(false, -1);
      });
}

void BackendManager::leaderboardFailed(const char* bodyKey, const std::string& logText, const Error& error,
                                       const GetLeaderboard& callback) {
  rt::Log::error(logText);
  if (callback) callback(false, {});
  LogEvent(GameEvents::GameError, EventBody(bodyKey, error.errorMessage));
}

void BackendManager::GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                     GetLeaderboard callback) {
  rt::Log::info("GetLeaderboardAroundCurrentUser");
  if (!gateOpen() || !client_) return;
  backend::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  rt::Handle<BackendManager> self(this);
  client_->getLeaderboardAroundPlayer(
      request,
      [callback](const backend::GetLeaderboardResult& r) {
        rt::Log::info("GetLeaderboardAroundCurrentUser entries " + rt::str(r.leaderboard.size()));
        if (callback) callback(true, r.leaderboard);
      },
      [self, callback](const Error& e) {
        if (auto* m = self.get())
          m->leaderboardFailed("GetLeaderboardAroundCurrentUserError",
                               "GetLeaderboardAroundCurrentUserSuccessFailed " + e.errorMessage, e, callback);
      });
}

void BackendManager::GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount,
                                              GetLeaderboard callback) {
  if (!gateOpen() || !client_) return;
  rt::Log::info("GetTopPlayersLeaderboard " + leaderboardName);
  backend::GetLeaderboardRequest request;
  request.statisticName = leaderboardName;
  request.startPosition = 0;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  rt::Handle<BackendManager> self(this);
  client_->getLeaderboard(
      request,
      [callback](const backend::GetLeaderboardResult& r) {
        rt::Log::info("GetTopPlayersLeaderboard entries " + rt::str(r.leaderboard.size()));
        if (callback) callback(true, r.leaderboard);
      },
      [self, callback](const Error& e) {
        if (auto* m = self.get())
          m->leaderboardFailed("GetTopPlayersLeaderboardError",
                               "GetTopPlayersLeaderboardError " + e.errorMessage + " " + e.GenerateErrorReport(), e,
                               callback);
      });
}

void BackendManager::GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                            GetLeaderboard callback) {
  rt::Log::info("GetFriendsLeaderboardAroundCurrentUser");
  if (!gateOpen() || !client_) return;
  backend::GetFriendLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  rt::Handle<BackendManager> self(this);
  client_->getFriendLeaderboardAroundPlayer(
      request,
      [callback](const backend::GetLeaderboardResult& r) {
        rt::Log::info("GetFriendsLeaderboardAroundCurrentUser entries " + rt::str(r.leaderboard.size()));
        if (callback) callback(true, r.leaderboard);
      },
      [self, callback](const Error& e) {
        if (auto* m = self.get())
          m->leaderboardFailed("GetFriendsLeaderboardAroundCurrentUserError",
                               "GetLeaderboardAroundCurrentUserSuccessFailed " + e.errorMessage, e, callback);
      });
}

void BackendManager::GetLeaderboardForFakeMP() {
  rt::Handle<BackendManager> self(this);
  GetLeaderboardAroundCurrentUser(Game::STATS_HIGHSCORE, 25, [self](bool success, const LeaderboardEntries& entries) {
    auto* m = self.get();
    if (!m || !success) return;  // a failed fetch keeps the previous list
    std::vector<std::unique_ptr<FakeProfile>> list;
    for (const auto& entry : entries) {
      if (entry.accountId == PlayerProfile::accountID()) continue;
      list.push_back(std::make_unique<FakeProfile>(entry.displayName, entry.accountId));
    }
    m->fakeProfiles = std::move(list);
  });
}
