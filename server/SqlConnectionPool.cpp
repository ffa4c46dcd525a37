/*
 * Hands out up to a set number of connections, reusing idle ones, and holds writers to a share of
 * them. Each acquire() that succeeds needs one release() with the same write flag, or the counts
 * drift.
 */
#include "server/SqlConnectionPool.h"

#include <algorithm>
#include <chrono>

namespace srv {

SqlConnectionPool::SqlConnectionPool(Factory factory, int maxConnections, int waitMs)
    : factory_(std::move(factory)), maxConnections_(maxConnections), waitMs_(waitMs) {}

std::unique_ptr<SqlConnection> SqlConnectionPool::acquire(std::string& error, bool write) {
  // Keeps a quarter, at least one, from writers: of 8 connections 6 may write, of 2 one. A pool of
  // 1 still lets its one write.
  const int maxWriting = std::max(1, maxConnections_ - std::max(1, maxConnections_ / 4));
  {
    std::unique_lock lock(mutex_);
    auto free = [&] {
      return (!idle_.empty() || live_ < maxConnections_) && (!write || writingConnections_ < maxWriting);
    };
    if (waitMs_ <= 0) cv_.wait(lock, free);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(waitMs_), free)) {
      error = kNoFreeConnection;
      return nullptr;
    }
    if (write) ++writingConnections_;
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return conn;
    }
    // Takes the slot before unlocking, so connecting happens outside the lock without passing the
    // limit; a failed attempt gives it back.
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

void SqlConnectionPool::release(std::unique_ptr<SqlConnection> conn, bool write) {
  std::lock_guard lock(mutex_);
  if (conn && conn->healthy()) idle_.push_back(std::move(conn));
  else --live_;
  if (write) --writingConnections_;
  cv_.notify_all();  // a waiting read may be able to go where a waiting write may not
}

}  // namespace srv
