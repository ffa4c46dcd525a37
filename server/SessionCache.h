// Recently checked sessions, so that an authenticated request need not read its session row.
//
// Storage stays the truth: an entry is trusted for `trustMs` after it was read, then read again,
// so a ban or a removed session takes effect within that time on every instance. Expiry needs
// no read (the entry carries it). Misses are not remembered (made-up tickets cannot fill it).
// Thread-safe; sharded so that request threads rarely wait for each other.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace srv {

class SessionCache {
 public:
  struct Entry {
    std::int64_t rowId = 0;
    std::int64_t expiresMs = 0;
    bool banned = false;
    std::int64_t readMs = 0;  // when storage said so
    std::string accountId;    // the account's public identifier (for logs)
  };

  SessionCache(std::int64_t trustMs, std::size_t capacity) : trustMs_(trustMs), capacity_(capacity / kShards + 1) {}

  // The entry for `ticketHash` when it was read less than trustMs before `nowMs`.
  std::optional<Entry> find(const std::string& ticketHash, std::int64_t nowMs);
  void put(const std::string& ticketHash, const Entry& entry);

 private:
  static constexpr std::size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
  };
  Shard& shardOf(const std::string& ticketHash);

  std::int64_t trustMs_;
  std::size_t capacity_;
  std::array<Shard, kShards> shards_;
};

}  // namespace srv
