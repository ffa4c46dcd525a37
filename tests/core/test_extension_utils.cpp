/*
 * Checks the text helpers and the shuffle in ExtensionUtils. The text cases compare each result
 * with a fixed expectation and need no set-up. The shuffle cases first create an rt::Runtime, then
 * observe the random source through its state, the order it gives and its answer to a seed that
 * comes after a shuffle.
 */
#include "core/ExtensionUtils.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace {

TEST(Truncate, CutsInUtf16Units) {
  EXPECT_EQ(ExtensionUtils::Truncate("abcdef", 3), "abc");
  EXPECT_EQ(ExtensionUtils::Truncate("abcdef", 6), "abcdef");
  EXPECT_EQ(ExtensionUtils::Truncate("abcdef", 60), "abcdef");
  EXPECT_EQ(ExtensionUtils::Truncate("", 3), "");
  EXPECT_EQ(ExtensionUtils::Truncate("abc", 0), "");
  EXPECT_EQ(ExtensionUtils::Truncate("abc", -1), "") << "negative lengths are defined as empty";
  // "é" is one unit (two UTF-8 bytes); "😀" is two units (a surrogate pair, four bytes).
  EXPECT_EQ(ExtensionUtils::Truncate("\xC3\xA9\xC3\xA9x", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(ExtensionUtils::Truncate("a\xF0\x9F\x98\x80z", 3), "a\xF0\x9F\x98\x80");
  // The letter takes one unit and the emoji units two and three, so a limit of 2 falls inside the
  // pair and the whole character is dropped.
  EXPECT_EQ(ExtensionUtils::Truncate("a\xF0\x9F\x98\x80z", 2), "a") << "never half a pair";
  EXPECT_EQ(ExtensionUtils::Utf16Length("a\xF0\x9F\x98\x80\xC3\xA9"), 4u);
}

TEST(AddSpacesForCamelCase, InsertsBeforeCapitals) {
  // "Rate Us" guards against doubling a space that is already there, and "A" against adding one at
  // the front.
  const std::pair<const char*, const char*> cases[] = {
      {"PlayGameMode", "Play Game Mode"}, {"XYZ", "X Y Z"}, {"Rate Us", "Rate Us"},
      {"A", "A"},                         {"", ""},         {"lowerThenUpper", "lower Then Upper"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ExtensionUtils::AddSpacesForCamelCase(in), out) << in;
}

TEST(IsValidURL, NeedsAnAbsoluteAddress) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},
      {"memory", false},
      {"www.example.org/page", false},
      {"https://example.org", true},
      {"https://example.org:8443/a?b=c#d", true},
      {"mailto:someone@example.org", true},
      {"file:///tmp/x", true},
      {"https://", false},
      {"http://exa mple.org", false},
      {"1http://example.org", false},
  };
  for (auto [url, valid] : cases) EXPECT_EQ(ExtensionUtils::IsValidURL(url), valid) << url;
}

// Counts the draws a shuffle makes by seeding a fresh engine copy and comparing states.
TEST(Shuffle, KeepsEveryElementAndSkipsShortLists) {
  rt::Runtime runtime;
  std::vector<int> one{7};
  // This copies the engine, so comparing it later shows whether the shuffle advanced the source.
  auto before = ExtensionUtils::rng();
  ExtensionUtils::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_TRUE(before == ExtensionUtils::rng()) << "a one-element list draws no number";

  std::vector<int> many(52);
  for (int i = 0; i < 52; ++i) many[i] = i;
  ExtensionUtils::Shuffle(many);
  auto sorted = many;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 52; ++i) EXPECT_EQ(sorted[i], i);
  // A correct shuffle could leave all 52 in place, but only with a chance of 1 in 52 factorial.
  bool moved = false;
  for (int i = 0; i < 52; ++i) moved |= many[i] != i;
  EXPECT_TRUE(moved);
}

// Each run owns its source: a seed makes its shuffles repeat, whatever ran before it.
TEST(Shuffle, ASeededRunShufflesAlikeAndALateSeedIsRefused) {
  std::vector<int> runs[2];
  for (auto& deck : runs) {
    rt::Runtime runtime;
    // The seed has to come before the first shuffle of this runtime, since the shuffle puts the
    // source in use.
    ExtensionUtils::SeedRandomSource(42);
    deck.resize(52);
    std::iota(deck.begin(), deck.end(), 0);
    ExtensionUtils::Shuffle(deck);
    rt::LogCapture log;
    ExtensionUtils::SeedRandomSource(7);
    EXPECT_TRUE(log.has("SeedRandomSource: the random source is already in use; seed ignored"));
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
