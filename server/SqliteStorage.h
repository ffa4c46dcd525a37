// The default storage: one SQLite file in WAL mode, one writer connection and a small pool of
// readers.
//
// Checkpoints (copying the write-ahead log back into the file, with its two flushes to disk) run
// on a thread of their own instead of inside a committing write, so no answer waits for one. The
// log is flushed to disk at each of them: a power loss loses at most the commits of the last
// checkpoint interval; a crash of the process loses nothing committed.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/SqlStorage.h"

namespace srv {

class SqliteStorage final : public SqlStorage {
 public:
  explicit SqliteStorage(std::string path, int maxConnections = 4, StorageTimeouts timeouts = {});
  ~SqliteStorage() override;
  const std::string& path() const { return path_; }

 private:
  void checkpointLoop();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace srv
