// Where the database allows one writer at a time (SQLite): this process's write operations queue
// for one writer thread with a connection of its own, instead of colliding and sleeping in the
// database's busy handler. Only its own commits change the file under it, so its page cache
// stays warm, and the operations that arrive while it writes a transaction share its next one,
// each under a savepoint; none is answered before that transaction has committed.
// Thread-safe; a write body must not call back into the storage.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/SqlConnectionPool.h"
#include "server/SqlTx.h"

namespace srv {

// One try of an operation: its status, the database failure behind it, and why no connection
// could be had (empty when one was).
struct SqlAttempt {
  Status status = okStatus();
  SqlFailure failure = SqlFailure::None;
  std::string connectError;
  bool timedOut = false;  // waited past the wait limit for a connection or the writer: not retried
};

class SqlWriteQueue {
 public:
  // `beginWrite` starts a write transaction; `waitMs` bounds the wait for the writer to take an
  // operation (0: no limit).
  SqlWriteQueue(const SqlConnectionPool& connections, std::string beginWrite, int waitMs);
  ~SqlWriteQueue();  // writes what is queued, then stops the writer
  SqlWriteQueue(const SqlWriteQueue&) = delete;
  SqlWriteQueue& operator=(const SqlWriteQueue&) = delete;

  // Runs `body` in the writer's next transaction and answers once that has ended.
  SqlAttempt run(const SqlTxBody& body);
  // Holds off the writer's transactions while the lock is held.
  std::unique_lock<std::mutex> pause() { return std::unique_lock(writeMutex_); }
  // Write transactions committed so far, and operations not yet answered (waiting for a
  // transaction or in the one being written).
  std::int64_t commits() const { return commits_.load(std::memory_order_relaxed); }
  std::size_t pending() const;

 private:
  struct Job;
  static constexpr std::size_t kMaxBatch = 64;  // operations sharing one write transaction at most
  void loop();
  void writeBatch(const std::vector<std::shared_ptr<Job>>& batch);

  const SqlConnectionPool& connections_;
  std::string beginWrite_;
  int waitMs_;
  mutable std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::size_t writing_ = 0;  // operations in the transaction being written
  bool stop_ = false;
  std::mutex writeMutex_;
  std::unique_ptr<SqlConnection> conn_;
  std::atomic<std::int64_t> commits_{0};
  std::thread writer_;  // last: starts once the rest is built
};

}  // namespace srv
