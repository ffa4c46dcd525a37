// What the service keeps, behind one interface with a SQLite and a PostgreSQL implementation.
//
// Each write below is one transaction: it either happens whole or not at all. Storage is the
// truth; the in-memory rank index is rebuilt from statChangesSince(). Implementations are
// thread-safe (they pool connections). Times are milliseconds since the Unix epoch.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/Achievements.h"
#include "server/Result.h"

namespace srv {

enum class Aggregation { Last, Max, Min, Sum };
std::optional<Aggregation> aggregationFromName(std::string_view name);
std::string_view aggregationName(Aggregation a);
// A statistic's value after `value` arrives: a first value (`exists` false) is taken as it is;
// a sum saturates at the 32-bit range statistics are kept in.
std::int64_t aggregate(Aggregation a, bool exists, std::int64_t old, std::int64_t value);

struct StatisticDef {
  std::string name;
  Aggregation aggregation = Aggregation::Last;
};

struct CurrencyDef {
  std::string code;
  std::int64_t startingBalance = 0;
};

struct AccountRow {
  std::int64_t rowId = 0;      // internal key
  std::string accountId;       // public identifier
  std::string displayName;
  std::string avatarUrl;
  std::int64_t createdMs = 0;
  std::int64_t lastLoginMs = 0;
  bool banned = false;
};

struct UserDataRow {
  std::string value;
  std::int64_t updatedMs = 0;
  bool isPublic = false;
};

struct StatisticRow {
  std::string name;
  std::int64_t value = 0;
  std::int64_t version = 0;
};

// One statistic value as the rank index needs it; seq orders changes in commit order.
struct StatChange {
  std::int64_t rowId = 0;
  std::string statistic;
  std::int64_t value = 0;
  std::int64_t seq = 0;
};

struct NewsRow {
  std::int64_t id = 0;
  std::string title;
  std::string body;
  std::int64_t createdMs = 0;
};

struct LoginRequestRow {
  std::string customIdHash;
  bool create = false;
  std::string newAccountId;  // used when the account is created
  std::string ticketHash;
  std::int64_t nowMs = 0;
  std::int64_t expiresMs = 0;
  // What the login answers besides the account, read in the same transaction.
  bool wantBalances = false, wantUserData = false, wantStatistics = false, wantTitleData = false;
  bool wantXp = false;
};

struct LoginRow {
  AccountRow account;
  bool created = false;
  std::map<std::string, std::int64_t> balances;
  std::map<std::string, UserDataRow> userData;
  std::vector<StatisticRow> statistics;
  std::map<std::string, std::string> titleData;
  std::optional<std::int64_t> xp;  // with wantXp; empty before the first verified game
};

struct SessionRow {
  std::int64_t rowId = 0;
  std::int64_t expiresMs = 0;
  bool banned = false;  // the account's
  std::string accountId;  // the account's public identifier
};

// KeyReused: the idempotency key already named a different change.
enum class CurrencyChange { Applied, Insufficient, Overflow, KeyReused };
struct CurrencyRow {
  CurrencyChange outcome = CurrencyChange::Applied;
  std::int64_t balance = 0;  // the balance after the change (unchanged when refused)
  bool repeated = false;     // Applied earlier under the same key: `balance` is that change's
};

enum class FriendChange { Done, AlreadyFriends, NotFriends };

// One place on a statistic's board as storage orders it (higher value first, then who reached
// it first), for the admin tool.
struct BoardRow {
  std::int64_t rowId = 0;
  std::int64_t value = 0;
  std::int64_t position = 0;  // 0-based
};

enum class AccountOrder { LastLogin, Name };

// A game the server handed out, and once submitted what its replay gave.
struct GameRow {
  std::string gameId;
  std::int64_t rowId = 0;  // the player it was issued to
  std::string board;       // "Easy", "Normal" or "Hard"
  std::string seed;        // decimal text (a full 64-bit number)
  std::string daily;       // "" or the UTC day of the shared deal
  bool batch = false;      // handed out for offline play
  std::int64_t issuedMs = 0;
  std::int64_t expiresMs = 0;
  std::int64_t usedMs = 0;  // 0: not submitted yet
  bool practice = false;    // submitted, but counted nowhere (a later daily attempt)
  std::int64_t score = 0;
  std::string log;     // the submitted move log (JSON text), "" until used
  std::string result;  // the replay's result (JSON text), "" until used
};

// A submitted game the server refused, kept for review.
struct GameRefusalRow {
  std::int64_t rowId = 0;  // who submitted it
  std::string gameId;      // as submitted (may name no game)
  std::string reason;      // the error code's name
  std::string detail;
  std::string body;        // the submitted game (JSON text, bounded by the request size)
  std::int64_t createdMs = 0;
};

// What a verified game writes, all in one transaction with claiming the game.
struct GameRecordRequest {
  std::string gameId;
  std::int64_t rowId = 0;
  std::int64_t nowMs = 0;
  std::string board;
  std::string daily;            // "" or the day of a daily deal
  std::string dailyStatistic;   // the daily board (with `daily`): only the player's first game writes it
  // A game with a peek: its XP and record are kept, but it writes no daily board and no best
  // game (the request's statistics leave the boards out too).
  bool offBoards = false;
  std::string log, result;      // JSON text
  std::int64_t score = 0;
  std::int64_t xp = 0;
  // Written unless the game is practice (the daily board's statistic is added by the storage).
  std::vector<std::pair<StatisticDef, std::int64_t>> statistics;
  // Unless the game is practice, `play` advances the player's counters, and each of
  // `playAchievements` (play goals) the counters reach is paid in `rewardCurrency` once.
  PlayFacts play;
  std::vector<AchievementDef> playAchievements;
  CurrencyDef rewardCurrency;
};

// Recorded: written now. Repeated: this player submitted this game with this log before (the
// stored result is answered, nothing is written). Used: submitted before with another log.
// NotYours: issued to another player. Unknown: never issued here.
enum class GameClaim { Recorded, Repeated, Used, NotYours, Unknown };
struct GameRecordRow {
  GameClaim outcome = GameClaim::Recorded;
  bool practice = false;
  std::vector<StatisticRow> statistics;
  std::int64_t xp = 0;     // the account's XP after the game
  std::string result;      // with Repeated: the stored result
  // With Recorded, not practice: each of the request's playAchievements after the game.
  std::vector<AchievementState> achievements;
};

// Bought: the price was taken and the item recorded now. Repeated: this key bought this item
// before (nothing changes). Owned: the item was bought before under another key. Insufficient:
// the balance is below the price. KeyReused: the key bought another item.
enum class Purchase { Bought, Repeated, Owned, Insufficient, KeyReused };
struct PurchaseRow {
  Purchase outcome = Purchase::Bought;
  std::int64_t balance = 0;            // after the purchase (unchanged unless Bought)
  std::vector<std::string> inventory;  // the items the player owns, in item order
};

// A transfer code's claim. Moved: the account now answers to the new device's identifier.
// Refused: no such code, or it was used or has expired. DeviceTaken: the new device has an
// account of its own (it must not be orphaned by taking another one).
enum class TransferClaim { Moved, Refused, DeviceTaken };
struct TransferClaimRow {
  TransferClaim outcome = TransferClaim::Refused;
  std::int64_t rowId = 0;  // the account moved
};

// Everything stored about one player: per table, the rows that name the player, each as its
// column names and values (empty optional: NULL).
struct PlayerTableRows {
  std::string table;
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};
struct PlayerRecords {
  std::vector<PlayerTableRows> tables;  // only tables holding rows of the player
  std::vector<std::string> statistics;  // the boards the player stood on
  std::int64_t rowCount() const {
    std::int64_t n = 0;
    for (const auto& t : tables) n += static_cast<std::int64_t>(t.rows.size());
    return n;
  }
};

// What the storage has run into since it opened, for the server's metrics.
struct StorageCounters {
  std::int64_t retries = 0;  // transactions run again after a transient failure
  std::int64_t errors = 0;   // operations that answered a storage failure
  // Statistic updates by arrival written for several requests at once, and those requests.
  std::int64_t statisticBatches = 0;
  std::int64_t statisticBatchRequests = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Configuration (admin tool).
  virtual Result<std::vector<StatisticDef>> statisticDefs() = 0;
  virtual Status putStatisticDef(const StatisticDef& def) = 0;
  virtual Result<std::vector<CurrencyDef>> currencyDefs() = 0;
  virtual Status putCurrencyDef(const CurrencyDef& def) = 0;
  virtual Status putTitleData(const std::string& key, const std::string& value) = 0;
  // All entries when `keys` is empty.
  virtual Result<std::map<std::string, std::string>> titleData(const std::vector<std::string>& keys) = 0;
  virtual Result<std::int64_t> addNews(const std::string& title, const std::string& body, std::int64_t nowMs) = 0;
  virtual Result<std::vector<NewsRow>> latestNews(int count) = 0;

