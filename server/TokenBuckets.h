// A token bucket per key (a client address, a network): each holds up to `burst` tokens and
// gains `perHour` an hour; taking one when none is left is refused with the wait until the next.
// Used to limit how fast one place can create accounts. Keys whose bucket has filled up again
// are forgotten, and the number tracked is capped (a flood of keys forgets the fullest first),
// so memory stays bounded. Thread-safe. Times are milliseconds of the service clock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace srv {

class TokenBuckets {
 public:
  struct Settings {
    int burst = 20;
    int perHour = 360;
    std::size_t maxTracked = 100'000;
  };
  explicit TokenBuckets(Settings settings) : settings_(settings) {}

  // Takes a token from `key`'s bucket: 0 when taken, else the milliseconds until one is there.
  std::int64_t take(const std::string& key, std::int64_t nowMs);
  // Gives back a token taken for something that did not happen.
  void refund(const std::string& key);
  const Settings& settings() const { return settings_; }

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t atMs = 0;
  };
  double refilled(const Bucket& b, std::int64_t nowMs) const;
  void prune(std::int64_t nowMs);

  Settings settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace srv
