// BackendLeaderboards: every request asks for the entries' display name and avatar URL and
// nothing else.
#include "backend/BackendLeaderboards.h"

#include "core/Game.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"

namespace {

// GetLeaderboardForFakeMP() builds its opponents from the display name, so that flag has to stay
// on.
backend::PlayerProfileViewConstraints entryProfile() {
  backend::PlayerProfileViewConstraints c;
  c.showDisplayName = true;
  c.showAvatarUrl = true;
  return c;
}

// The answer shared by the fetches: logs "<logName> entries N", hands the entries on.
backend::OnSuccess<backend::GetLeaderboardResult> loaded(const char* logName,
                                                         BackendLeaderboards::GetLeaderboard callback) {
  // Needs no handle, as it uses only what it captured. `logName` is kept as a bare pointer, so it
  // must outlive the request; the callers pass string literals.
  return [logName, callback = std::move(callback)](const backend::GetLeaderboardResult& r) {
    rt::Log::info(std::string(logName) + " entries " + rt::str(r.leaderboard.size()));
    if (callback) callback(true, r.leaderboard);
  };
}

}  // namespace

backend::OnError BackendLeaderboards::failed(const char* bodyKey, const char* logPrefix, bool withReport,
                                             GetLeaderboard callback) {
  // The handler needs this object for the analytics event, hence the handle. Once the object is
  // gone the failure passes silently, without the callback, whereas a success still reaches it.
  rt::Handle<BackendLeaderboards> self(this);
  // `bodyKey` and `logPrefix` are captured as pointers too and must be literals or live as long.
  return [self, bodyKey, logPrefix, withReport, callback = std::move(callback)](const backend::BackendError& e) {
    auto* l = self.get();
    if (!l) return;
    rt::Log::error(logPrefix + e.errorMessage + (withReport ? " " + e.GenerateErrorReport() : std::string()));
    if (callback) callback(false, {});
    l->analytics_.LogEvent(GameEvents::GameError, EventBody(bodyKey, e.errorMessage));
  };
}

void BackendLeaderboards::GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                                          GetLeaderboard callback) {
  rt::Log::info("GetLeaderboardAroundCurrentUser");
  auto* client = link_.client();
  // A closed gate ends the call without a callback, so a caller must not wait for one.
  if (!link_.gateOpen() || !client) return;
  backend::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  // Success and failure handlers each get their own copy of the callback, since either may be the
  // one to run.
  client->getLeaderboardAroundPlayer(request, loaded("GetLeaderboardAroundCurrentUser", callback),
                                     failed("GetLeaderboardAroundCurrentUserError",
                                            "GetLeaderboardAroundCurrentUserSuccessFailed ", false, callback));
}

void BackendLeaderboards::GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount,
                                                   GetLeaderboard callback, int startPosition) {
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  rt::Log::info("GetTopPlayersLeaderboard " + leaderboardName);
  backend::GetLeaderboardRequest request;
  request.statisticName = leaderboardName;
  // Places count from 0: with pages of 25, the second page starts at 25.
  request.startPosition = startPosition;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  client->getLeaderboard(request, loaded("GetTopPlayersLeaderboard", callback),
                         failed("GetTopPlayersLeaderboardError", "GetTopPlayersLeaderboardError ", true, callback));
}

void BackendLeaderboards::GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName,
                                                                 int maxResultsCount, GetLeaderboard callback) {
  rt::Log::info("GetFriendsLeaderboardAroundCurrentUser");
  auto* client = link_.client();
  if (!link_.gateOpen() || !client) return;
  backend::GetFriendLeaderboardAroundPlayerRequest request;
  request.statisticName = leaderboardName;
  request.maxResultsCount = maxResultsCount;
  request.profileConstraints = entryProfile();
  // The same two shared handlers as the other fetches; only the request type and the log texts
  // differ.
  client->getFriendLeaderboardAroundPlayer(
      request, loaded("GetFriendsLeaderboardAroundCurrentUser", callback),
      failed("GetFriendsLeaderboardAroundCurrentUserError", "GetLeaderboardAroundCurrentUserSuccessFailed ", false,
             callback));
}

void BackendLeaderboards::GetLeaderboardForFakeMP() {
  rt::Handle<BackendLeaderboards> self(this);
  // The 25 places include the player's own when the server returns it, which leaves at most 24
  // opponents.
  GetLeaderboardAroundCurrentUser(Game::STATS_HIGHSCORE, 25, [self](bool success, const LeaderboardEntries& entries) {
    auto* l = self.get();
    if (!l || !success) return;  // a failed fetch keeps the previous list
    // Built aside and swapped in at the end, so the current list stays usable until the new one is
    // complete.
    std::vector<std::unique_ptr<FakeProfile>> list;
    for (const auto& entry : entries) {
      // Compared by account id, since display names need not be unique.
      if (entry.accountId == PlayerProfile::accountID()) continue;
      list.push_back(std::make_unique<FakeProfile>(entry.displayName, entry.accountId));
    }
    // Destroys the previous profiles, so pointers taken from fakeProfiles() must not be kept
    // across a fetch. After a success the list exists even if it is empty, which differs from the
    // none before the first fetch.
    l->fakeProfiles_ = std::move(list);
  });
}
