// The rank indexes of every statistic, kept in step with storage.
//
// Built from storage at start-up; every write of this instance is applied right after its
// commit; before a rank read, changes committed by other instances are pulled in by change
// sequence (a watermark), at most once per `refreshMs`. Thread-safe: reads share a lock.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "server/RankIndex.h"
#include "server/Storage.h"

namespace srv {

class RankBoard {
 public:
  RankBoard(Storage& storage, int refreshMs) : storage_(storage), refreshMs_(refreshMs) {}

  // Loads every stored value. REQUIRES: called once, before reads.
  Status load();
  // Pulls in changes committed since the watermark, unless done within refreshMs.
  Status refresh();
  // Applies this instance's own committed changes at once.
  void apply(const std::vector<StatChange>& changes);
  // Runs `read` under the shared lock with the statistic's index (null when it has no values).
  void read(const std::string& statistic, const std::function<void(const RankIndex*)>& read) const;
  std::int64_t watermark() const;
  // Each statistic's board and how many players it ranks.
  std::vector<std::pair<std::string, std::size_t>> sizes() const;

 private:
  Status pull();

  Storage& storage_;
  int refreshMs_;
  mutable std::shared_mutex mutex_;
  std::map<std::string, RankIndex> boards_;
  std::int64_t watermark_ = 0;
  std::mutex pullMutex_;
  std::chrono::steady_clock::time_point lastPull_{};
};

}  // namespace srv