  // Accounts and sessions. login() finds (or, when asked, creates with the starting balances)
  // the account, records the session and the login time, and reads what the request wants of
  // the player, all in one transaction; empty when missing and not created.
  virtual Result<std::optional<LoginRow>> login(const LoginRequestRow& req,
                                                const std::vector<CurrencyDef>& startingBalances) = 0;
  virtual Result<std::optional<SessionRow>> session(const std::string& ticketHash) = 0;
  virtual Result<std::optional<AccountRow>> accountByPublicId(const std::string& accountId) = 0;
  virtual Result<std::vector<AccountRow>> accountsByRowIds(const std::vector<std::int64_t>& rowIds) = 0;
  virtual Status setDisplayName(std::int64_t rowId, const std::string& name) = 0;
  // A banned account cannot log in. A ban also deletes the account's sessions, so that unbanning
  // needs a new login, and records a revocation (see latestRevocation).
  virtual Status setBanned(std::int64_t rowId, bool banned, std::int64_t nowMs) = 0;
  // The number of the latest revocation (0: none yet); it grows with every ban.
  virtual Result<std::int64_t> latestRevocation() = 0;

  // Account transfer. A new code replaces the account's earlier ones. Claiming one that is
  // valid at `nowMs` uses it up, moves the account to `customIdHash` and ends its sessions (a
  // revocation, as a ban records), in one transaction.
  virtual Status putTransferCode(std::int64_t rowId, const std::string& codeHash, std::int64_t nowMs,
                                 std::int64_t expiresMs) = 0;
  virtual Result<TransferClaimRow> claimTransferCode(const std::string& codeHash, const std::string& customIdHash,
                                                     std::int64_t nowMs) = 0;
  // Every row of every table that names the player (by a reference to its account).
  virtual Result<PlayerRecords> playerRecords(std::int64_t rowId) = 0;
  // Deletes the player: every row playerRecords() finds, the account last, in one transaction;
  // answers what was deleted.
  virtual Result<PlayerRecords> deletePlayer(std::int64_t rowId) = 0;

