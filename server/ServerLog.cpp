#include "server/ServerLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace srv {
namespace {
std::atomic<bool> g_enabled{true};
std::mutex g_mutex;
}  // namespace

void serverLog(std::string_view line) {
  if (!g_enabled.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(g_mutex);
  std::fprintf(stderr, "memory-backend: %.*s\n", static_cast<int>(line.size()), line.data());
}

void setServerLogEnabled(bool enabled) { g_enabled.store(enabled); }

}  // namespace srv
