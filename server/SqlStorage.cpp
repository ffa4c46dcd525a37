#include "server/SqlStorage.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "server/ServerLog.h"
#include "server/SqlSchema.h"
#include "server/Tickets.h"

namespace srv {
namespace {

constexpr int kAttempts = 4;
constexpr const char* kNoFreeConnection = "no free database connection";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

std::optional<Aggregation> aggregationFromName(std::string_view name) {
  if (name == "last") return Aggregation::Last;
  if (name == "max") return Aggregation::Max;
  if (name == "min") return Aggregation::Min;
  if (name == "sum") return Aggregation::Sum;
  return std::nullopt;
}

std::string_view aggregationName(Aggregation a) {
  switch (a) {
    case Aggregation::Last: return "last";
    case Aggregation::Max: return "max";
    case Aggregation::Min: return "min";
    case Aggregation::Sum: return "sum";
  }
  return "last";
}

SqlResult SqlStorage::Tx::q(std::string_view sql, std::initializer_list<SqlParam> params) {
  SqlResult r = conn_.run(sql, std::span<const SqlParam>(params.begin(), params.size()));
  if (!r.ok()) last_ = r.failure;
  return r;
}

SqlResult SqlStorage::Tx::q(std::string_view sql, const std::vector<SqlParam>& params) {
  SqlResult r = conn_.run(sql, std::span<const SqlParam>(params.data(), params.size()));
  if (!r.ok()) last_ = r.failure;
  return r;
}

std::vector<SqlResult> SqlStorage::Tx::all(std::span<const SqlStatement> statements) {
  auto results = conn_.runAll(statements);
  for (const auto& r : results)
    if (!r.ok()) {
      last_ = r.failure;
      break;
    }
  return results;
}

std::vector<SqlResult> SqlStorage::Tx::allAndCommit(std::span<const SqlStatement> statements) {
  if (!ownsCommit_) return all(statements);
  auto results = conn_.runAllAndCommit(statements);
  SqlResult commit = std::move(results.back());
  results.pop_back();
  auto failed = std::find_if(results.begin(), results.end(), [](const SqlResult& r) { return !r.ok(); });
  if (failed != results.end()) {
    last_ = failed->failure;
  } else if (commit.ok()) {
    committed_ = true;
  } else {
    last_ = commit.failure;
    for (auto& r : results) r = commit;  // undone
  }
  return results;
}

SqlResult SqlStorage::Tx::script(std::string_view sql) {
  SqlResult r = conn_.script(sql);
  if (!r.ok()) last_ = r.failure;
  return r;
}

Error SqlStorage::Tx::fail(const SqlResult& r) {
  switch (r.failure) {
    case SqlFailure::Busy: return Error::of(ErrorCode::StorageBusy, "The database is busy; please try again");
    case SqlFailure::Disconnected:
      serverLog(LogLevel::Warn, "storage connection lost", {{"error", r.message}});
      return Error::of(ErrorCode::ServiceUnavailable, "The game server's database cannot be reached");
    case SqlFailure::Full:
      serverLog(LogLevel::Error, "storage full", {{"error", r.message}});
      return Error::of(ErrorCode::ServiceUnavailable, "The game server's storage is full; try again later");
    default:
      serverLog(LogLevel::Error, "storage error", {{"error", r.message}});
      return Error::of(ErrorCode::InternalError, "Storage error");
  }
}

SqlStorage::SqlStorage(SqlDialect dialect, Factory factory, int maxConnections, StorageTimeouts timeouts)
    : dialect_(std::move(dialect)), factory_(std::move(factory)), maxConnections_(maxConnections),
      timeouts_(timeouts) {
  if (dialect_.oneWriter) writer_ = std::thread([this] { writerLoop(); });
}

SqlStorage::~SqlStorage() {
  if (writer_.joinable()) {
    {
      std::lock_guard lock(queueMutex_);
      stopWriter_ = true;
    }
    queueCv_.notify_all();
    writer_.join();
  }
}

std::unique_ptr<SqlConnection> SqlStorage::acquire(std::string& error, bool write) {
  const int maxWriting = std::max(1, maxConnections_ - std::max(1, maxConnections_ / 4));
  {
    std::unique_lock lock(mutex_);
    auto free = [&] {
      return (!idle_.empty() || live_ < maxConnections_) && (!write || writingConnections_ < maxWriting);
    };
    if (timeouts_.poolWaitMs <= 0) cv_.wait(lock, free);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeouts_.poolWaitMs), free)) {
      error = kNoFreeConnection;
      return nullptr;
    }
    if (write) ++writingConnections_;
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return conn;
    }
    ++live_;
  }
  auto conn = factory_(error);
  if (!conn || !conn->healthy()) {
    std::lock_guard lock(mutex_);
    --live_;
    if (write) --writingConnections_;
    cv_.notify_all();
    return nullptr;
  }
  return conn;
}

