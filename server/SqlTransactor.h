// Runs a storage operation's body in a transaction on a pooled connection (or, where the database
// allows one writer, through the write queue), retrying a bounded number of times when the
// database is busy or a unique key raced, then answering StorageBusy. Counts the retries and the
// failures for the metrics. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/SqlConnectionPool.h"
#include "server/SqlTx.h"
#include "server/SqlWriteQueue.h"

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

class SqlTransactor {
 public:
  SqlTransactor(SqlDialect dialect, SqlConnectionPool::Factory factory, int maxConnections, StorageTimeouts timeouts);

  // Runs `body` in a write transaction, committing when it succeeds and rolling back otherwise;
  // without `write`, its statements run each on its own (every one sees the latest commit, so a
  // read that needs one snapshot across statements must write or use one statement). `body` may
  // run more than once: it must reset what it fills.
  Status transact(bool write, const SqlTxBody& body);
  // transact() for an operation that answers a value: `body(tx, out)` fills `out`, which is
  // fresh on every attempt.
  template <class T, class Body>
  Result<T> transactValue(bool write, Body body) {
    T out{};
    Status st = transact(write, [&](SqlTx& tx) {
      out = T{};
      return body(tx, out);
    });
    if (!st) return st.error();
    return out;
  }

  const SqlDialect& dialect() const { return dialect_; }
  const StorageTimeouts& timeouts() const { return timeouts_; }
  // Holds off this process's write transactions while the lock is held (oneWriter only).
  std::unique_lock<std::mutex> pauseWrites();
  // With oneWriter: write transactions committed so far, and write operations not yet answered.
  std::int64_t writerCommits() const { return writer_ ? writer_->commits() : 0; }
  std::size_t pendingWrites() const { return writer_ ? writer_->pending() : 0; }
  // Transactions run again after a transient failure, and operations that answered a failure.
  std::int64_t retries() const { return retries_.load(std::memory_order_relaxed); }
  std::int64_t errors() const { return errors_.load(std::memory_order_relaxed); }

 private:
  SqlAttempt attemptPooled(bool write, const SqlTxBody& body);

  SqlDialect dialect_;
  StorageTimeouts timeouts_;
  SqlConnectionPool pool_;
  std::optional<SqlWriteQueue> writer_;  // with oneWriter
  std::mutex noWriterMutex_;             // what pauseWrites() holds without one
  std::atomic<std::int64_t> retries_{0};
  std::atomic<std::int64_t> errors_{0};
};

}  // namespace srv
