// What an operator may tune of the game-backend service: limits, quotas, lifetimes and caches.
// Every field has the server's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/DiskGuard.h"
#include "server/LoginThrottle.h"
#include "server/TokenBuckets.h"

namespace srv {

struct ServiceSettings {
  std::string titleId;                               // when set, logins must name this title
  std::int64_t ticketLifetimeMs = 24LL * 3600 * 1000;
  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxKeyBytes = 64;                      // user-data, title-data and event keys
  std::size_t maxValueBytes = 16 * 1024;             // one user-data value
  std::size_t maxKeysPerRequest = 16;
  int maxUserDataKeysPerPlayer = 100;
  std::int64_t maxUserDataBytesPerPlayer = 256 * 1024;  // keys and values together
  // Accounts created from one client address, and from its network (IPv4 /24, IPv6 /64).
  TokenBuckets::Settings newAccountsPerAddress{20, 360};
  TokenBuckets::Settings newAccountsPerNetwork{100, 1800};
  // Below its free-space threshold nothing that grows storage is taken (not watched by default).
  DiskGuard::Settings disk{"", 0};
  std::size_t maxDisplayNameChars = 25;              // code points
  int maxLeaderboardResults = 100;
  int maxNewsItems = 20;
  int maxFriends = 200;
  int rankRefreshMs = 100;                           // how stale another instance's writes may be
  std::int64_t sessionTrustMs = 5'000;               // how long a checked session is not read again (0: always read)
  std::size_t sessionCacheSize = 200'000;
  std::int64_t accountTrustMs = 5'000;               // how long leaderboard entries' profiles are not read again (0: always read)
  std::size_t accountCacheSize = 200'000;
  std::int64_t idempotencyKeepMs = 7LL * 24 * 3600 * 1000;  // how long a currency change's key is remembered
  int maxEventsPerPlayerPerHour = 1000;
  LoginThrottle::Settings throttle;
  std::function<std::int64_t()> clock;               // ms since epoch; the system clock when empty
  // The key games are signed with (at least 32 bytes); when empty, the one kept in storage (made
  // on the first start). Never logged.
  std::string gameSecret;
  std::int64_t gameLifetimeMs = 24LL * 3600 * 1000;        // a game from game/start
  std::int64_t batchGameLifetimeMs = 7LL * 24 * 3600 * 1000;  // a game handed out for offline play
  std::int64_t dailyGraceMs = 3600 * 1000;                 // a daily game may be submitted this long after its day
  int maxBatchGames = 10;                                  // unplayed offline games per player and board
  std::int64_t transferCodeLifetimeMs = 24LL * 3600 * 1000;  // a code that moves an account
};

}  // namespace srv
