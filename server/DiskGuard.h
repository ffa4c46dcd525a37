// Watches the free space of the file system that holds the database, so that the service stops
// taking what would grow it (new accounts, larger user data, events, friends) while there is
// still room to finish transactions, log in, read and shrink: a full disk would stop all of them.
// A probe (statvfs, about a microsecond) runs at most once per probeEveryMs of the service clock:
// by default at every check, as a fast writer fills tens of megabytes a second. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace srv {

class DiskGuard {
 public:
  struct Settings {
    std::string path;                              // any path on the file system ("": not watched)
    std::int64_t minFreeBytes = 512LL * 1024 * 1024;
    std::int64_t probeEveryMs = 0;
  };
  explicit DiskGuard(Settings settings) : settings_(std::move(settings)) {}

  // Whether free space is below minFreeBytes (false when not watched or when it cannot be told).
  bool low(std::int64_t nowMs);
  // Free bytes at the last probe (-1: not watched or never probed).
  std::int64_t freeBytes() const { return free_.load(std::memory_order_relaxed); }
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
  std::mutex probeMutex_;
  std::atomic<std::int64_t> probedMs_{INT64_MIN / 2};  // long before any clock reading, without overflow
  std::atomic<std::int64_t> free_{-1};
  std::atomic<bool> low_{false};
};

}  // namespace srv
