// Card themes: every picture and back the catalogue names is in the art folder, and a themed
// deal never shows two pairs alike, although its 26 pictures stand for 52 deck cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cardgame/CardThemes.h"
#include "cardgame/rules/Deal.h"

namespace {

TEST(CardThemes, EveryDealGetsDistinctPicturesThatStayTheSame) {
  for (Difficulty board : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard})
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
      const rules::Deal deal = rules::DealFor(seed, board);
      const std::vector<int> pictures = CardThemes::picturesFor(deal.chosen);
      ASSERT_EQ(pictures.size(), deal.chosen.size());
      std::set<int> seen(pictures.begin(), pictures.end());
      ASSERT_EQ(seen.size(), pictures.size()) << "seed " << seed;
      for (int p : pictures) ASSERT_TRUE(p >= 0 && p < CardThemes::kPictures);
      ASSERT_EQ(CardThemes::picturesFor(deal.chosen), pictures) << "a restored game looks the same";
    }
  // Cards 26 apart share a picture by number: the later one moves on to a free picture.
  EXPECT_EQ(CardThemes::picturesFor({0, 26, 1, 27}), (std::vector<int>{0, 1, 2, 3}));
  std::vector<int> all(26);
  for (int i = 0; i < 26; ++i) all[static_cast<std::size_t>(i)] = 51 - i;
  const std::vector<int> full = CardThemes::picturesFor(all);
  EXPECT_EQ(std::set<int>(full.begin(), full.end()).size(), 26u);
}

TEST(CardThemes, LooksAndTheirArtAreThere) {
  const std::filesystem::path assets = std::filesystem::path(MEMORY_ASSETS_DIR);
  for (const auto& t : CardThemes::themes()) {
    EXPECT_TRUE(std::filesystem::exists(assets / t.back)) << t.back;
    if (t.id != CardThemes::kClassic) {
      EXPECT_EQ(t.pictures.size(), static_cast<std::size_t>(CardThemes::kPictures));
    }
    for (const auto& p : t.pictures) EXPECT_TRUE(std::filesystem::exists(assets / p)) << p;
  }
  for (const auto& b : CardThemes::backs()) EXPECT_TRUE(std::filesystem::exists(assets / b.sprite)) << b.sprite;
  // Unknown or classic ids fall back to the classic deck and the theme's own back.
  EXPECT_EQ(CardThemes::lookFor("classic", "").theme, nullptr);
  EXPECT_EQ(CardThemes::lookFor("no-such-theme", "no-such-back").theme, nullptr);
  EXPECT_TRUE(CardThemes::lookFor("space", "").back.empty());
  EXPECT_EQ(CardThemes::lookFor("space", "hearts").theme->id, "space");
  EXPECT_EQ(CardThemes::lookFor("space", "hearts").back, "art/backs/hearts.svg");
}

}  // namespace
