// The game-backend service: one entry point that takes an operation name, a JSON body and a
// session ticket and answers an HTTP status and a JSON body. The HTTP server and the client's
// embedded transport both call handle(), so both speak exactly the same protocol.
//
// Success: {"data": {...}}. Failure: {"error": {"code", "name", "message", "details"}}.
// Every operation but "login" needs a valid, unexpired ticket. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/DiskGuard.h"
#include "server/GameDeal.h"
#include "server/LoginThrottle.h"
#include "server/Metrics.h"
#include "server/RankStore.h"
#include "server/SessionCache.h"
#include "server/Storage.h"
#include "server/TokenBuckets.h"
#include "server/Validation.h"

namespace srv {

struct ReplayedGame;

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

struct ApiRequest {
  std::string op;      // e.g. "login", "currency/add"
  std::string body;    // JSON text ("" reads as {})
  std::string ticket;  // session ticket ("" when none)
  std::string peer;    // caller's address, for the login throttle
};

struct ApiReply {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0;  // > 0: the caller should wait this long before trying again
  std::string accountId;      // the caller's public account identifier, once known (for logs)
};

class Api {
 public:
  // `storage` must outlive the Api. Ranks live in `ranks`, or in an in-process index when null.
  Api(Storage& storage, ServiceSettings settings, std::unique_ptr<RankStore> ranks = nullptr);
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // Loads the configuration and builds the rank indexes. REQUIRES: called once before handle().
  Status start();
  ApiReply handle(const ApiRequest& request);
  const ServiceSettings& settings() const { return settings_; }
  bool knowsOperation(const std::string& op) const { return handlers_.count(op) > 0; }
  // The operations routed, by name (those of the table of operations).
  std::vector<std::string> routes() const {
    std::vector<std::string> names;
    for (const auto& [name, _] : handlers_) names.push_back(name);
    return names;
  }
  // Whether `op` only reads (and may be answered from caches); unknown operations read nothing.
  bool onlyReads(const std::string& op) const;
  // A storage round trip succeeds.
  Status ready();
  // A ban recorded since the last look (by any instance or the admin tool) makes this instance
  // check every session against storage again; the server runs it a few times a second.
  Status watchRevocations();
  // What limits the service now although it is ready ("" when nothing does), e.g. a low disk.
  std::string readyNote();
  // Deletes what has expired (sessions, old idempotency keys); the server runs it periodically.
  Status maintenance();
  // Storage counters and rank board sizes, for the metrics.
  Metrics::Snapshot metricsSnapshot();

  // The per-request state handlers share.
  struct Call {
    const ApiRequest& request;
    Json body;
    std::int64_t rowId = 0;  // the caller's account, once the ticket is checked
    std::int64_t nowMs = 0;
    std::string accountId;   // its public identifier
  };

 private:
  using Handler = Result<Json> (Api::*)(Call&);
  struct Config {
    std::map<std::string, StatisticDef> statistics;
    std::map<std::string, CurrencyDef> currencies;
    std::vector<AchievementDef> achievements;  // every known one (built in where not configured)
  };

  struct BoardQuery;

  std::int64_t now() const;
  Status reloadConfig();
  // The definition of `key` in one table of the configuration (nullopt: none), reloading the
  // configuration first when it is stale or does not know `key` yet.
  template <class Def>
  Result<std::optional<Def>> configured(std::map<std::string, Def> Config::*table, const std::string& key);
  Result<StatisticDef> statistic(const std::string& name);
  Result<CurrencyDef> currency(const std::string& code);
  Status authenticate(Call& call);
  // The account with this public identifier, or AccountNotFound.
  Result<AccountRow> accountOf(const std::string& accountId);

  Result<Json> login(Call& call);
  // The player info a login answers, from what the login read.
  Json playerInfo(const LoginRow& login, const Json& request);
  Result<Json> addCurrency(Call& call);
  Result<Json> subtractCurrency(Call& call);
  Result<Json> changeCurrency(Call& call, bool add);
  // currency/add: an achievement's reward named by "reason", checked and paid once.
  Result<Json> payReward(Call& call, const CurrencyDef& def, std::int64_t amount, const std::string& key);
  Result<Json> updateUserData(Call& call);
  Result<Json> getUserData(Call& call);
  Result<Json> updateDisplayName(Call& call);
  Result<Json> updateStatistics(Call& call);
  Result<Json> getStatistics(Call& call);
  Result<Json> leaderboardTop(Call& call);
  Result<Json> leaderboardAround(Call& call);
  Result<Json> leaderboardFriendsAround(Call& call);
  Result<Json> addFriend(Call& call);
  Result<Json> removeFriend(Call& call);
  Result<Json> listFriends(Call& call);
  Result<Json> titleNews(Call& call);
  Result<Json> titleData(Call& call);
  Result<Json> writeTitleEvent(Call& call);
  Result<Json> writePlayerEvent(Call& call);
  Result<Json> writeEvent(Call& call, bool player);
  Result<Json> gameStart(Call& call);
  Result<Json> gameBatch(Call& call);
  Result<Json> gameDaily(Call& call);
  Result<Json> gameReplay(Call& call);
  // The shop (ApiShop.cpp): its items with their prices and what the player owns; a purchase.
  Result<Json> shopItems(Call& call);
  Result<Json> shopBuy(Call& call);
  // game/stats: the caller's statistics over their verified games and every achievement's state.
  Result<Json> gameStats(Call& call);

