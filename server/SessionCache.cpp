/*
 * Finds and stores checked sessions in shards picked by the ticket hash, each behind its own
 * mutex. An entry's age counts from its readMs, and a trustMs_ of zero or less turns both methods
 * off.
 */
#include "server/SessionCache.h"

#include <functional>

namespace srv {

SessionCache::Shard& SessionCache::shardOf(const std::string& ticketHash) {
  return shards_[std::hash<std::string>{}(ticketHash) % kShards];
}

std::optional<SessionCache::Entry> SessionCache::find(const std::string& ticketHash, std::int64_t nowMs) {
  if (trustMs_ <= 0) return std::nullopt;
  Shard& shard = shardOf(ticketHash);
  std::lock_guard lock(shard.mutex);
  auto it = shard.entries.find(ticketHash);
  if (it == shard.entries.end()) return std::nullopt;
  // With a trustMs_ of 1000, an entry read at 5000 serves until 5999. One read after nowMs is
  // dropped too.
  if (nowMs - it->second.readMs >= trustMs_ || nowMs < it->second.readMs) {
    shard.entries.erase(it);
    return std::nullopt;
  }
  return it->second;
}

void SessionCache::put(const std::string& ticketHash, const Entry& entry) {
  if (trustMs_ <= 0) return;
  Shard& shard = shardOf(ticketHash);
  std::lock_guard lock(shard.mutex);
  // Replacing a known key adds no entry, so it evicts nothing.
  if (shard.entries.size() >= capacity_ && !shard.entries.contains(ticketHash)) {
    // Full: drop what is no longer trusted, or everything when all of it still is.
    std::erase_if(shard.entries, [&](const auto& e) { return entry.readMs - e.second.readMs >= trustMs_; });
    if (shard.entries.size() >= capacity_) shard.entries.clear();
  }
  shard.entries[ticketHash] = entry;
}

}  // namespace srv