  // Currency: never below 0, never above INT32_MAX; a refused change changes nothing. With an
  // `idempotencyKey`, an applied change is recorded under it in the same transaction, and a
  // later call with that key changes nothing and answers the recorded balance.
  virtual Result<CurrencyRow> changeCurrency(std::int64_t rowId, const CurrencyDef& currency, std::int64_t delta,
                                             const std::string& idempotencyKey = {}, std::int64_t nowMs = 0) = 0;
  virtual Result<std::map<std::string, std::int64_t>> balances(std::int64_t rowId) = 0;
  // Those of `keys` under which a change of this player's is recorded (applied, not yet pruned).
  virtual Result<std::vector<std::string>> appliedCurrencyKeys(std::int64_t rowId,
                                                               const std::vector<std::string>& keys) = 0;

  // User data. Refused whole when the player would hold more than `maxKeysPerPlayer` keys
  // (InvalidParams); when its keys and values would take more than `maxBytesPerPlayer` bytes and
  // more than before (UserDataQuotaExceeded: a player over a lowered quota may still shrink);
  // and, without `mayGrow`, when they would take more bytes than before (DiskSpaceLow).
  virtual Status updateUserData(std::int64_t rowId, const std::map<std::string, std::string>& data, bool isPublic,
                                std::int64_t nowMs, int maxKeysPerPlayer,
                                std::int64_t maxBytesPerPlayer = INT64_MAX, bool mayGrow = true) = 0;
  // All keys when `keys` is empty; only public entries when `publicOnly`.
  virtual Result<std::map<std::string, UserDataRow>> userData(std::int64_t rowId, const std::vector<std::string>& keys,
                                                              bool publicOnly) = 0;

  // Statistics: applies each update with its statistic's aggregation; returns the stored rows
  // and, in `changes`, the values whose rank may have moved.
  virtual Result<std::vector<StatisticRow>> updateStatistics(
      std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
      std::vector<StatChange>& changes) = 0;
  virtual Result<std::vector<StatisticRow>> statistics(std::int64_t rowId, const std::vector<std::string>& names) = 0;
  // Values changed after `seq`, in change-number order, at most `limit`.
  virtual Result<std::vector<StatChange>> statChangesSince(std::int64_t seq, int limit) = 0;
  // The highest change number stored (0 when none).
  virtual Result<std::int64_t> lastStatChange() = 0;

  // Friends (one direction: the player's own list).
  virtual Result<FriendChange> addFriend(std::int64_t rowId, std::int64_t friendRowId, std::int64_t nowMs) = 0;
  virtual Result<FriendChange> removeFriend(std::int64_t rowId, std::int64_t friendRowId) = 0;
  virtual Result<std::vector<std::int64_t>> friendRowIds(std::int64_t rowId) = 0;

