// Storage written once in portable SQL over a pool of SqlConnections; SqliteStorage and
// PostgresStorage supply the connections and the few words where the dialects differ.
//
// Every operation checks out one connection, runs (when it writes) in one transaction and retries
// a bounded number of times when the database is busy (or a unique key raced), then answers
// StorageBusy.
// Where the database allows one writer at a time (SQLite), this process's write operations queue
// for one writer thread instead of colliding and sleeping in the database's busy handler; the
// operations that arrive while it writes a transaction share its next one, each under a
// savepoint, and none is answered before that transaction has committed. A write body must not
// call back into the storage.
// Where statistic changes are numbered by arrival, the statistic updates of concurrent requests
// (of different players) share one statement per aggregation and one commit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Sql.h"
#include "server/Storage.h"

namespace srv {

struct SqlDialect {
  std::string name;             // "sqlite" or "postgres"
  std::string autoKey;          // type of an auto-numbered primary key
  std::string beginWrite;       // starts a transaction that will write
  std::string lockRow;          // suffix of a SELECT that locks the rows it reads ("" if writes are serial)
  std::string migrationLock;    // statement run first in the migration transaction ("" if none)
  std::string nextArrival;      // expression taking a statistic change number without a shared lock ("" if none)
  std::string arrivalSequence;  // creates what nextArrival reads (schema migration)
  std::string raiseArrival;     // moves nextArrival's numbers past every stored one
  std::string lastArrival;      // the number nextArrival took last on this connection
  bool oneWriter = false;       // write transactions take turns in-process (the file allows one writer)
  std::string userDataBytes;    // the bytes of a user_data row's key and value
  // Every single-column foreign key of the schema: rows of (table, column, referenced table).
  std::string foreignKeys;
  // The column names of table $1, in order.
  std::string tableColumns;
};

// How long an operation may wait on the database before it answers StorageBusy (0: no limit).
// The server's defaults keep every answer well inside a client's 10 s deadline.
struct StorageTimeouts {
  int statementMs = 3'000;  // one statement (PostgreSQL)
  int lockMs = 2'000;       // a statement waiting for a lock held elsewhere (SQLite: its busy handler)
  int poolWaitMs = 2'000;   // waiting for a free connection, or for the one writer to take a write
  int idleInTransactionMs = 10'000;  // a transaction left open (PostgreSQL ends its session)
  // For the admin tool: a long command may run long and wait for the server's writes.
  static StorageTimeouts patient() { return {0, 30'000, 60'000, 0}; }
};

class SqlStorage : public Storage {
 public:
  using Factory = std::function<std::unique_ptr<SqlConnection>(std::string& error)>;
  SqlStorage(SqlDialect dialect, Factory factory, int maxConnections, StorageTimeouts timeouts = {});
  ~SqlStorage() override;

  // Applies the schema migrations not yet applied. Must succeed before any other call.
  Status open();
  // Numbers statistic changes in order of arrival instead of commit order, so that writers of
  // different instances do not queue through one counter row. For rank stores that need no
  // watermark (Redis); a no-op where writes are serial anyway (SQLite).
  Status numberChangesByArrival();

