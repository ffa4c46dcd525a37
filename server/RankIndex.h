// In-memory order-statistic index of one statistic: rank, k-th entry and insert/update all in
// O(log n). Order: higher value first; on equal values, who reached the value first (smaller
// change sequence) first. Positions are 0-based. Not thread-safe: RankBoard guards it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace srv {

struct RankEntry {
  std::int64_t rowId = 0;
  std::int64_t value = 0;
  std::int64_t position = 0;
  bool operator==(const RankEntry&) const = default;
};

class RankIndex {
 public:
  RankIndex();
  ~RankIndex();
  RankIndex(RankIndex&&) noexcept;
  RankIndex& operator=(RankIndex&&) noexcept;

  // Sets the player's value; a change older (by seq) than the one held is ignored, so replaying
  // changes already applied is harmless.
  void upsert(std::int64_t rowId, std::int64_t value, std::int64_t seq);
  std::size_t size() const;
  std::optional<RankEntry> entryOf(std::int64_t rowId) const;
  // Entries at positions [start, start + count) that exist.
  std::vector<RankEntry> range(std::int64_t start, std::int64_t count) const;
  // Order key of a player, for ranking a subset (friends) the same way; empty when absent.
  struct Key {
    std::int64_t negValue, seq, rowId;
    auto operator<=>(const Key&) const = default;
  };
  std::optional<Key> keyOf(std::int64_t rowId) const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
  std::unordered_map<std::int64_t, Key> keys_;
};

}  // namespace srv
