// Random: the game's own pseudo-random generator (xoshiro256**, seeded through SplitMix64) and
// an unbiased integer draw below a bound. Written out here rather than taken from <random>, so
// a seed gives the same numbers with every standard library and on every platform: the server
// replays a game from its seed and must deal exactly what the player saw.
// A value type; not thread-safe (one per deal).
#pragma once

#include <array>
#include <cstdint>

namespace rules {

class Random {
 public:
  explicit Random(std::uint64_t seed);

  // The next 64 random bits.
  std::uint64_t next();
  // A uniform integer in [0, bound), by rejection (no modulo bias). REQUIRES: bound > 0.
  std::uint32_t below(std::uint32_t bound);

 private:
  std::array<std::uint64_t, 4> s_{};
};

}  // namespace rules
