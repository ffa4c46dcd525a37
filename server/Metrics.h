// The server's counters, rendered in the Prometheus text format for GET /metrics: requests by
// operation and status, a latency histogram per operation, open and refused connections, and
// what the caller adds at render time (storage retries and errors, rank boards). Thread-safe.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Storage.h"

namespace srv {

class Metrics {
 public:
  // `op` must come from a bounded set (the Api's operations, "health", "metrics", "unknown").
  void request(std::string_view op, int status, double seconds);
  void connectionOpened() { open_.fetch_add(1, std::memory_order_relaxed); }
  void connectionClosed() { open_.fetch_sub(1, std::memory_order_relaxed); }
  // A connection turned away; `reason` is "total" or "per_address".
  void refused(std::string_view reason);
  std::int64_t openConnections() const { return open_.load(std::memory_order_relaxed); }
  // A request answered 503 because no worker was free in time.
  void waitTimedOut() { waitTimeouts_.fetch_add(1, std::memory_order_relaxed); }

  struct Snapshot {
    StorageCounters storage;
    std::vector<std::pair<std::string, std::size_t>> boards;  // statistic, players ranked
    // Requests the service refused to protect itself, by reason (a bounded set of names).
    std::vector<std::pair<std::string, std::int64_t>> refusals;
    std::int64_t diskFreeBytes = -1;  // of the watched file system (-1: not watched)
    std::vector<std::pair<std::string, std::int64_t>> gameRefusals;  // refused games by error name
  };
  std::string render(const Snapshot& extra) const;

  static constexpr std::array<double, 13> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,    0.25,  0.5,    1,     2.5,  5};

 private:
  struct Latency {
    std::array<std::int64_t, kBuckets.size()> buckets{};
    std::int64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, std::map<int, std::int64_t>, std::less<>> requests_;  // op -> status -> count
  std::map<std::string, Latency, std::less<>> latency_;
  std::map<std::string, std::int64_t, std::less<>> refused_;
  std::atomic<std::int64_t> open_{0};
  std::atomic<std::int64_t> waitTimeouts_{0};
};

}  // namespace srv
