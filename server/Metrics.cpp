/*
 * Counts answered requests, their durations and refused connections, and writes them out in the
 * Prometheus text format. Requests and refusals update maps under one mutex, a series being
 * created when first seen; rendering takes the same mutex and only reads. Figures kept elsewhere
 * (storage, disk, game refusals, board sizes) come in with the caller's snapshot. Each metric
 * family is written as its HELP and TYPE lines followed by its samples.
 */
#include "server/Metrics.h"

#include <sstream>

namespace srv {

void Metrics::request(std::string_view op, int status, double seconds) {
  // Held over both maps, so a render can't see a request counted by status but absent from the
  // latency figures.
  std::lock_guard lock(mutex_);
  // Looked up without building a key string: this runs for every request.
  auto counts = requests_.find(op);
  if (counts == requests_.end()) counts = requests_.emplace(std::string(op), std::map<int, std::int64_t>{}).first;
  ++counts->second[status];
  auto it = latency_.find(op);
  if (it == latency_.end()) it = latency_.emplace(std::string(op), Latency{}).first;
  Latency& l = it->second;
  // Buckets are cumulative, as the format wants, so there is no break at the first match: with
  // bounds 0.1, 0.5 and 1, a request of 0.3 s raises the last two. One slower than the last bound
  // raises only count, which render() writes as the +Inf bucket.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++l.buckets[i];
  ++l.count;
  l.sum += seconds;
}

void Metrics::refused(std::string_view reason) {
  std::lock_guard lock(mutex_);
  auto it = refused_.find(reason);
  // Any reason is counted, but render() writes only those it lists, so a new reason must be added
  // there too.
  if (it == refused_.end()) it = refused_.emplace(std::string(reason), 0).first;
  ++it->second;
}

std::string Metrics::render(const Snapshot& extra) const {
  std::ostringstream out;
  // These are significant digits: at the default of six, a duration sum of 1234.5678 would print
  // as 1234.57, hiding small increases between scrapes.
  out.precision(9);
  std::lock_guard lock(mutex_);
  out << "# HELP memory_backend_requests_total Requests answered, by operation and HTTP status.\n"
         "# TYPE memory_backend_requests_total counter\n";
  for (const auto& [op, byStatus] : requests_)
    for (const auto& [status, n] : byStatus)
      out << "memory_backend_requests_total{op=\"" << op << "\",status=\"" << status << "\"} " << n << "\n";
  out << "# HELP memory_backend_request_duration_seconds Time from a complete request to its answer.\n"
         "# TYPE memory_backend_request_duration_seconds histogram\n";
  for (const auto& [op, l] : latency_) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
      out << "memory_backend_request_duration_seconds_bucket{op=\"" << op << "\",le=\"" << kBuckets[i] << "\"} "
          << l.buckets[i] << "\n";
    out << "memory_backend_request_duration_seconds_bucket{op=\"" << op << "\",le=\"+Inf\"} " << l.count << "\n"
        << "memory_backend_request_duration_seconds_sum{op=\"" << op << "\"} " << l.sum << "\n"
        << "memory_backend_request_duration_seconds_count{op=\"" << op << "\"} " << l.count << "\n";
  }
  out << "# HELP memory_backend_open_connections Client connections open now.\n"
         "# TYPE memory_backend_open_connections gauge\n"
         "memory_backend_open_connections "
      << openConnections() << "\n";
  out << "# HELP memory_backend_refused_connections_total Connections turned away at a cap.\n"
         "# TYPE memory_backend_refused_connections_total counter\n";
  // A fixed list, so both series exist from the first scrape, at 0 until something is refused;
  // otherwise the first refusal would appear as a new series rather than as a rise.
  for (const char* reason : {"total", "per_address"}) {
    auto it = refused_.find(std::string_view(reason));
    out << "memory_backend_refused_connections_total{reason=\"" << reason << "\"} "
        << (it == refused_.end() ? 0 : it->second) << "\n";
  }
  out << "# HELP memory_backend_worker_wait_timeouts_total Requests answered 503 because no worker was free in time.\n"
         "# TYPE memory_backend_worker_wait_timeouts_total counter\n"
         "memory_backend_worker_wait_timeouts_total "
      << waitTimeouts_.load(std::memory_order_relaxed) << "\n";
  out << "# HELP memory_backend_refused_requests_total Requests refused by a quota or to keep the disk from filling.\n"
         "# TYPE memory_backend_refused_requests_total counter\n";
  for (const auto& [reason, n] : extra.refusals)
    out << "memory_backend_refused_requests_total{reason=\"" << reason << "\"} " << n << "\n";
  // A negative size drops the whole family, headers included, while 0 is still reported as a full
  // disk.
  if (extra.diskFreeBytes >= 0) {
    out << "# HELP memory_backend_disk_free_bytes Free space on the database's file system.\n"
           "# TYPE memory_backend_disk_free_bytes gauge\n"
           "memory_backend_disk_free_bytes "
        << extra.diskFreeBytes << "\n";
  }
  out << "# HELP memory_backend_storage_retries_total Storage transactions run again after a transient failure.\n"
         "# TYPE memory_backend_storage_retries_total counter\n"
         "memory_backend_storage_retries_total "
      << extra.storage.retries << "\n"
      << "# HELP memory_backend_storage_errors_total Storage operations that failed.\n"
         "# TYPE memory_backend_storage_errors_total counter\n"
         "memory_backend_storage_errors_total "
      << extra.storage.errors << "\n"
      << "# HELP memory_backend_storage_statistic_batches_total Statistic upserts written for several requests at once.\n"
         "# TYPE memory_backend_storage_statistic_batches_total counter\n"
         "memory_backend_storage_statistic_batches_total "
      << extra.storage.statisticBatches << "\n"
      << "# HELP memory_backend_storage_statistic_batch_requests_total Requests whose statistics were written in such a batch.\n"
         "# TYPE memory_backend_storage_statistic_batch_requests_total counter\n"
         "memory_backend_storage_statistic_batch_requests_total "
      << extra.storage.statisticBatchRequests << "\n";
  out << "# HELP memory_backend_game_refusals_total Submitted games refused, by the error answered.\n"
         "# TYPE memory_backend_game_refusals_total counter\n";
  // Written from this list rather than from the snapshot: a reason the snapshot lacks shows as 0,
  // and one missing from the list isn't written at all.
  for (const char* reason : {"GameInvalid", "GameNotYours", "GameUsed", "GameExpired", "GameIllegal", "GameMismatch"}) {
    std::int64_t n = 0;
    for (const auto& [name, count] : extra.gameRefusals)
      if (name == reason) n = count;
    out << "memory_backend_game_refusals_total{reason=\"" << reason << "\"} " << n << "\n";
  }
  out << "# HELP memory_backend_rank_board_players Players ranked on each statistic's board.\n"
         "# TYPE memory_backend_rank_board_players gauge\n";
  for (const auto& [name, size] : extra.boards) {
    std::string escaped;
    // Label values need backslash, quote and newline escaped: a"b is written as a\"b. A newline
    // becomes a backslash and an n, and the continue keeps the raw character out, which would
    // otherwise end the sample line early.
    for (char c : name) {
      if (c == '"' || c == '\\') escaped += '\\';
      if (c == '\n') { escaped += "\\n"; continue; }
      escaped += c;
    }
    out << "memory_backend_rank_board_players{statistic=\"" << escaped << "\"} " << size << "\n";
  }
  out << "# HELP memory_backend_rank_boards Statistics with a rank board.\n"
         "# TYPE memory_backend_rank_boards gauge\n"
         "memory_backend_rank_boards "
      << extra.boards.size() << "\n";
  return out.str();
}

}  // namespace srv