  Result<std::vector<StatisticDef>> statisticDefs() override;
  Status putStatisticDef(const StatisticDef& def) override;
  Result<std::vector<CurrencyDef>> currencyDefs() override;
  Status putCurrencyDef(const CurrencyDef& def) override;
  Status putTitleData(const std::string& key, const std::string& value) override;
  Result<std::map<std::string, std::string>> titleData(const std::vector<std::string>& keys) override;
  Result<std::int64_t> addNews(const std::string& title, const std::string& body, std::int64_t nowMs) override;
  Result<std::vector<NewsRow>> latestNews(int count) override;
  Result<std::optional<LoginRow>> login(const LoginRequestRow& req, const std::vector<CurrencyDef>& starting) override;
  Result<std::optional<SessionRow>> session(const std::string& ticketHash) override;
  Result<std::optional<AccountRow>> accountByPublicId(const std::string& accountId) override;
  Result<std::vector<AccountRow>> accountsByRowIds(const std::vector<std::int64_t>& rowIds) override;
  Status setDisplayName(std::int64_t rowId, const std::string& name) override;
  Status setBanned(std::int64_t rowId, bool banned, std::int64_t nowMs) override;
  Result<std::int64_t> latestRevocation() override;
  Status putTransferCode(std::int64_t rowId, const std::string& codeHash, std::int64_t nowMs,
                         std::int64_t expiresMs) override;
  Result<TransferClaimRow> claimTransferCode(const std::string& codeHash, const std::string& customIdHash,
                                             std::int64_t nowMs) override;
  Result<PlayerRecords> playerRecords(std::int64_t rowId) override;
  Result<PlayerRecords> deletePlayer(std::int64_t rowId) override;
  Result<CurrencyRow> changeCurrency(std::int64_t rowId, const CurrencyDef& currency, std::int64_t delta,
                                     const std::string& idempotencyKey, std::int64_t nowMs) override;
  Result<std::map<std::string, std::int64_t>> balances(std::int64_t rowId) override;
  Result<std::vector<std::string>> appliedCurrencyKeys(std::int64_t rowId, const std::vector<std::string>& keys) override;
  Status updateUserData(std::int64_t rowId, const std::map<std::string, std::string>& data, bool isPublic,
                        std::int64_t nowMs, int maxKeysPerPlayer, std::int64_t maxBytesPerPlayer = INT64_MAX,
                        bool mayGrow = true) override;
  Result<std::map<std::string, UserDataRow>> userData(std::int64_t rowId, const std::vector<std::string>& keys,
                                                      bool publicOnly) override;
  Result<std::vector<StatisticRow>> updateStatistics(std::int64_t rowId,
                                                     const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                                     std::vector<StatChange>& changes) override;
  Result<std::vector<StatisticRow>> statistics(std::int64_t rowId, const std::vector<std::string>& names) override;
  Result<std::vector<StatChange>> statChangesSince(std::int64_t seq, int limit) override;
  Result<std::int64_t> lastStatChange() override;
  Result<FriendChange> addFriend(std::int64_t rowId, std::int64_t friendRowId, std::int64_t nowMs) override;
  Result<FriendChange> removeFriend(std::int64_t rowId, std::int64_t friendRowId) override;
  Result<std::vector<std::int64_t>> friendRowIds(std::int64_t rowId) override;
  Status writeEvent(std::int64_t rowId, const std::string& name, const std::string& bodyJson,
                    std::int64_t nowMs) override;
  Result<std::int64_t> eventCount() override;
  Result<std::int64_t> playerEventsSince(std::int64_t rowId, std::int64_t sinceMs) override;
  Result<std::vector<AccountRow>> listAccounts(AccountOrder order, std::int64_t offset, int limit) override;
  Result<std::int64_t> accountCount() override;
  Result<std::vector<BoardRow>> boardRows(const std::string& statistic, std::int64_t offset, int limit) override;
  Result<std::optional<std::int64_t>> boardPosition(const std::string& statistic, std::int64_t rowId) override;
  Result<std::vector<std::int64_t>> playersWithStatistic(const std::string& statistic) override;
  Status ping() override;
  Result<std::string> gameSecret(const std::string& candidate) override;
  Status issueGames(const std::vector<GameRow>& games) override;
  Result<std::vector<GameRow>> openGames(std::int64_t rowId, const std::string& board, bool batch,
                                         const std::string& daily, std::int64_t nowMs, int limit) override;
  Result<std::optional<GameRow>> game(const std::string& gameId) override;
  Result<GameRecordRow> recordGame(const GameRecordRequest& req, std::vector<StatChange>& changes) override;
  Status recordGameRefusal(const GameRefusalRow& refusal) override;
  Result<std::vector<GameRow>> gamesOf(std::int64_t rowId, int limit) override;
  Result<std::vector<GameRefusalRow>> gameRefusals(std::int64_t rowId, int limit) override;
  Result<std::optional<GameRow>> bestGame(std::int64_t rowId, const std::string& board,
                                          const std::string& daily) override;
  Result<std::optional<std::int64_t>> xp(std::int64_t rowId) override;
  Result<CurrencyRow> payReward(std::int64_t rowId, const CurrencyDef& currency, const std::string& reason,
                                std::int64_t amount, const std::string& idempotencyKey, std::int64_t nowMs) override;
  Result<PurchaseRow> buyItem(std::int64_t rowId, const CurrencyDef& currency, const std::string& itemId,
                              std::int64_t price, const std::string& requestKey, std::int64_t nowMs) override;
  Result<std::vector<std::string>> inventory(std::int64_t rowId) override;
  Result<PlayProgress> playProgress(std::int64_t rowId) override;
  Result<std::vector<std::string>> paidRewards(std::int64_t rowId) override;
  Result<std::vector<GameRow>> playedGames(std::int64_t rowId, int limit) override;
  Result<std::int64_t> pruneExpired(std::int64_t nowMs, std::int64_t keysBeforeMs) override;
  StorageCounters counters() const override;
  std::string identity() const override { return identity_; }

