/*
 * Runs an operation's body on a pooled connection or through the write queue and decides whether a
 * failure is worth another try. transact() holds the retry loop; attemptPooled() makes one try and
 * reports in a SqlAttempt whether it timed out, could not connect or failed in SQL. The loop goes
 * by those fields, not by the status text.
 */
#include "server/SqlTransactor.h"

#include <chrono>
#include <thread>

#include "server/ServerLog.h"

namespace srv {
namespace {

// Counts the first try too, so at most three retries follow, after pauses of 10, 20 and 40 ms (5
// << attempt).
constexpr int kAttempts = 4;

}  // namespace

SqlTransactor::SqlTransactor(SqlDialect dialect, SqlConnectionPool::Factory factory, int maxConnections,
                             StorageTimeouts timeouts)
    : dialect_(std::move(dialect)), timeouts_(timeouts), pool_(std::move(factory), maxConnections, timeouts.poolWaitMs) {
  // The parameter has been moved from by now, so the member is read. The queue uses pool_ and is
  // declared after it, so it is destroyed first.
  if (dialect_.oneWriter) writer_.emplace(pool_, dialect_.beginWrite, timeouts_.poolWaitMs);
}

std::unique_lock<std::mutex> SqlTransactor::pauseWrites() {
  // Without a queue no write takes noWriterMutex_, so the lock only makes callers of pauseWrites()
  // wait for each other.
  return writer_ ? writer_->pause() : std::unique_lock(noWriterMutex_);
}

SqlAttempt SqlTransactor::attemptPooled(bool write, const SqlTxBody& body) {
  SqlAttempt a;
  std::string error;
  auto conn = pool_.acquire(error, write);
  if (!conn && error == SqlConnectionPool::kNoFreeConnection) {
    a.status = Error::of(ErrorCode::StorageBusy, "The database is busy; please try again");
    a.timedOut = true;
    return a;
  }
  if (!conn) {
    // The text must not be empty, because transact() recognises a failed connection by it.
    a.connectError = error.empty() ? "no database connection" : error;
    a.status = Error::of(ErrorCode::ServiceUnavailable, "The game server's database cannot be reached");
    return a;
  }
  SqlTx tx(*conn, write);
  if (!write) {
    // Each read statement stands alone (a round trip each instead of three on a server).
    a.status = body(tx);
  } else if (SqlResult begin = tx.q(dialect_.beginWrite); !begin.ok()) {
    a.status = tx.fail(begin);
  } else {
    // end() receives the body's status, which decides between commit and rollback.
    a.status = tx.end(body(tx));
  }
  a.failure = tx.lastFailure();
  pool_.release(std::move(conn), write);
  return a;
}

Status SqlTransactor::transact(bool write, const SqlTxBody& body) {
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
    // Reads use the pool even when a write queue exists.
    SqlAttempt a = write && writer_ ? writer_->run(body) : attemptPooled(write, body);
    status = std::move(a.status);
    // The wait limit has already been used up, so trying again would only multiply the delay.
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
    // A constraint failure can come from a concurrent insert of the same key; the next run of the
    // body can then find that row.
    bool transient = failure == SqlFailure::Busy || failure == SqlFailure::Constraint ||
                     failure == SqlFailure::Disconnected;
    // None means the body refused without an SQL failure; that answer is returned at once and not
    // counted as an error.
    if (failure != SqlFailure::None && (!transient || attempt + 1 == kAttempts))
      errors_.fetch_add(1, std::memory_order_relaxed);
    if (!transient) return status;
    if (failure == SqlFailure::Constraint) status = Error::of(ErrorCode::StorageBusy, "Conflicting update; please try again");
  }
  return status;
}

}  // namespace srv
