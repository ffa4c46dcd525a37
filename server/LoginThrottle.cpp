/*
 * Keeps one entry per key under a single mutex: failures raise a count and set a blocked-until
 * time, waits are read from that time, and a success erases the entry. Nothing here refuses a
 * login, so the caller must ask for the wait first and report the outcome afterwards.
 */
#include "server/LoginThrottle.h"

#include <algorithm>

namespace srv {

std::int64_t LoginThrottle::waitFor(const std::string& peer, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(peer);
  if (it == peers_.end()) return 0;
  return std::max<std::int64_t>(0, it->second.blockedUntilMs - nowMs);
}

void LoginThrottle::failure(const std::string& peer, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  if (peers_.size() >= settings_.maxTracked) prune(nowMs);
  Entry& e = peers_[peer];
  // Pruning runs only when the map is full, so a stale entry can still be here and must start from
  // zero.
  if (e.failures > 0 && nowMs - e.lastMs > settings_.forgetAfterMs) e = Entry{};
  ++e.failures;
  e.lastMs = nowMs;
  int over = e.failures - settings_.freeFailures;
  if (over > 0) {
    // With the defaults the sixth failure waits 1000 ms, the seventh 2000, and the twelfth 1000 <<
    // 6 = 64000, cut to 60000. Bounding the shift at 20 keeps a long run of failures from
    // overflowing it.
    std::int64_t delay = settings_.baseDelayMs << std::min(over - 1, 20);
    e.blockedUntilMs = nowMs + std::min(delay, settings_.maxDelayMs);
  }
}

void LoginThrottle::success(const std::string& peer) {
  std::lock_guard lock(mutex_);
  peers_.erase(peer);
}

void LoginThrottle::prune(std::int64_t nowMs) {
  for (auto it = peers_.begin(); it != peers_.end();) {
    if (nowMs - it->second.lastMs > settings_.forgetAfterMs) it = peers_.erase(it);
    else ++it;
  }
  // Still full (a flood of addresses): forget the oldest half rather than grow without bound.
  if (peers_.size() >= settings_.maxTracked) {
    std::int64_t cutoff = 0;
    for (auto& [_, e] : peers_) cutoff += e.lastMs / static_cast<std::int64_t>(peers_.size());
    for (auto it = peers_.begin(); it != peers_.end();) {
      if (it->second.lastMs <= cutoff) it = peers_.erase(it);
      else ++it;
    }
  }
}

}  // namespace srv
