#include "server/SqlWriteQueue.h"

#include <algorithm>
#include <chrono>

namespace srv {

// One write operation waiting for the writer thread's next transaction.
struct SqlWriteQueue::Job {
  explicit Job(const SqlTxBody* b) : body(b) {}
  const SqlTxBody* body;
  SqlAttempt outcome;
  bool taken = false;  // in the writer's batch: it will be answered
  bool done = false;
  std::condition_variable cv;
};

SqlWriteQueue::SqlWriteQueue(const SqlConnectionPool& connections, std::string beginWrite, int waitMs)
    : connections_(connections), beginWrite_(std::move(beginWrite)), waitMs_(waitMs), writer_([this] { loop(); }) {}

SqlWriteQueue::~SqlWriteQueue() {
  {
    std::lock_guard lock(queueMutex_);
    stop_ = true;
  }
  queueCv_.notify_all();
  writer_.join();
}

SqlAttempt SqlWriteQueue::run(const SqlTxBody& body) {
  // Shared with the writer, which wakes it after letting go of the queue's lock.
  auto job = std::make_shared<Job>(&body);
  std::unique_lock lock(queueMutex_);
  queue_.push_back(job);
  if (queue_.size() == 1) queueCv_.notify_one();
  if (waitMs_ > 0 && !job->cv.wait_for(lock, std::chrono::milliseconds(waitMs_), [&] { return job->taken; })) {
    // The writer is stuck (a lock held elsewhere) or far behind: give up while the job still
    // waits, so that it never runs unanswered.
    queue_.erase(std::find(queue_.begin(), queue_.end(), job));
    SqlAttempt a;
    a.status = Error::of(ErrorCode::StorageBusy, "The database is busy; please try again");
    a.failure = SqlFailure::Busy;
    a.timedOut = true;
    return a;
  }
  job->cv.wait(lock, [&] { return job->done; });
  return std::move(job->outcome);
}

std::size_t SqlWriteQueue::pending() const {
  std::lock_guard lock(queueMutex_);
  return queue_.size() + writing_;
}

void SqlWriteQueue::loop() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueCv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing is left to write
    std::vector<std::shared_ptr<Job>> batch;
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

void SqlWriteQueue::writeBatch(const std::vector<std::shared_ptr<Job>>& batch) {
  auto failAll = [&](const SqlAttempt& a) {
    for (const auto& j : batch) j->outcome = a;
  };
  if (!conn_ || !conn_->healthy()) {
    std::string error;
    conn_ = connections_.make(error);
    if (conn_ && !conn_->healthy()) conn_.reset();
    if (!conn_) {
      SqlAttempt a;
      a.connectError = error.empty() ? "no database connection" : error;
      a.status = Error::of(ErrorCode::ServiceUnavailable, "The game server's database cannot be reached");
      return failAll(a);
    }
  }
  SqlConnection& conn = *conn_;
  SqlTx tx(conn, batch.size() == 1);
  if (SqlResult begin = tx.q(beginWrite_); !begin.ok()) return failAll({tx.fail(begin), begin.failure, {}});
  if (batch.size() == 1) {
    SqlAttempt& a = batch[0]->outcome;
    a.status = tx.end((*batch[0]->body)(tx));
    if (a.status) commits_.fetch_add(1, std::memory_order_relaxed);
    a.failure = tx.lastFailure();
    return;
  }
  // Several operations share the transaction; each runs under a savepoint so that one that fails
  // leaves the others' changes intact. None is answered before the commit.
  for (const auto& j : batch) {
    SqlTx own(conn);
    SqlAttempt& a = j->outcome;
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
      SqlAttempt failed = a;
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
  commits_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace srv
