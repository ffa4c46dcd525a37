// Statistic changes numbered by arrival instead of commit order, so that writers of different
// instances do not queue through one counter row: one upsert per aggregation, the aggregation
// done by the database. The statistic updates of concurrent requests (of different players)
// share one statement per aggregation and one commit. Thread-safe once enabled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/SqlTransactor.h"
#include "server/Storage.h"

namespace srv {

class StatisticBatcher {
 public:
  // `db` must outlive the batcher.
  explicit StatisticBatcher(SqlTransactor& db) : db_(db) {}

  // Moves the arrival numbers past every stored one and turns numbering by arrival on; a no-op
  // where the dialect has none. REQUIRES: called before the storage is shared between threads.
  Status enable();
  bool enabled() const { return enabled_; }
  // REQUIRES: enabled(). The upsert of one row under `a`: parameters (account, name, value);
  // answers (value, version, change_seq, whether this row took the number).
  const std::string& upsert(Aggregation a) const { return upserts_.at(static_cast<std::size_t>(a)); }
  // REQUIRES: enabled(). Applies the updates, batched with concurrent requests' when it can.
  Result<std::vector<StatisticRow>> update(std::int64_t rowId,
                                           const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                           std::vector<StatChange>& changes);
  // Batches written for several requests at once, and those requests.
  std::int64_t batches() const { return batches_.load(std::memory_order_relaxed); }
  std::int64_t batchRequests() const { return batchRequests_.load(std::memory_order_relaxed); }

 private:
  struct Job;
  static constexpr std::size_t kMaxBatch = 64;  // requests sharing one statistic upsert at most
  static constexpr int kWriters = 4;            // such batches written at once
  // The upsert for each aggregation: of one row, or of a batch given as arrays.
  static std::vector<std::string> upserts(const SqlDialect& d, bool batched);
  // In a transaction of its own.
  Result<std::vector<StatisticRow>> updateAlone(std::int64_t rowId,
                                                const std::vector<std::pair<StatisticDef, std::int64_t>>& updates,
                                                std::vector<StatChange>& changes);
  void writeBatch(const std::vector<Job*>& batch);

  SqlTransactor& db_;
  bool enabled_ = false;
  std::vector<std::string> upserts_, batchUpserts_;  // indexed by Aggregation
  std::mutex mutex_;
  std::deque<Job*> queue_;  // requests waiting for a batch
  int writers_ = 0;
  std::atomic<std::int64_t> batches_{0}, batchRequests_{0};
};

}  // namespace srv
