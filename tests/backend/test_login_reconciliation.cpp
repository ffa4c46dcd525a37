// The login's reconciliation table, row by row: each case applies one rule to a fresh outcome,
// so a rule that reaches beyond its own item fails too.
#include "backend/LoginReconciliation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <sstream>

// Readable failures: the outcome item by item.
void PrintTo(const LoginReconciliation::Outcome& o, std::ostream* os) {
  // Takes optionals of differing types and dereferences one only when it holds a value. The word
  // "none" keeps an unset item apart from a set one holding 0 or an empty string.
  auto opt = [](const auto& v) {
    std::ostringstream s;
    if (v) s << *v;
    else s << "none";
    return s.str();
  };
  *os << "{coins " << opt(o.coins) << ", name " << opt(o.name) << ", sendName " << o.sendName << ", wins " << o.wins
      << ", achievements " << opt(o.achievements) << ", writeAdsRemoved " << o.writeAdsRemoved << ", avatar "
      << o.avatar << ", writeAvatar " << o.writeAvatar << ", serverXp " << o.serverXp << ", xp " << o.xp
      << ", gameVersion " << opt(o.gameVersion) << ", adoptAccount " << o.adoptAccount << "}";
}

namespace {

using Server = LoginReconciliation::Server;
using Device = LoginReconciliation::Device;
using Outcome = LoginReconciliation::Outcome;

// The server's side of a login answer, built up entry by entry.
struct Stored {
  // A bare Stored{} leaves every part unset, which stands for an answer without currency, account
  // info, user data, statistics or title data.
  Server s;
  // Returns a copy of what is built so far, so calls chain on a temporary. The map is replaced
  // whole: a second call would drop the balances of the first.
  Stored coins(std::map<std::string, int> balances) {
    s.userVirtualCurrency = std::move(balances);
    return *this;
  }
  // An empty string still creates the account info, so name("") is an answer with a blank name,
  // not one without a name.
  Stored name(std::string displayName) {
    s.accountInfo.emplace().titleInfo.displayName = std::move(displayName);
    return *this;
  }
  Stored data(const std::string& key, std::string value) {
    // Created on the first entry only: an unconditional emplace would wipe earlier entries, such
    // as guestAvatarID when playerXP is added after it.
    if (!s.userData) s.userData.emplace();
    (*s.userData)[key].value = std::move(value);
    return *this;
  }
  Stored stat(std::string statistic, int value) {
    if (!s.playerStatistics) s.playerStatistics.emplace();
    // Appends without looking for the same statistic, so the list keeps the order of the calls.
    // The wins cases put HighScore before Score, so a rule that takes the first entry instead of
    // matching the name fails.
    s.playerStatistics->push_back({std::move(statistic), value, 0});
    return *this;
  }
  Stored title(const std::string& key, std::string value) {
    // The map exists after any call, so title("other", "7") gives title data that merely lacks the
    // version key.
    if (!s.titleData) s.titleData.emplace();
    (*s.titleData)[key] = std::move(value);
    return *this;
  }
};

// In the rows below -1 means nothing was chosen; 0 cannot mean that, as it is itself an avatar.
Device chose(int avatar, bool transferred = false) {
  Device d;
  d.chosenAvatar = avatar;
  d.transferred = transferred;
  return d;
}
Device shown(std::string name) {
  Device d;
  d.shownName = std::move(name);
  return d;
}
Device pending(int xp) {
  Device d;
  d.pendingXp = xp;
  return d;
}

// The expectation is a function on an Outcome rather than a full value, so a case names only what
// its rule changes. An empty function demands that the rule leave the outcome as it was.
struct Case {
  // Passed to find() as it stands, so it must match a rule's name exactly; several cases may share
  // one.
  const char* row;
  const char* situation;
  Stored server;
  Device device;
  std::function<void(Outcome&)> expect;  // what the row sets on a fresh outcome
};

// Avatars are split over two rules that see the same inputs, and just one may act. With 5 stored
// and 3 chosen, "avatar chosen" sets 3 and asks for a write while "avatar stored" does nothing;
// for a transferred account the first does nothing and the second takes 5.
TEST(LoginReconciliation, EachRuleDecidesItsOwnItem) {
  const char* doc = R"({"achievements":[]})";
  // The key comes from the class, so the title data cases follow it if it changes.
  const char* version = LoginReconciliation::TITLEDATA_GAMEVERSION;
  // Expected values are worked out by hand: 250 stored and 40 waiting give xp 290, while serverXp
  // stays 250. "12abc" must give 0, not 12, so a number with trailing text counts as unreadable.
  const Case cases[] = {
      {"coins", "the server's balance replaces this device's", Stored{}.coins({{"CN", 250}}), {},
       [](Outcome& o) { o.coins = 250; }},
      {"coins", "a currency map without coins is a balance of 0", Stored{}.coins({{"GM", 5}}), {},
       [](Outcome& o) { o.coins = 0; }},
      {"coins", "no currency in the answer makes no balance", Stored{}, {}, [](Outcome&) {}},

      {"name", "the server's display name wins", Stored{}.name("Anna"), shown("Player"),
       [](Outcome& o) { o.name = "Anna"; }},
      {"name", "an empty one keeps the profile's", Stored{}.name(""), shown("Bo"), [](Outcome&) {}},
      {"name", "with both empty, this device's name is sent", Stored{}.name(""), shown(""),
       [](Outcome& o) { o.sendName = true; }},

      {"wins", "the server's Score", Stored{}.stat("HighScore", 900).stat("Score", 7), {},
       [](Outcome& o) { o.wins = 7; }},
      {"wins", "no Score: none yet", Stored{}.stat("HighScore", 900), {}, [](Outcome&) {}},

      {"achievements", "the stored document is loaded", Stored{}.data("achievements", doc), {},
       [doc](Outcome& o) { o.achievements = doc; }},
      {"achievements", "an empty document makes a fresh one", Stored{}.data("achievements", ""), {},
       [](Outcome&) {}},
      {"achievements", "none stored makes a fresh one", Stored{}, {}, [](Outcome&) {}},

      {"adsRemoved", "a stored flag stays", Stored{}.data("adsRemoved", "true"), {}, [](Outcome&) {}},
      {"adsRemoved", "a missing one is written", Stored{}, {}, [](Outcome& o) { o.writeAdsRemoved = true; }},

      {"avatar chosen", "an avatar chosen in this run wins over the stored one", Stored{}.data("guestAvatarID", "5"),
       chose(3), [](Outcome& o) { o.avatar = 3; o.writeAvatar = true; }},
      {"avatar chosen", "and is written where none is stored", Stored{}, chose(2),
       [](Outcome& o) { o.avatar = 2; o.writeAvatar = true; }},
      {"avatar chosen", "none chosen: the stored row decides", Stored{}.data("guestAvatarID", "5"), chose(-1),
       [](Outcome&) {}},
      {"avatar chosen", "an account brought by a transfer code keeps its own", Stored{}.data("guestAvatarID", "5"),
       chose(3, true), [](Outcome&) {}},

      {"avatar stored", "none chosen: the stored one is taken, not written", Stored{}.data("guestAvatarID", "5"),
       chose(-1), [](Outcome& o) { o.avatar = 5; }},
      {"avatar stored", "a negative one reads as 0", Stored{}.data("guestAvatarID", "-3"), chose(-1),
       [](Outcome&) {}},
      {"avatar stored", "an unreadable one reads as 0", Stored{}.data("guestAvatarID", "12abc"), chose(-1),
       [](Outcome&) {}},
      {"avatar stored", "none stored: the first avatar is written", Stored{}, chose(-1),
       [](Outcome& o) { o.writeAvatar = true; }},
      {"avatar stored", "one chosen in this run: this row stays out", Stored{}.data("guestAvatarID", "5"), chose(3),
       [](Outcome&) {}},
      {"avatar stored", "a transferred account's avatar is taken", Stored{}.data("guestAvatarID", "5"),
       chose(3, true), [](Outcome& o) { o.avatar = 5; }},

      {"xp", "the server's, with the games waiting for it on top", Stored{}.data("playerXP", "250"), pending(40),
       [](Outcome& o) { o.serverXp = 250; o.xp = 290; }},
      {"xp", "none stored: only the waiting games", Stored{}, pending(15), [](Outcome& o) { o.xp = 15; }},
      {"xp", "an unreadable or negative value is 0", Stored{}.data("playerXP", "-5"), pending(0), [](Outcome&) {}},

      {"game version", "the title data's version", Stored{}.title(version, "7"), {},
       [](Outcome& o) { o.gameVersion = 7; }},
      {"game version", "an unreadable one is 0", Stored{}.title(version, "v2"), {},
       [](Outcome& o) { o.gameVersion = 0; }},
      {"game version", "none: the known one stays", Stored{}.title("other", "7"), {}, [](Outcome&) {}},

      {"transferred account", "its name and avatar become this device's", Stored{}, chose(-1, true),
       [](Outcome& o) { o.adoptAccount = true; }},
      {"transferred account", "a login of this device's own account adopts nothing", Stored{}, chose(-1),
       [](Outcome&) {}},
  };
  for (const auto& c : cases) {
    // All cases share the assertions below, so this text is what tells which one failed.
    SCOPED_TRACE(std::string(c.row) + ": " + c.situation);
    const auto* rule = LoginReconciliation::find(c.row);
    // Has to be fatal, as the pointer is dereferenced next; a misspelt row name ends the test here
    // and the later cases do not run.
    ASSERT_NE(rule, nullptr);
    // Both start from the same defaults, so items that neither the rule nor the expectation
    // touches compare equal.
    Outcome got, want;
    rule->decide(c.server.s, c.device, got);
    c.expect(want);
    EXPECT_EQ(got, want);
  }
}

// The rows together: an avatar chosen at the sign-up and a returning account's stored data.
TEST(LoginReconciliation, TheRowsTogetherDecideEveryItemOfALogin) {
  // The device disagrees with the server on avatar and name, so the result shows which side wins
  // each: the device's avatar 4 over the stored 1, the server's "Kai" over "Player".
  Device device = chose(4);
  device.shownName = "Player";
  device.pendingXp = 10;
  // The builder is a temporary that lives until the end of this full expression, so its member s
  // stays valid throughout the call.
  const auto got = LoginReconciliation::reconcile(
      Stored{}.coins({{"CN", 80}}).name("Kai").data("guestAvatarID", "1").data("playerXP", "300").stat("Score", 2).s,
      device);
  // Items not set below are checked too: sendName, achievements, gameVersion and adoptAccount must
  // keep their defaults.
  Outcome want;
  want.coins = 80;
  want.name = "Kai";
  want.wins = 2;
  // The stored data above has no adsRemoved entry, so one is due to be written.
  want.writeAdsRemoved = true;
  want.avatar = 4;
  want.writeAvatar = true;
  want.serverXp = 300;
  // 300 stored plus the 10 pending on the device.
  want.xp = 310;
  EXPECT_EQ(got, want);
  // The null for an unknown name is what the check in the table test relies on.
  EXPECT_EQ(LoginReconciliation::find("no such item"), nullptr);
}

}  // namespace
