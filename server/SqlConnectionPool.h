// The connections a storage's operations check out, made on demand up to a limit. Writes may
// hold only some of them, so that reads still find one while every write waits on a lock.
// Thread-safe.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Sql.h"

namespace srv {

class SqlConnectionPool {
 public:
  // Makes a connection, or answers null and says why in `error`.
  using Factory = std::function<std::unique_ptr<SqlConnection>(std::string& error)>;
  // `waitMs`: how long acquire() waits for a free connection (0: no limit).
  SqlConnectionPool(Factory factory, int maxConnections, int waitMs);

  // What acquire()'s `error` says when no connection came free in time.
  static constexpr const char* kNoFreeConnection = "no free database connection";
  // A healthy connection, or null with the reason in `error` (kNoFreeConnection after the wait).
  std::unique_ptr<SqlConnection> acquire(std::string& error, bool write);
  // Gives back what acquire() handed out (a broken connection is dropped); `write` as acquired.
  void release(std::unique_ptr<SqlConnection> conn, bool write);
  // A connection of its own, outside the pool's count (the one writer's).
  std::unique_ptr<SqlConnection> make(std::string& error) const { return factory_(error); }

 private:
  Factory factory_;
  int maxConnections_;
  int waitMs_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  int live_ = 0;
  int writingConnections_ = 0;
};

}  // namespace srv
