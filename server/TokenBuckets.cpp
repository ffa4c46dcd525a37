#include "server/TokenBuckets.h"

#include <algorithm>
#include <cmath>

namespace srv {

double TokenBuckets::refilled(const Bucket& b, std::int64_t nowMs) const {
  const double gained = static_cast<double>(std::max<std::int64_t>(0, nowMs - b.atMs)) * settings_.perHour / 3.6e6;
  return std::min<double>(settings_.burst, b.tokens + gained);
}

std::int64_t TokenBuckets::take(const std::string& key, std::int64_t nowMs) {
  if (settings_.burst <= 0) return 0;  // no limit
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= settings_.maxTracked) prune(nowMs);
    it = buckets_.emplace(key, Bucket{static_cast<double>(settings_.burst), nowMs}).first;
  }
  Bucket& b = it->second;
  b.tokens = refilled(b, nowMs);
  b.atMs = nowMs;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  if (settings_.perHour <= 0) return 3'600'000;
  return static_cast<std::int64_t>(std::ceil((1 - b.tokens) * 3.6e6 / settings_.perHour));
}

void TokenBuckets::refund(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(key);
  if (it != buckets_.end()) it->second.tokens = std::min<double>(settings_.burst, it->second.tokens + 1);
}

void TokenBuckets::prune(std::int64_t nowMs) {
  std::erase_if(buckets_, [&](const auto& e) { return refilled(e.second, nowMs) >= settings_.burst; });
  // Still full (a flood of keys, each with tokens taken): forget the fuller half. A forgotten
  // key starts full again, so this errs towards letting a few more through, never fewer.
  if (buckets_.size() >= settings_.maxTracked) {
    double mean = 0;
    for (const auto& [_, b] : buckets_) mean += refilled(b, nowMs) / static_cast<double>(buckets_.size());
    std::erase_if(buckets_, [&](const auto& e) { return refilled(e.second, nowMs) >= mean; });
  }
}

}  // namespace srv