  // One transaction's view of its connection. A failed statement is remembered so that the
  // transaction can be rolled back and, when the failure is transient, run again.
  class Tx {
   public:
    // `ownsCommit`: the transaction is this body's alone, so the body may end it (allAndCommit).
    explicit Tx(SqlConnection& c, bool ownsCommit = false) : conn_(c), ownsCommit_(ownsCommit) {}
    SqlResult q(std::string_view sql, std::initializer_list<SqlParam> params = {});
    SqlResult q(std::string_view sql, const std::vector<SqlParam>& params);
    SqlResult script(std::string_view sql);
    // Runs the statements in one round trip where the driver can (SqlConnection::runAll).
    std::vector<SqlResult> all(std::span<const SqlStatement> statements);
    // all(), then the commit, in the same round trip where the driver can: the body's last use of
    // the database. One result per statement; a failed commit fails them all. Where the
    // transaction is shared (one writer's batch) it is all(), and the commit comes later.
    std::vector<SqlResult> allAndCommit(std::span<const SqlStatement> statements);
    bool committed() const { return committed_; }
    Error fail(const SqlResult& r);  // the error to return for a failed statement
    SqlFailure lastFailure() const { return last_; }

   private:
    SqlConnection& conn_;
    bool ownsCommit_;
    bool committed_ = false;
    SqlFailure last_ = SqlFailure::None;
  };

  const SqlDialect& dialect() const { return dialect_; }
  const StorageTimeouts& timeouts() const { return timeouts_; }
  // With oneWriter: write transactions committed so far, and write operations not yet answered
  // (waiting for a transaction or in the one being written).
  std::int64_t writerCommits() const { return writerCommits_.load(std::memory_order_relaxed); }
  std::size_t pendingWrites() const;

  // The columns of an account row, and the row read from them.
  static constexpr const char* kAccountColumns = "id, account_id, display_name, avatar_url, created_ms, last_login_ms, banned";
  static AccountRow accountFrom(const SqlRow& row);

 protected:
  // Runs `body` in a write transaction, committing when it succeeds and rolling back otherwise;
  // without `write`, its statements run each on its own (every one sees the latest commit, so a
  // read that needs one snapshot across statements must write or use one statement). `body` may
  // run more than once: it must reset what it fills.
  Status transact(bool write, const std::function<Status(Tx&)>& body);
  // Holds off this process's write transactions while the lock is held (oneWriter only).
  std::unique_lock<std::mutex> pauseWrites() { return std::unique_lock(writeMutex_); }
  // transact() for an operation that answers a value: `body(tx, out)` fills `out`, which is
  // fresh on every attempt.
  template <class T, class Body>
  Result<T> transactValue(bool write, Body body) {
    T out{};
    Status st = transact(write, [&](Tx& tx) {
      out = T{};
      return body(tx, out);
    });
    if (!st) return st.error();
    return out;
  }