  // Analytics events, append-only. rowId 0: a title event.
  virtual Status writeEvent(std::int64_t rowId, const std::string& name, const std::string& bodyJson,
                            std::int64_t nowMs) = 0;
  virtual Result<std::int64_t> eventCount() = 0;
  // Events the player wrote after `sinceMs`.
  virtual Result<std::int64_t> playerEventsSince(std::int64_t rowId, std::int64_t sinceMs) = 0;

  // Verified games. The secret they are signed with: the stored one, or `candidate` stored now
  // when there is none (concurrent first starts agree on one).
  virtual Result<std::string> gameSecret(const std::string& candidate) = 0;
  virtual Status issueGames(const std::vector<GameRow>& games) = 0;
  // The player's games on `board` not submitted and not expired at `nowMs`, oldest first: batch
  // games when `batch`, else those of the daily deal `daily`.
  virtual Result<std::vector<GameRow>> openGames(std::int64_t rowId, const std::string& board, bool batch,
                                                 const std::string& daily, std::int64_t nowMs, int limit) = 0;
  virtual Result<std::optional<GameRow>> game(const std::string& gameId) = 0;
  // Claims the game for the player (unless it was used) and, unless it is practice, writes its
  // statistics, XP and best-game record; `changes` as updateStatistics.
  virtual Result<GameRecordRow> recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes) = 0;
  virtual Status recordGameRefusal(const GameRefusalRow& refusal) = 0;
  // Newest first.
  virtual Result<std::vector<GameRow>> gamesOf(std::int64_t rowId, int limit) = 0;
  virtual Result<std::vector<GameRefusalRow>> gameRefusals(std::int64_t rowId, int limit) = 0;
  // The player's best game on `board` (daily "": every regular game; else that day's board).
  virtual Result<std::optional<GameRow>> bestGame(std::int64_t rowId, const std::string& board,
                                                  const std::string& daily) = 0;
  // The account's XP, which only verified games raise (empty before the first).
  virtual Result<std::optional<std::int64_t>> xp(std::int64_t rowId) = 0;
  // Pays a reward once per account and `reason`: the balance rises by `amount` and the reason
  // is recorded, in one transaction; paid before, nothing changes and `repeated` is set. An
  // `idempotencyKey` is recorded as changeCurrency records it (a login can learn it was applied).
  virtual Result<CurrencyRow> payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                        std::int64_t amount, const std::string& idempotencyKey,
                                        std::int64_t nowMs) = 0;

  // The shop. buyItem checks the balance, takes `price` and records the item in one
  // transaction; a refused or repeated purchase changes nothing.
  virtual Result<PurchaseRow> buyItem(std::int64_t rowId, const CurrencyDef& currency, const std::string& itemId,
                                      std::int64_t price, const std::string& requestKey, std::int64_t nowMs) = 0;
  // The items the player owns, in item order.
  virtual Result<std::vector<std::string>> inventory(std::int64_t rowId) = 0;
  // The player's counters of play (zero before the first verified game).
  virtual Result<PlayProgress> playProgress(std::int64_t rowId) = 0;
  // The player's latest `limit` submitted games, newest first.
  virtual Result<std::vector<GameRow>> playedGames(std::int64_t rowId, int limit) = 0;
  // The reasons of every reward paid to the player.
  virtual Result<std::vector<std::string>> paidRewards(std::int64_t rowId) = 0;

  // Operations (admin tool and server upkeep).
  virtual Result<std::vector<AccountRow>> listAccounts(AccountOrder order, std::int64_t offset, int limit) = 0;
  virtual Result<std::int64_t> accountCount() = 0;
  virtual Result<std::vector<BoardRow>> boardRows(const std::string& statistic, std::int64_t offset, int limit) = 0;
  // The player's 0-based position on the statistic's board; empty when it has no value.
  virtual Result<std::optional<std::int64_t>> boardPosition(const std::string& statistic, std::int64_t rowId) = 0;
  virtual Result<std::vector<std::int64_t>> playersWithStatistic(const std::string& statistic) = 0;
  // One round trip to the database (readiness).
  virtual Status ping() = 0;
  // Deletes sessions and transfer codes expired by `nowMs` and currency-change keys recorded
  // before `keysBeforeMs`; returns the number of rows deleted.
  virtual Result<std::int64_t> pruneExpired(std::int64_t nowMs, std::int64_t keysBeforeMs) = 0;
  virtual StorageCounters counters() const { return {}; }
  // A name of this database that no other has (empty when the storage has none).
  virtual std::string identity() const { return ""; }
};

}  // namespace srv
