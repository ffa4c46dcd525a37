/*
 * Answers whether the watched file system is short of space from the last probe, taking a new one
 * when that is too old. Callers share the reading through atomics; one that finds the probe mutex
 * taken returns the previous verdict instead of waiting.
 */
#include "server/DiskGuard.h"

#include <sys/statvfs.h>

#include "server/ServerLog.h"

namespace srv {

bool DiskGuard::low(std::int64_t nowMs) {
  if (settings_.path.empty()) return false;
  if (nowMs - probedMs_.load(std::memory_order_relaxed) >= settings_.probeEveryMs) {
    std::unique_lock lock(probeMutex_, std::try_to_lock);  // one probe at a time; the rest use the last
    // The age is tested again under the lock because another thread may have finished a probe
    // since the first test.
    if (lock && nowMs - probedMs_.load(std::memory_order_relaxed) >= settings_.probeEveryMs) {
      struct statvfs fs {};
      if (::statvfs(settings_.path.c_str(), &fs) == 0) {
        // f_bavail counts the blocks open to unprivileged processes in units of f_frsize: 1000
        // blocks of 4096 bytes make 4096000 bytes free.
        const auto free = static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
        const bool low = free < settings_.minFreeBytes;
        if (low != low_.load(std::memory_order_relaxed)) {
          serverLog(low ? LogLevel::Warn : LogLevel::Info, low ? "disk space low: refusing growing writes" : "disk space recovered",
                    {{"free_bytes", std::to_string(free)}, {"threshold_bytes", std::to_string(settings_.minFreeBytes)}});
        }
        free_.store(free, std::memory_order_relaxed);
        low_.store(low, std::memory_order_relaxed);
      }
      // The time is stored even when statvfs fails, so the old verdict stands until the next probe
      // is due.
      probedMs_.store(nowMs, std::memory_order_relaxed);
    }
  }
  return low_.load(std::memory_order_relaxed);
}

}  // namespace srv
