// The in-process rank store: an order-statistic index per statistic, kept in step with storage.
//
// Built from storage at start-up; every write of this instance is applied right after its
// commit; before a rank read, changes committed by other instances are pulled in by change
// sequence (a watermark), at most once per `refreshMs`. Reads share a lock.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "server/RankIndex.h"
#include "server/RankStore.h"
#include "server/Storage.h"

namespace srv {

class RankBoard final : public RankStore {
 public:
  RankBoard(Storage& storage, int refreshMs) : storage_(storage), refreshMs_(refreshMs) {}

  // Loads every stored value.
  Status start() override;
  void apply(const std::vector<StatChange>& changes) override;
  // One copy: every reader sees every change of this instance.
  Result<std::vector<RankEntry>> top(const std::string& statistic, std::int64_t start, std::int64_t count,
                                     std::int64_t viewer) override;
  Result<std::vector<RankEntry>> around(const std::string& statistic, std::int64_t rowId, std::int64_t count,
                                        std::int64_t viewer) override;
  Result<std::vector<std::optional<RankIndex::Key>>> keysOf(const std::string& statistic,
                                                             const std::vector<std::int64_t>& rowIds) override;
  Status rebuild() override;
  // Rebuilds from storage: deletions are rare, and the index keeps no removal of its own.
  Status remove(std::int64_t rowId, const std::vector<std::string>& statistics) override;

  // Pulls in changes committed since the watermark, unless done within refreshMs.
  Status refresh();
  std::int64_t watermark() const;
  // Each statistic's board and how many players it ranks.
  std::vector<std::pair<std::string, std::size_t>> sizes(const std::vector<std::string>& statistics) override;

 private:
  Status pull();
  // Runs `read` under the shared lock with the statistic's index (null when it has no values),
  // after a refresh.
  Status read(const std::string& statistic, const std::function<void(const RankIndex*)>& read);

  Storage& storage_;
  int refreshMs_;
  mutable std::shared_mutex mutex_;
  std::map<std::string, RankIndex> boards_;
  std::int64_t watermark_ = 0;
  std::mutex pullMutex_;
  std::chrono::steady_clock::time_point lastPull_{};
};

}  // namespace srv