void SqlStorage::release(std::unique_ptr<SqlConnection> conn, bool write) {
  std::lock_guard lock(mutex_);
  if (conn && conn->healthy()) idle_.push_back(std::move(conn));
  else --live_;
  if (write) --writingConnections_;
  cv_.notify_all();  // a waiting read may be able to go where a waiting write may not
}

// One write operation waiting for the writer thread's next transaction.
struct SqlStorage::WriteJob {
  explicit WriteJob(const std::function<Status(Tx&)>* b) : body(b) {}
  const std::function<Status(Tx&)>* body;
  Attempt outcome;
  bool taken = false;  // in the writer's batch: it will be answered
  bool done = false;
  std::condition_variable cv;
};

Status SqlStorage::endWrite(Tx& tx, SqlConnection& conn, Status status) {
  if (status && !tx.committed()) {
    if (SqlResult commit = tx.q("COMMIT"); !commit.ok()) status = tx.fail(commit);
  }
  if (!status) conn.run("ROLLBACK", {});
  return status;
}

SqlStorage::Attempt SqlStorage::attemptPooled(bool write, const std::function<Status(Tx&)>& body) {
  Attempt a;
  std::string error;
  auto conn = acquire(error, write);
  if (!conn && error == kNoFreeConnection) {
    a.status = Error::of(ErrorCode::StorageBusy, "The database is busy; please try again");
    a.timedOut = true;
    return a;
  }
  if (!conn) {
    a.connectError = error.empty() ? "no database connection" : error;
    a.status = Error::of(ErrorCode::ServiceUnavailable, "The game server's database cannot be reached");
    return a;
  }
  Tx tx(*conn, write);
  if (!write) {
    // Each read statement stands alone (a round trip each instead of three on a server).
    a.status = body(tx);
  } else if (SqlResult begin = tx.q(dialect_.beginWrite); !begin.ok()) {
    a.status = tx.fail(begin);
  } else {
    a.status = endWrite(tx, *conn, body(tx));
  }
  a.failure = tx.lastFailure();
  release(std::move(conn), write);
  return a;
}

SqlStorage::Attempt SqlStorage::attemptQueued(const std::function<Status(Tx&)>& body) {
  // Shared with the writer, which wakes it after letting go of the queue's lock.
  auto job = std::make_shared<WriteJob>(&body);
  std::unique_lock lock(queueMutex_);
  queue_.push_back(job);
  if (queue_.size() == 1) queueCv_.notify_one();
  if (timeouts_.poolWaitMs > 0 &&
      !job->cv.wait_for(lock, std::chrono::milliseconds(timeouts_.poolWaitMs), [&] { return job->taken; })) {
    // The writer is stuck (a lock held elsewhere) or far behind: give up while the job still
    // waits, so that it never runs unanswered.
    queue_.erase(std::find(queue_.begin(), queue_.end(), job));
    Attempt a;
    a.status = Error::of(ErrorCode::StorageBusy, "The database is busy; please try again");
    a.failure = SqlFailure::Busy;
    a.timedOut = true;
    return a;
  }
  job->cv.wait(lock, [&] { return job->done; });
  return std::move(job->outcome);
}

std::size_t SqlStorage::pendingWrites() const {
  std::lock_guard lock(queueMutex_);
  return queue_.size() + writing_;
}

