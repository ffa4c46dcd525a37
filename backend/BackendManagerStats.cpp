// BackendManager: statistics and leaderboards. Every request asks for the entries' display
// name and avatar URL and nothing else.
#include "backend/BackendManager.h"

#include "core/Game.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {
// Shared by the three leaderboard requests, so a field switched on here is requested by all of
// them. Flags not set here keep the defaults of the constraints type.
backend::PlayerProfileViewConstraints entryProfile() {
  backend::PlayerProfileViewConstraints c;
  c.showDisplayName = true;
  c.showAvatarUrl = true;
  return c;
}

// The answer shared by the leaderboard requests: logs "<logName> entries N", hands the entries on.
backend::OnSuccess<backend::GetLeaderboardResult> leaderboardLoaded(const char* logName,
                                                                    BackendManager::GetLeaderboard callback) {
  // `logName` is kept as a bare pointer until the answer arrives, so it must be a literal or
  // otherwise outlive the request. No manager handle is involved: a successful answer reaches the
  // callback even after the manager is destroyed, whereas leaderboardFailed then stays silent.
  return [logName, callback = std::move(callback)](const backend::GetLeaderboardResult& r) {
    rt::Log::info(std::string(logName) + " entries " + rt::str(r.leaderboard.size()));
    if (callback) callback(true, r.leaderboard);
  };
}
}  // namespace

// The caller gets no result; the outcome shows only in the log and, on failure, in a GameError
// event. completePlayerStatistics is not touched, so GetPlayerStatisticValue keeps answering with
// the value it held before the submit.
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
  // The first entry with a matching name wins. The conversion to float is exact only up to
  // 16,777,216 in size; larger values may be rounded, for example 16,777,217 to 16,777,216. Use
  // GetPlayerStatistic where the exact integer matters.
  for (const auto& s : completePlayerStatistics) {
    if (s.statisticName != statisticName) continue;
    if (callback) callback(true, static_cast<float>(s.value));
    return;
  }
  // The -1 only fills the slot. A statistic could hold -1 itself, so callers should decide by the
  // flag and not by the number.
  if (callback) callback(false, -1.0f);
}

// Asks the backend for the current value instead of reading the list loaded at login. Neither
// handler uses the manager, so the callback is still called if the manager has gone by then, and a
// failure is logged locally without a GameError event.
void BackendManager::GetPlayerStatistic(const std::string& statisticName, std::function<void(bool, int)> callback) {
  if (!gateOpen() || !client_) return;
  backend::GetPlayerStatisticsRequest request;
  request.statisticNames = {statisticName};
  client_->getPlayerStatistics(
      request,
      [callback](const backend::GetPlayerStatisticsResult& r) {
        if (!callback) return;
        // Only one name was requested, so the first entry is taken as the answer. An empty list
        // has no front() to read and is reported like an error, with false and -1.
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

backend::OnError BackendManager::leaderboardFailed(const char* bodyKey, const char* logPrefix, bool withReport,
                                                   GetLeaderboard callback) {
  rt::Handle<BackendManager> self(this);
  // `bodyKey` and `logPrefix` are stored as pointers, so callers must pass text that lives until
  // the answer, as the literals below do. With the manager gone the whole handler is skipped, so a
  // caller must not rely on its callback to end a wait.
  return [self, bodyKey, logPrefix, withReport, callback = std::move(callback)](const Error& e) {
    auto* m = self.get();
    if (!m) return;
    rt::Log::error(logPrefix + e.errorMessage + (withReport ? " " + e.GenerateErrorReport() : std::string()));
    if (callback) callback(false, {});
    m->LogEvent(GameEvents::GameError, EventBody(bodyKey, e.errorMessage));
  };
}

void BackendManager::GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                     GetLeaderboard callback) {
  // Logged ahead of the gate, so this line in the log does not prove that a request was sent; the
  // "entries" line or an error does show that an answer came.
  rt::Log::info("GetLeaderboardAroundCurrentUser");
  if (!gateOpen() || !client_) return;
  backend::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  // The callback is copied into both handlers. State it captures by value is therefore separate in
  // each copy; share it through a pointer or handle if success and failure must see the same data.
  client_->getLeaderboardAroundPlayer(request, leaderboardLoaded("GetLeaderboardAroundCurrentUser", callback),
                                      leaderboardFailed("GetLeaderboardAroundCurrentUserError",
                                                        "GetLeaderboardAroundCurrentUserSuccessFailed ", false,
                                                        callback));
}

void BackendManager::GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount,
                                              GetLeaderboard callback, int startPosition) {
  if (!gateOpen() || !client_) return;
  rt::Log::info("GetTopPlayersLeaderboard " + leaderboardName);
  backend::GetLeaderboardRequest request;
  request.statisticName = leaderboardName;
  // Counts places, not pages: with 20 entries a page, the third page starts at 40. Neither this
  // nor the count is checked or clamped here.
  request.startPosition = startPosition;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  client_->getLeaderboard(request, leaderboardLoaded("GetTopPlayersLeaderboard", callback),
                          leaderboardFailed("GetTopPlayersLeaderboardError", "GetTopPlayersLeaderboardError ", true,
                                            callback));
}

// Works like GetLeaderboardAroundCurrentUser, but through the client's friend leaderboard call.
// The result goes only to the callback; the manager's `friends` list is neither read nor changed.
void BackendManager::GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                            GetLeaderboard callback) {
  rt::Log::info("GetFriendsLeaderboardAroundCurrentUser");
  if (!gateOpen() || !client_) return;
  backend::GetFriendLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  client_->getFriendLeaderboardAroundPlayer(
      request, leaderboardLoaded("GetFriendsLeaderboardAroundCurrentUser", callback),
      leaderboardFailed("GetFriendsLeaderboardAroundCurrentUserError", "GetLeaderboardAroundCurrentUserSuccessFailed ",
                        false, callback));
}

void BackendManager::GetLeaderboardForFakeMP() {
  rt::Handle<BackendManager> self(this);
  // Goes through the ordinary leaderboard request, so its gate applies here too: offline or before
  // a login nothing happens and fakeProfiles stays as it was.
  GetLeaderboardAroundCurrentUser(Game::STATS_HIGHSCORE, 25, [self](bool success, const LeaderboardEntries& entries) {
    auto* m = self.get();
    if (!m || !success) return;  // a failed fetch keeps the previous list
    std::vector<std::unique_ptr<FakeProfile>> list;
    for (const auto& entry : entries) {
      // The player's own entry is dropped by account id, since display names need not be unique.
      // If 25 entries arrive with the player among them, 24 profiles remain.
      if (entry.accountId == PlayerProfile::accountID()) continue;
      list.push_back(std::make_unique<FakeProfile>(entry.displayName, entry.accountId));
    }
    // The new list is built in full and then moved in, which destroys the old FakeProfile objects.
    // Raw pointers taken from the earlier list are invalid from here on. An answer without other
    // players leaves an empty list, which differs from the unset state before the first load.
    m->fakeProfiles = std::move(list);
  });
}