  // The achievements as configured, from the configuration reloaded when stale.
  Result<std::vector<AchievementDef>> achievementDefs();
  // Every achievement's state for the player (steps: their count towards it).
  Result<std::vector<AchievementState>> achievementStates(const Call& call);
  // What a verified game adds to the counters of play.
  static PlayFacts playFacts(const GameDeal& deal, const ReplayedGame& game);
  // Moving an account (ApiAccount.cpp): a new transfer code for the caller; a login's claim of one.
  Result<Json> accountTransferCode(Call& call);
  // Error from claiming `typed` for the device `customHash` (nothing when the account moved).
  std::optional<Error> claimTransferCode(const Call& call, const std::string& typed, const std::string& customHash);
  // Everything stored about the caller, and deleting it.
  Result<Json> accountExport(Call& call);
  Result<Json> accountDelete(Call& call);

  // A new game on `board` for the caller, signed, with its row to store.
  std::pair<GameDeal, GameRow> newGame(const Call& call, const std::string& board, std::uint64_t seed,
                                       std::int64_t expiresMs, const std::string& daily, bool batch) const;
  GameDeal dealOf(const GameRow& row, const std::string& accountId) const;
  // stats/update with a game: checks and replays it, then writes what the replay gives.
  Result<Json> submitGame(Call& call, const Json& game, std::vector<std::pair<StatisticDef, std::int64_t>> posted);
  // Records and counts a refused game, then answers `e`.
  Error refuseGame(const Call& call, const Json& game, const std::string& gameId, Error e);
  // The currency achievements pay their rewards in.
  static constexpr const char* kRewardCurrency = "CN";
  // The user-data key XP is read under; only the server writes it.
  static constexpr const char* kXpKey = "playerXP";
  // Statistics only a verified game may write.
  static bool isGameStatistic(const std::string& name);
  // The statistic, window size and profile constraints every leaderboard request names.
  Result<BoardQuery> boardQuery(const Json& body);
  // Leaderboard entries for rank entries, with the asked-for profile parts.
  Result<Json> entriesJson(const std::vector<RankEntry>& entries, const Json& constraints);
  // The accounts of `rowIds` by row id (ids with no account are left out), from the cache where
  // it is trusted.
  Result<std::map<std::int64_t, AccountRow>> accountsById(const std::vector<std::int64_t>& rowIds);
  static Json profileJson(const AccountRow& account, const Json& constraints);
  static Json userDataJson(const std::map<std::string, UserDataRow>& rows);
  static Json statisticsJson(const std::vector<StatisticRow>& rows);

  // The error to answer for what would grow storage while the disk is low (none when it is not).
  std::optional<Error> refuseGrowth(std::int64_t nowMs);

  Storage& storage_;
  ServiceSettings settings_;
  LoginThrottle throttle_;
  TokenBuckets addressAccounts_, networkAccounts_;
  DiskGuard disk_;
  // Requests refused by a quota or the disk guard, for the metrics.
  std::atomic<std::int64_t> refusedAddressAccounts_{0}, refusedNetworkAccounts_{0}, refusedDataQuota_{0},
      refusedDiskLow_{0};
  std::unique_ptr<RankStore> ranks_;
  SessionCache sessions_;
  std::atomic<std::int64_t> revocationSeen_{-1};  // -1: not looked yet
  struct CachedAccount {
    AccountRow account;
    std::int64_t readMs = 0;
  };
  TrustCache<std::int64_t, CachedAccount> accounts_;
  std::mutex configMutex_;
  Config config_;
  std::int64_t configLoadedMs_ = 0;
  std::map<std::string, Handler> handlers_;
  std::unique_ptr<GameSigner> signer_;
  std::string transferKey_;  // the key transfer codes are hashed under (from the game secret)
  mutable std::mutex refusalsMutex_;
  std::map<std::string, std::int64_t> refusals_;  // refused games by error name
};

// What storage holds about a player as JSON: {"<table>": [{"<column>": value, ...}, ...]}, with
// hashes of credentials shown as such and not their value.
Json playerRecordsJson(const PlayerRecords& records);

// JSON text as the service sends and stores it (invalid UTF-8 is replaced, never an exception).
std::string dumpJson(const Json& j);
// The answer to a failed request: the error's HTTP status and {"error": {...}}.
ApiReply errorReply(const Error& e);

}  // namespace srv
