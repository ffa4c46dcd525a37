#include "server/SqliteStorage.h"

#include <chrono>

#include "server/SqliteConnection.h"

namespace srv {
namespace {

constexpr auto kCheckpointInterval = std::chrono::milliseconds(100);
// Under steady writes a checkpoint never catches up with the writer, and the log can only start
// over from its beginning once one has. Past this many frames (4 KiB pages: 128 MiB) a checkpoint
// therefore holds writes off for its last frames and two flushes, and empties the log file: a
// pause of a few milliseconds, up to some hundred at the most sustained write rate, once every
// few seconds. Catching up first (the writer going on) stops at the hard limit (192 MiB), so the
// file stays within about 256 MiB however fast the writer appends.
constexpr std::int64_t kLogFramesLimit = 32'768;
constexpr std::int64_t kLogFramesHardLimit = 49'152;
constexpr int kCatchUpPasses = 4;
constexpr std::int64_t kFewFrames = 1'000;

}  // namespace

SqliteStorage::SqliteStorage(std::string path, int maxConnections, StorageTimeouts timeouts)
    : SqlStorage(SqlDialect{"sqlite", "INTEGER PRIMARY KEY", "BEGIN IMMEDIATE", "", "", "", "", "", "", true,
                            "LENGTH(CAST(data_key AS BLOB)) + LENGTH(CAST(value AS BLOB))",
                            "SELECT m.name, f.\"from\", f.\"table\" FROM sqlite_master m "
                            "JOIN pragma_foreign_key_list(m.name) f WHERE m.type = 'table' ORDER BY m.name",
                            "SELECT name FROM pragma_table_info($1) ORDER BY cid"},
                 [path, busyMs = timeouts.lockMs > 0 ? timeouts.lockMs : 24 * 3600 * 1000](
                     std::string& error) -> std::unique_ptr<SqlConnection> {
                   auto conn = std::make_unique<SqliteConnection>(path, busyMs);
                   if (!conn->healthy()) error = conn->error();
                   else conn->script("PRAGMA wal_autocheckpoint=0");  // the checkpointer's job
                   return conn;
                 },
                 maxConnections, timeouts),
      path_(std::move(path)),
      checkpointer_([this] { checkpointLoop(); }) {}

SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  checkpointer_.join();
}

void SqliteStorage::checkpointLoop() {
  std::unique_ptr<SqliteConnection> conn;
  std::int64_t seen = writerCommits();
  std::unique_lock lock(mutex_);
  while (!cv_.wait_for(lock, kCheckpointInterval, [&] { return stopping_; })) {
    std::int64_t commits = writerCommits();
    if (commits == seen) continue;
    lock.unlock();
    if (!conn || !conn->healthy()) conn = std::make_unique<SqliteConnection>(path_);
    // PASSIVE: copies what no reader still needs, alongside the writer and the readers. Answers
    // (busy, frames in the log, frames copied).
    auto passive = [&] {
      auto r = conn->run("PRAGMA wal_checkpoint(PASSIVE)", {});
      return r.ok() && !r.rows.empty() ? r.rows[0].i64(1) : std::int64_t{-1};
    };
    std::int64_t frames = passive();
    if (frames >= 0) seen = commits;
    if (frames >= kLogFramesLimit) {
      // Catch up first while the writer goes on, so that the pause covers only the frames written
      // during the last of these passes.
      for (int pass = 0; pass < kCatchUpPasses; ++pass) {
        std::int64_t before = frames;
        frames = passive();
        if (frames < 0 || frames - before < kFewFrames || frames >= kLogFramesHardLimit) break;
      }
      // With writes held off, TRUNCATE copies the rest, waits (briefly: reads are single
      // statements) for readers still on the log, and empties the file: the log starts over at
      // its beginning and its size on disk is bounded, where a passive checkpoint let a busy
      // reader keep the writer appending past the limit.
      auto paused = pauseWrites();
      conn->run("PRAGMA wal_checkpoint(TRUNCATE)", {});
    }
    lock.lock();
  }
}

}  // namespace srv
