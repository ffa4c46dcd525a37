// SignedDeals: the deals held for play survive a restart, an expired one is never handed out,
// and deals signed for another account, or a file that does not read, hold nothing.
#include "backend/SignedDeals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A fixed time handed to each take call, so expiry does not depend on the clock of the machine.
constexpr std::int64_t kNow = 1'800'000'000;

backend::GameDealRecord deal(const std::string& id, std::int64_t expiresAt = kNow + 3600) {
  backend::GameDealRecord d;
  d.gameId = id;
  d.board = "Normal";
  d.seed = 7;
  d.expiresAt = expiresAt;
  // Repeats the fields above in the wire form, where the seed is text and the expiry a number; a
  // change to one side belongs in the other too.
  d.wire = {{"gameId", id}, {"board", "Normal"}, {"seed", "7"}, {"expiresAt", expiresAt}};
  return d;
}

std::string idOf(const std::optional<backend::GameDealRecord>& d) { return d ? d->gameId : "none"; }

class SignedDealsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable string, and dir can be set only
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "memory-deals-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir + "/game-deals.json";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string dir, file;
};

TEST_F(SignedDealsTest, HeldDealsSurviveARestartInTheOrderTheyCame) {
  {
    // This object is gone before the next one is made, so whatever the second holds can only have
    // come from the file.
    SignedDeals held;
    held.setStore(file);
    held.belongTo("A");
    held.addAhead(Difficulty::Normal, deal("ahead"));
    held.setBatch(Difficulty::Normal, {deal("b1"), deal("b2")});
    held.save();
  }
  SignedDeals again;
  again.setStore(file);
  again.belongTo("A");  // the same account: nothing dropped
  // One deal ahead plus two in the batch.
  EXPECT_EQ(again.count(Difficulty::Normal), 3);
  EXPECT_EQ(again.count(Difficulty::Hard), 0);
  EXPECT_TRUE(again.hasAhead(Difficulty::Normal));
  EXPECT_EQ(idOf(again.takeAhead(Difficulty::Normal, kNow)), "ahead");
  // An empty ahead place does not fall back on the batch, which still holds b1 and b2.
  EXPECT_EQ(idOf(again.takeAhead(Difficulty::Normal, kNow)), "none");
  EXPECT_EQ(idOf(again.takeBatch(Difficulty::Normal, kNow)), "b1");
  EXPECT_EQ(again.count(Difficulty::Normal), 1);
}

TEST_F(SignedDealsTest, AnExpiredDealIsNeverHandedOut) {
  SignedDeals held;
  // Covers both sides of the limit: a deal whose expiry equals the current time already counts as
  // expired.
  held.setBatch(Difficulty::Normal, {deal("old", kNow - 1), deal("due", kNow), deal("fresh", kNow + 1)});
  EXPECT_EQ(idOf(held.takeBatch(Difficulty::Normal, kNow)), "fresh");
  EXPECT_EQ(idOf(held.takeBatch(Difficulty::Normal, kNow)), "none");
  EXPECT_EQ(held.count(Difficulty::Normal), 0) << "the expired ones are dropped, not kept";
}

TEST_F(SignedDealsTest, AnotherAccountOrAnUnreadableFileHoldsNothing) {
  {
    SignedDeals held;
    held.setStore(file);
    held.belongTo("A");
    held.setBatch(Difficulty::Easy, {deal("a1")});
    held.save();
  }
  {
    SignedDeals other;
    other.setStore(file);
    other.belongTo("B");  // signed for A: of no use to B, and gone from the file too
    // There is no save() in this block, so the reread below shows that belongTo itself updated the
    // file.
    EXPECT_EQ(other.count(Difficulty::Easy), 0);
  }
  SignedDeals reread;
  reread.setStore(file);
  // No account is named here, so the zero comes from the file and not from an account check.
  EXPECT_EQ(reread.count(Difficulty::Easy), 0);

  // The temporary stream closes at the end of this statement, so the text is on disk before
  // setStore reads it.
  std::ofstream(file, std::ios::trunc) << "not a deal list";
  SignedDeals garbled;
  garbled.setStore(file);
  EXPECT_EQ(garbled.count(Difficulty::Easy) + garbled.count(Difficulty::Normal), 0);
}

}  // namespace