void SqlStorage::writerLoop() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueCv_.wait(lock, [&] { return stopWriter_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing is left to write
    std::vector<std::shared_ptr<WriteJob>> batch;
    while (!queue_.empty() && batch.size() < kMaxBatch) {
      batch.push_back(queue_.front());
      batch.back()->taken = true;
      queue_.pop_front();
    }
    writing_ = batch.size();
    lock.unlock();
    {
      std::lock_guard writer(writeMutex_);
      writeBatch(batch);
    }
    lock.lock();
    writing_ = 0;
    for (const auto& j : batch) j->done = true;
    lock.unlock();
    for (const auto& j : batch) j->cv.notify_one();  // woken, each finds the lock free
    lock.lock();
  }
}

void SqlStorage::writeBatch(const std::vector<std::shared_ptr<WriteJob>>& batch) {
  auto failAll = [&](const Attempt& a) {
    for (const auto& j : batch) j->outcome = a;
  };
  if (!writeConn_ || !writeConn_->healthy()) {
    std::string error;
    writeConn_ = factory_(error);
    if (writeConn_ && !writeConn_->healthy()) writeConn_.reset();
    if (!writeConn_) {
      Attempt a;
      a.connectError = error.empty() ? "no database connection" : error;
      a.status = Error::of(ErrorCode::ServiceUnavailable, "The game server's database cannot be reached");
      return failAll(a);
    }
  }
  SqlConnection& conn = *writeConn_;
  Tx tx(conn, batch.size() == 1);
  if (SqlResult begin = tx.q(dialect_.beginWrite); !begin.ok()) return failAll({tx.fail(begin), begin.failure, {}});
  if (batch.size() == 1) {
    Attempt& a = batch[0]->outcome;
    a.status = endWrite(tx, conn, (*batch[0]->body)(tx));
    if (a.status) writerCommits_.fetch_add(1, std::memory_order_relaxed);
    a.failure = tx.lastFailure();
    return;
  }
  // Several operations share the transaction; each runs under a savepoint so that one that fails
  // leaves the others' changes intact. None is answered before the commit.
  for (const auto& j : batch) {
    Tx own(conn);
    Attempt& a = j->outcome;
    if (SqlResult sp = own.q("SAVEPOINT one_write"); !sp.ok()) {
      conn.run("ROLLBACK", {});
      return failAll({own.fail(sp), sp.failure, {}});
    }
    a.status = (*j->body)(own);
    a.failure = own.lastFailure();
    if (a.status) {
      own.q("RELEASE one_write");
    } else if (a.failure != SqlFailure::None && a.failure != SqlFailure::Constraint) {
      // The database may have ended the whole transaction (full disk, I/O error, lost lock): the
      // others run again on their own retry.
      conn.run("ROLLBACK", {});
      Attempt failed = a;
      for (const auto& other : batch)
        if (other != j)
          other->outcome = {Error::of(ErrorCode::StorageBusy, "The database is busy; please try again"),
                            SqlFailure::Busy, {}};
      j->outcome = failed;
      return;
    } else {
      SqlResult back = own.q("ROLLBACK TO one_write");
      if (back.ok()) back = own.q("RELEASE one_write");
      if (!back.ok()) {
        conn.run("ROLLBACK", {});
        return failAll({own.fail(back), back.failure, {}});
      }
    }
  }
  if (SqlResult commit = tx.q("COMMIT"); !commit.ok()) {
    conn.run("ROLLBACK", {});
    Status failed = tx.fail(commit);
    for (const auto& j : batch)
      if (j->outcome.status) j->outcome = {failed, commit.failure, {}};
    return;
  }
  writerCommits_.fetch_add(1, std::memory_order_relaxed);
}

