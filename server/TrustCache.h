// Values recently read from storage, trusted for a while so that hot requests need not read
// them again: an entry is trusted for `trustMs` after it was read (Value::readMs), then dropped,
// so a change made elsewhere (another instance, an admin command) shows within that time.
// Misses are not remembered (made-up keys cannot fill it). Thread-safe; sharded so that request
// threads rarely wait for each other. A value read before an erase of its shard is not put: a
// read that raced a change must not bring the old value back after the change cleared it.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace srv {

template <class Key, class Value>  // Value has `std::int64_t readMs`: when storage said so
class TrustCache {
 public:
  TrustCache(std::int64_t trustMs, std::size_t capacity) : trustMs_(trustMs), capacity_(capacity / kShards + 1) {}

  // The entry for `key` when it was read less than trustMs before `nowMs`.
  std::optional<Value> find(const Key& key, std::int64_t nowMs) {
    if (trustMs_ <= 0) return std::nullopt;
    Shard& shard = shardOf(key);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(key);
    if (it == shard.entries.end()) return std::nullopt;
    if (nowMs - it->second.readMs >= trustMs_ || nowMs < it->second.readMs) {
      shard.entries.erase(it);
      return std::nullopt;
    }
    return it->second;
  }

  void put(const Key& key, const Value& value) {
    if (trustMs_ <= 0) return;
    Shard& shard = shardOf(key);
    std::lock_guard lock(shard.mutex);
    if (value.readMs <= shard.erasedMs) return;  // may predate the change that erased it
    if (shard.entries.size() >= capacity_ && !shard.entries.contains(key)) {
      // Full: drop what is no longer trusted, or everything when all of it still is.
      std::erase_if(shard.entries, [&](const auto& e) { return value.readMs - e.second.readMs >= trustMs_; });
      if (shard.entries.size() >= capacity_) shard.entries.clear();
    }
    shard.entries[key] = value;
  }

  // Something changed many entries at `nowMs`: read every key again next time.
  void clear(std::int64_t nowMs) {
    for (auto& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      shard.entries.clear();
      shard.erasedMs = std::max(shard.erasedMs, nowMs);
    }
  }

  // This instance changed what `key` stands for at `nowMs`: read it again next time.
  void erase(const Key& key, std::int64_t nowMs) {
    Shard& shard = shardOf(key);
    std::lock_guard lock(shard.mutex);
    shard.entries.erase(key);
    shard.erasedMs = std::max(shard.erasedMs, nowMs);
  }

 private:
  static constexpr std::size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<Key, Value> entries;
    std::int64_t erasedMs = INT64_MIN;  // the latest erase
  };
  Shard& shardOf(const Key& key) { return shards_[std::hash<Key>{}(key) % kShards]; }

  std::int64_t trustMs_;
  std::size_t capacity_;
  std::array<Shard, kShards> shards_;
};

}  // namespace srv
