// Where the ranks of every statistic live: the in-process index (RankBoard, the default) or
// Redis sorted sets shared by many instances (RedisRanks). Storage stays the truth: a rank
// store can always be filled again from it.
//
// Order on every board: higher value first; on equal values, who reached the value first
// (smaller change sequence) first. Positions are 0-based. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/RankIndex.h"
#include "server/Result.h"
#include "server/Storage.h"

namespace srv {

class RankStore {
 public:
  virtual ~RankStore() = default;

  // Makes the store ready for reads (loads or checks what it holds). REQUIRES: called once.
  virtual Status start() = 0;
  // Records this instance's committed changes. Never fails the request that made them: a
  // change that cannot be recorded now is caught up from storage later.
  virtual void apply(const std::vector<StatChange>& changes) = 0;
  // Places [start, start + count) that exist. `viewer`: the player asking (0: none), who must
  // see their own latest change.
  virtual Result<std::vector<RankEntry>> top(const std::string& statistic, std::int64_t start, std::int64_t count,
                                             std::int64_t viewer) = 0;
  // The window of `count` places centred on the player, shifted inward at the first and last
  // places. A player with no value stands after the last place with value 0.
  virtual Result<std::vector<RankEntry>> around(const std::string& statistic, std::int64_t rowId,
                                                std::int64_t count, std::int64_t viewer) = 0;
  // The order key of each of `rowIds` (empty when the player has no value), for ranking a
  // subset such as a friends list the same way. Each of them sees their own latest change.
  virtual Result<std::vector<std::optional<RankIndex::Key>>> keysOf(const std::string& statistic,
                                                                     const std::vector<std::int64_t>& rowIds) = 0;
  // Fills the store again from storage.
  virtual Status rebuild() = 0;
  // Takes a deleted player off the boards of `statistics` (their rows are gone from storage).
  virtual Status remove(std::int64_t rowId, const std::vector<std::string>& statistics) = 0;
  // Each board of `statistics` (the configured ones) and how many players it ranks, for the
  // metrics: never reads storage. Empty when the store cannot be asked now.
  virtual std::vector<std::pair<std::string, std::size_t>> sizes(const std::vector<std::string>& statistics) = 0;
};

// First place of a window of `count` places around `pos` on a board of `total` places.
inline std::int64_t windowStart(std::int64_t pos, std::int64_t total, std::int64_t count) {
  std::int64_t start = pos - (count - 1) / 2;
  if (start > total - count) start = total - count;
  return start < 0 ? 0 : start;
}

}  // namespace srv