Status SqlStorage::transact(bool write, const std::function<Status(Tx&)>& body) {
  Status status = okStatus();
  const auto started = std::chrono::steady_clock::now();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Past the lock time-out the database is stalled, not briefly busy: another try would only
    // carry the answer past the client's deadline.
    if (attempt > 0 && timeouts_.lockMs > 0 &&
        std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(timeouts_.lockMs))
      break;
    if (attempt > 0) {
      retries_.fetch_add(1, std::memory_order_relaxed);
      std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
    }
    // With one writer, write operations queue for a thread with one connection of their own:
    // only its own commits change the file under it, so its page cache stays warm (a pooled
    // connection drops its cache whenever another has written), and the operations that arrive
    // while one transaction is written share the next one (one commit for several).
    Attempt a = write && dialect_.oneWriter ? attemptQueued(body) : attemptPooled(write, body);
    status = std::move(a.status);
    if (a.timedOut) {
      errors_.fetch_add(1, std::memory_order_relaxed);
      return status;
    }
    if (!a.connectError.empty()) {
      if (attempt + 1 == kAttempts) {  // one line for the whole operation, not one per attempt
        errors_.fetch_add(1, std::memory_order_relaxed);
        serverLog(LogLevel::Warn, "storage unavailable", {{"error", a.connectError}});
      }
      continue;
    }
    if (status) return status;
    SqlFailure failure = a.failure;
    bool transient = failure == SqlFailure::Busy || failure == SqlFailure::Constraint ||
                     failure == SqlFailure::Disconnected;
    if (failure != SqlFailure::None && (!transient || attempt + 1 == kAttempts))
      errors_.fetch_add(1, std::memory_order_relaxed);
    if (!transient) return status;
    if (failure == SqlFailure::Constraint) status = Error::of(ErrorCode::StorageBusy, "Conflicting update; please try again");
  }
  return status;
}

