// Slows down repeated failed logins under one key (a client address, an account): after a few free failures each further
// attempt must wait, the wait doubling per failure up to a cap. A success clears the key.
// Thread-safe. Times are milliseconds of the service clock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace srv {

class LoginThrottle {
 public:
  struct Settings {
    int freeFailures = 5;
    std::int64_t baseDelayMs = 1000;
    std::int64_t maxDelayMs = 60'000;
    std::int64_t forgetAfterMs = 15 * 60'000;
    std::size_t maxTracked = 10'000;
  };
  explicit LoginThrottle(Settings settings) : settings_(settings) {}

  // Milliseconds the address must still wait; 0 when it may try now.
  std::int64_t waitFor(const std::string& peer, std::int64_t nowMs);
  void failure(const std::string& peer, std::int64_t nowMs);
  void success(const std::string& peer);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t lastMs = 0;
    std::int64_t blockedUntilMs = 0;
  };
  void prune(std::int64_t nowMs);

  Settings settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> peers_;
};

}  // namespace srv
