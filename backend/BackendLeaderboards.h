// BackendLeaderboards: the three leaderboard fetches (around the player, from the top, the
// player's friends around the player) and the fake opponents: real players near the player on
// the high-score board, shown as simulated opponents.
//
// Gate: unless the device is connected and a login succeeded in this run, a fetch sends
// nothing and never calls back. A failure calls back (false, {}), logs and writes a GameError
// event. Every answer arrives on the main thread. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendAnalytics.h"
#include "backend/BackendLink.h"
#include "backend/FakeProfile.h"
#include "runtime/Handle.h"

class BackendLeaderboards : public rt::Trackable {
 public:
  using LeaderboardEntries = std::vector<backend::PlayerLeaderboardEntry>;
  using GetLeaderboard = std::function<void(bool success, const LeaderboardEntries& entries)>;
  using FakeProfiles = std::optional<std::vector<std::unique_ptr<FakeProfile>>>;

  BackendLeaderboards(const BackendLink& link, BackendAnalytics& analytics) : link_(link), analytics_(analytics) {}

  void GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount, GetLeaderboard callback);
  // From place `startPosition` (0 = the first) on, for lists that load page by page.
  void GetTopPlayersLeaderboard(const std::string& leaderboardName, int maxResultsCount, GetLeaderboard callback,
                                int startPosition = 0);
  void GetFriendsLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount,
                                              GetLeaderboard callback);

  // Rebuilds fakeProfiles from the 25 "HighScore" entries around the player, skipping the
  // player; a failed fetch keeps the list.
  void GetLeaderboardForFakeMP();
  // None before the first successful fetch.
  const FakeProfiles& fakeProfiles() const { return fakeProfiles_; }

  // The device forgets the account.
  void forget() { fakeProfiles_.reset(); }

 private:
  // The failure handler shared by the fetches. While this object lives it logs `logPrefix` +
  // the message (+ " " + the error report when `withReport`), calls back (false, {}) and logs a
  // GameError event under `bodyKey`.
  backend::OnError failed(const char* bodyKey, const char* logPrefix, bool withReport, GetLeaderboard callback);

  const BackendLink& link_;
  BackendAnalytics& analytics_;
  FakeProfiles fakeProfiles_;
};