Status SqlStorage::open() {
  return transact(true, [&](Tx& tx) -> Status {
    if (!dialect_.migrationLock.empty()) {
      // Migrations may take long on a large database, and wait for another instance's.
      if (auto r = tx.script("SET LOCAL statement_timeout = 0; SET LOCAL lock_timeout = 0"); !r.ok()) return tx.fail(r);
      if (auto r = tx.q(dialect_.migrationLock); !r.ok()) return tx.fail(r);
    }
    if (auto r = tx.q("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"); !r.ok()) return tx.fail(r);
    auto cur = tx.q("SELECT MAX(version) FROM schema_version");
    if (!cur.ok()) return tx.fail(cur);
    std::int64_t version = cur.rows.empty() ? 0 : cur.rows[0].i64(0);
    for (const auto& m : schemaMigrations()) {
      if (m.version <= version) continue;
      std::string sql = replaceAll(replaceAll(m.sql, "{KEY}", dialect_.autoKey), "{ARRIVAL_SEQUENCE}",
                                   dialect_.arrivalSequence);
      if (auto r = tx.script(sql); !r.ok()) return tx.fail(r);
      if (auto r = tx.q("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{m.version}}); !r.ok())
        return tx.fail(r);
    }
    // Numbers taken by arrival in an earlier run must stay below the counter's next ones.
    auto r = tx.q("UPDATE stat_clock SET seq = (SELECT MAX(change_seq) FROM statistics) "
                  "WHERE id = 1 AND seq < (SELECT COALESCE(MAX(change_seq), 0) FROM statistics)");
    if (!r.ok()) return tx.fail(r);
    auto id = tx.q("SELECT id FROM storage_identity");
    if (!id.ok()) return tx.fail(id);
    if (!id.rows.empty()) {
      identity_ = id.rows[0].str(0);
      return okStatus();
    }
    identity_ = newAccountId() + newAccountId();
    auto made = tx.q("INSERT INTO storage_identity (id) VALUES ($1)", {identity_});
    return made.ok() ? okStatus() : Status(tx.fail(made));
  });
}

Status SqlStorage::numberChangesByArrival() {
  if (dialect_.nextArrival.empty()) return okStatus();
  Status st = transact(true, [&](Tx& tx) -> Status {
    auto r = tx.q(dialect_.raiseArrival);
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
  if (st) {
    arrivalUpserts_ = arrivalUpserts(dialect_, false);
    arrivalBatchUpserts_ = arrivalUpserts(dialect_, true);
    byArrival_ = true;
  }
  return st;
}

Status SqlStorage::ping() {
  return transact(false, [&](Tx& tx) -> Status {
    auto r = tx.q("SELECT 1");
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

StorageCounters SqlStorage::counters() const {
  return StorageCounters{retries_.load(std::memory_order_relaxed), errors_.load(std::memory_order_relaxed),
                         statisticBatches_.load(std::memory_order_relaxed),
                         statisticBatchRequests_.load(std::memory_order_relaxed)};
}

Result<std::vector<StatisticDef>> SqlStorage::statisticDefs() {
  return transactValue<std::vector<StatisticDef>>(false, [&](Tx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT name, aggregation FROM statistic_defs ORDER BY name");
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back({row.str(0), aggregationFromName(row.str(1)).value_or(Aggregation::Last)});
    return okStatus();
  });
}

Status SqlStorage::putStatisticDef(const StatisticDef& def) {
  return transact(true, [&](Tx& tx) -> Status {
    auto r = tx.q("INSERT INTO statistic_defs (name, aggregation) VALUES ($1, $2) "
                  "ON CONFLICT (name) DO UPDATE SET aggregation = excluded.aggregation",
                  {def.name, std::string(aggregationName(def.aggregation))});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Result<std::vector<CurrencyDef>> SqlStorage::currencyDefs() {
  return transactValue<std::vector<CurrencyDef>>(false, [&](Tx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT code, starting_balance FROM currency_defs ORDER BY code");
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back({row.str(0), row.i64(1)});
    return okStatus();
  });
}

Status SqlStorage::putCurrencyDef(const CurrencyDef& def) {
  return transact(true, [&](Tx& tx) -> Status {
    auto r = tx.q("INSERT INTO currency_defs (code, starting_balance) VALUES ($1, $2) "
                  "ON CONFLICT (code) DO UPDATE SET starting_balance = excluded.starting_balance",
                  {def.code, def.startingBalance});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Status SqlStorage::putTitleData(const std::string& key, const std::string& value) {
  return transact(true, [&](Tx& tx) -> Status {
    auto r = tx.q("INSERT INTO title_data (data_key, value) VALUES ($1, $2) "
                  "ON CONFLICT (data_key) DO UPDATE SET value = excluded.value",
                  {key, value});
    return r.ok() ? okStatus() : Status(tx.fail(r));
  });
}

Result<std::map<std::string, std::string>> SqlStorage::titleData(const std::vector<std::string>& keys) {
  return transactValue<std::map<std::string, std::string>>(false, [&](Tx& tx, auto& out) -> Status {
    if (keys.empty()) {
      auto r = tx.q("SELECT data_key, value FROM title_data");
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out[row.str(0)] = row.str(1);
      return okStatus();
    }
    for (const auto& key : keys) {
      auto r = tx.q("SELECT data_key, value FROM title_data WHERE data_key = $1", {key});
      if (!r.ok()) return tx.fail(r);
      for (auto& row : r.rows) out[row.str(0)] = row.str(1);
    }
    return okStatus();
  });
}

Result<std::int64_t> SqlStorage::addNews(const std::string& title, const std::string& body, std::int64_t nowMs) {
  return transactValue<std::int64_t>(true, [&](Tx& tx, auto& id) -> Status {
    auto r = tx.q("INSERT INTO news (title, body, created_ms) VALUES ($1, $2, $3) RETURNING id", {title, body, nowMs});
    if (!r.ok()) return tx.fail(r);
    id = r.rows.at(0).i64(0);
    return okStatus();
  });
}

Result<std::vector<NewsRow>> SqlStorage::latestNews(int count) {
  return transactValue<std::vector<NewsRow>>(false, [&](Tx& tx, auto& out) -> Status {
    auto r = tx.q("SELECT id, title, body, created_ms FROM news ORDER BY id DESC LIMIT $1", {std::int64_t{count}});
    if (!r.ok()) return tx.fail(r);
    for (auto& row : r.rows) out.push_back({row.i64(0), row.str(1), row.str(2), row.i64(3)});
    return okStatus();
  });
}

}  // namespace srv