 private:
  struct WriteJob;
  // One try of an operation: its status, the database failure behind it, and why no connection
  // could be had (empty when one was).
  struct Attempt {
    Status status = okStatus();
    SqlFailure failure = SqlFailure::None;
    std::string connectError;
    bool timedOut = false;  // waited past poolWaitMs for a connection or the writer: not retried
  };
  static constexpr std::size_t kMaxBatch = 64;  // operations sharing one write transaction at most
  // Commits the transaction when `status` is good (answering the commit's failure if it fails),
  // rolls it back otherwise.
  static Status endWrite(Tx& tx, SqlConnection& conn, Status status);
  Attempt attemptPooled(bool write, const std::function<Status(Tx&)>& body);
  Attempt attemptQueued(const std::function<Status(Tx&)>& body);
  struct ArrivalJob;
  static constexpr std::size_t kMaxArrivalBatch = 64;  // requests sharing one statistic upsert at most
  static constexpr int kArrivalWriters = 4;            // such batches written at once
  Result<std::vector<StatisticRow>> updateStatisticsByArrival(
      std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
      std::vector<StatChange>& changes);
  // In a transaction of its own.
  Result<std::vector<StatisticRow>> updateStatisticsAlone(
      std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
      std::vector<StatChange>& changes);
  void writeArrivalBatch(const std::vector<ArrivalJob*>& batch);
  // The upsert for each aggregation: of one row, or of a batch given as arrays.
  static std::vector<std::string> arrivalUpserts(const SqlDialect& d, bool batched);
  // Applies each update inside `tx` (a game's transaction), as updateStatistics does alone.
  Status upsertStatistics(Tx& tx, std::int64_t rowId, const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                          std::vector<StatisticRow>& rows, std::vector<StatChange>& changes);
  // Inside a recorded game's transaction: advances the counters of play and pays what they reach.
  Status advancePlay(Tx& tx, const GameRecordRequest& req, GameRecordRow& out);
  // Reads (and with `erase` deletes) the player's rows in `tx`.
  Status collectPlayer(Tx& tx, std::int64_t rowId, bool erase, PlayerRecords& out);
  void writerLoop();
  void writeBatch(const std::vector<std::shared_ptr<WriteJob>>& batch);
  // A connection from the pool; writes may hold only some of them, so that reads still find one
  // while every write waits on a lock.
  std::unique_ptr<SqlConnection> acquire(std::string& error, bool write);
  void release(std::unique_ptr<SqlConnection> conn, bool write);

  SqlDialect dialect_;
  std::string identity_;  // read (or made) by open()
  bool byArrival_ = false;
  // By arrival: the statistic upserts for each aggregation (indexed by Aggregation), and the
  // requests waiting for a batch.
  std::vector<std::string> arrivalUpserts_, arrivalBatchUpserts_;
  std::mutex arrivalMutex_;
  std::deque<ArrivalJob*> arrivalQueue_;
  int arrivalWriters_ = 0;
  // With oneWriter: write operations waiting for the writer thread, which writes every write
  // transaction on its own connection (under writeMutex_).
  mutable std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<std::shared_ptr<WriteJob>> queue_;
  std::size_t writing_ = 0;  // operations in the transaction being written
  bool stopWriter_ = false;
  std::thread writer_;
  std::mutex writeMutex_;
  std::unique_ptr<SqlConnection> writeConn_;
  std::atomic<std::int64_t> writerCommits_{0};
  Factory factory_;
  int maxConnections_;
  StorageTimeouts timeouts_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  int live_ = 0;
  int writingConnections_ = 0;
  std::atomic<std::int64_t> retries_{0};
  std::atomic<std::int64_t> errors_{0};
  std::atomic<std::int64_t> statisticBatches_{0}, statisticBatchRequests_{0};
};

}  // namespace srv
