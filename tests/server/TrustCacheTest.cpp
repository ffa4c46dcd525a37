// The cache of values read from storage: trusted for its time, and never brought back stale by a
// read that raced the change which erased it.
#include <gtest/gtest.h>

#include "server/TrustCache.h"

namespace srv {
namespace {

struct Entry {
  int value = 0;
  std::int64_t readMs = 0;
};

TEST(TrustCache, AnEntryIsTrustedForItsTimeOnly) {
  TrustCache<int, Entry> cache(5'000, 100);
  cache.put(1, {10, 1'000});
  ASSERT_TRUE(cache.find(1, 5'999));
  EXPECT_EQ(cache.find(1, 5'999)->value, 10);
  EXPECT_FALSE(cache.find(1, 6'000)) << "past its trust time";
  EXPECT_FALSE(cache.find(2, 1'000)) << "never put";
  TrustCache<int, Entry> off(0, 100);
  off.put(1, {10, 1'000});
  EXPECT_FALSE(off.find(1, 1'000)) << "a trust time of 0 keeps nothing";
}

TEST(TrustCache, AReadThatRacedAChangeDoesNotBringTheOldValueBack) {
  TrustCache<int, Entry> cache(5'000, 100);
  cache.put(1, {10, 1'000});
  // A read starts at 2000 and sees the old value; the change lands and erases at 2001; the
  // read's answer arrives afterwards.
  cache.erase(1, 2'001);
  cache.put(1, {10, 2'000});
  EXPECT_FALSE(cache.find(1, 2'002)) << "the stale read was put back";
  cache.put(1, {11, 2'001});
  EXPECT_FALSE(cache.find(1, 2'002)) << "a read in the same millisecond may predate the change too";
  cache.put(1, {11, 2'002});
  ASSERT_TRUE(cache.find(1, 2'003)) << "a read begun after the change is kept";
  EXPECT_EQ(cache.find(1, 2'003)->value, 11);
}

}  // namespace
}  // namespace srv
