/*
 * Checks a per-key rate limiter, whose take returns 0 when it grants a token and otherwise the
 * milliseconds to wait, and the function that maps client addresses to networks. Time is passed in
 * by the tests, so refills are exact and need no sleeping.
 */
#include <gtest/gtest.h>

#include "server/TokenBuckets.h"
#include "server/TrustedProxies.h"

namespace {

TEST(TokenBuckets, ABurstThenTheHourlyRateEachKeyOnItsOwn) {
  srv::TokenBuckets buckets({3, 360, 1000});  // a token every 10 s
  const std::int64_t t0 = 1'000'000;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buckets.take("a", t0), 0);
  EXPECT_EQ(buckets.take("a", t0), 10'000);
  // 360 tokens an hour is one per 10'000 ms, so 4'000 ms after the burst ran out 6'000 are left;
  // the refused takes have not pushed the refill back.
  EXPECT_EQ(buckets.take("a", t0 + 4'000), 6'000);
  EXPECT_EQ(buckets.take("b", t0), 0);  // another key is untouched
  EXPECT_EQ(buckets.take("a", t0 + 10'000), 0);
  EXPECT_GT(buckets.take("a", t0 + 10'000), 0);
  buckets.refund("a");
  EXPECT_EQ(buckets.take("a", t0 + 10'000), 0);
  // Long idle refills only up to the burst.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buckets.take("a", t0 + 3'600'000), 0);
  EXPECT_GT(buckets.take("a", t0 + 3'600'000), 0);
  // A burst and rate of 0 switch the limit off rather than refuse everybody.
  srv::TokenBuckets off({0, 0, 10});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(off.take("a", t0), 0);
}

TEST(TokenBuckets, AFloodOfKeysStaysBoundedAndNeverRefusesMore) {
  srv::TokenBuckets buckets({1, 1, 100});
  for (int i = 0; i < 10'000; ++i) EXPECT_EQ(buckets.take("k" + std::to_string(i), 5'000), 0);
  // Whatever was forgotten starts full again: a fresh key is never refused.
  EXPECT_EQ(buckets.take("fresh", 5'000), 0);
}

TEST(NetworkOf, AddressesOfOneProviderBlockShareANetwork) {
  EXPECT_EQ(srv::networkOf("203.0.113.7"), srv::networkOf("203.0.113.200"));
  EXPECT_NE(srv::networkOf("203.0.113.7"), srv::networkOf("203.0.114.7"));
  EXPECT_EQ(srv::networkOf("::ffff:203.0.113.7"), srv::networkOf("203.0.113.9"));
  EXPECT_EQ(srv::networkOf("2001:db8:1:2::1"), srv::networkOf("2001:db8:1:2:ffff::9"));
  EXPECT_NE(srv::networkOf("2001:db8:1:2::1"), srv::networkOf("2001:db8:1:3::1"));
  // Text that does not parse as an address is its own network.
  EXPECT_EQ(srv::networkOf("not an address"), "not an address");
}

}  // namespace
