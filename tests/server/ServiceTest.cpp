// The service suite: the Api end to end in-process, on a SQLite file and on a real PostgreSQL
// server, each with the in-process rank index and with ranks in a real Redis server. Time moves
// by the fake clock, never by sleeping.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cctype>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <thread>

#include "server/Admin.h"
#include "server/Api.h"
#include "server/PgConnection.h"
#include "server/RedisConnection.h"
#include "server/ServerLog.h"
#include "server/SqliteConnection.h"
#include "server/StorageUrl.h"
#include "server/Tickets.h"
#include "server/TitleConfig.h"
#include "server/TransferCode.h"
#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/server/support/TestRedis.h"
#include "tests/support/NeededService.h"

namespace {

using srv::Json;
namespace fs = std::filesystem;

// An answer as the tests look at it: the status beside the parsed body. code() is 0 when the body
// has no "error" member, so a comparison with 0 means the call was accepted. data() uses the const
// lookup, which needs the key to exist, and returns a reference into this Reply. Keep the Reply
// alive while that reference is used, or copy the value out in the same expression.
struct Reply {
  int status;
  Json body;
  int code() const { return body.contains("error") ? body["error"]["code"].get<int>() : 0; }
  const Json& data() const { return body["data"]; }
};

// What a login hands back: the ticket authenticates later calls, and the accountId is the public
// id by which other players and the admin commands name this account.
struct Player {
  std::string ticket;
  std::string accountId;
};

class ServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    if (GetParam().ends_with("_redis")) {
      redisServer_ = std::make_unique<testsupport::TestRedis>();
      MEMORY_NEED_SERVICE(redisServer_->started(), "Redis unavailable: " << redisServer_->unavailableReason());
    }
    if (GetParam().starts_with("postgres")) {
      auto* pg = testsupport::TestPostgres::get();
      MEMORY_NEED_SERVICE(pg, "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
      url_ = "postgres:" + pg->newDatabase();
    } else {
      dir_ = testsupport::makeTempDir("memory-service-");
      url_ = "sqlite:" + dir_ + "/backend.sqlite";
    }
    auto storage = srv::openStorage(url_);
    ASSERT_TRUE(storage) << storage.error().message;
    storage_ = std::move(storage.value());
    admin({"set-currency", "CN", "100"});
    admin({"set-statistic", "Trophies", "max"});
    admin({"set-statistic", "Stars", "sum"});
    // What verified games write (only they may).
    for (const char* name : {"HighScore", "HighScoreEasy", "HighScoreHard"}) admin({"set-statistic", name, "max"});
    admin({"set-statistic", "Score", "sum"});
    admin({"set-statistic", "WastedFlips", "last"});
    api_ = makeApi();
  }
  void TearDown() override {
    api_.reset();
    storage_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts one more service instance on the test's shared storage and, if there is one, the shared
  // Redis. Calling it twice therefore gives two servers of one installation. Zero for
  // rankRefreshMs makes the instance pull rank changes before each read. The clock captures this
  // fixture, so an instance must not outlive it. Returns null when the rank store can't be opened.
  std::unique_ptr<srv::Api> makeApi(int rankRefreshMs = 100) {
    srv::ServiceSettings s;
    s.clock = [this] { return nowMs_; };
    s.rankRefreshMs = rankRefreshMs;
    std::unique_ptr<srv::RankStore> ranks;
    if (redisServer_) {
      srv::RedisRanksSettings rs;
      rs.upkeepMs = 0;  // the test runs the upkeep
      rs.clock = s.clock;
      // SQLite's runs reach Redis through its Unix socket, PostgreSQL's over TCP.
      std::string url = GetParam().starts_with("sqlite") ? redisServer_->socketUrl() : redisServer_->url();
      auto opened = srv::openRanks(url, *storage_, rankRefreshMs, rs);
      EXPECT_TRUE(opened) << opened.error().message;
      if (!opened) return nullptr;
      // The raw pointer is taken before ownership moves into the Api. Moving the unique_ptr leaves
      // the object where it is, so the pointer stays valid for as long as that Api lives. redis_
      // then names the newest instance's store, and a second makeApi redirects it.
      redis_ = dynamic_cast<srv::RedisRanks*>(opened.value().get());
      ranks = std::move(opened.value());
    }
    auto api = std::make_unique<srv::Api>(*storage_, s, std::move(ranks));
    EXPECT_TRUE(api->start());
    redisOf_[api.get()] = redis_;
    return api;
  }

  // Another, empty database on the same kind of storage.
  std::unique_ptr<srv::SqlStorage> freshStorage() {
    // With SQLite the file name is fixed, so the database is empty for the first call in a test
    // only. The file lies in dir_ and is removed with it, which means the returned storage must be
    // closed before TearDown.
    std::string url;
    if (GetParam().starts_with("postgres")) url = "postgres:" + testsupport::TestPostgres::get()->newDatabase();
    else url = "sqlite:" + dir_ + "/fresh.sqlite";
    auto storage = srv::openStorage(url);
    EXPECT_TRUE(storage) << storage.error().message;
    return storage ? std::move(storage.value()) : nullptr;
  }

  // ASSERT_EQ leaves only this helper when a command fails, and the calling test goes on with the
  // failure recorded. In SetUp such a failure still keeps the test body from starting.
  void admin(const std::vector<std::string>& cmd) {
    std::ostringstream out, err;
    ASSERT_EQ(srv::runAdminCommand(*storage_, cmd, out, err), 0) << err.str();
  }

  // Sends a JSON body through callRaw. An empty ticket means an anonymous call, peer stands for
  // the client's address that the login throttle counts by, and a null api means the fixture's own
  // instance.
  Reply call(const std::string& op, const Json& body, const std::string& ticket = "", const std::string& peer = "p1",
             srv::Api* api = nullptr) {
    return callRaw(op, body.dump(), ticket, peer, api);
  }
  // Takes the body as text, so that malformed and oversized input can be sent as well. It calls
  // the Api directly with no network between, then waits for the rank changes and parses the
  // answer.
  Reply callRaw(const std::string& op, const std::string& body, const std::string& ticket = "",
                const std::string& peer = "p1", srv::Api* api = nullptr) {
    if (!api) api = api_.get();
    // An Api that a test builds without makeApi has no entry in redisOf_, and one without Redis
    // has a null entry. Both skip the flush.
    srv::ApiReply r = api->handle({op, body, ticket, peer});
    // The test looks a moment later, when the instance has sent its rank changes to Redis
    // (other instances read them from there).
    if (auto it = redisOf_.find(api); it != redisOf_.end() && it->second) it->second->flush();
    // With exceptions turned off, a body that is not JSON yields a discarded value. The check
    // below reports it with its text, and the test continues instead of ending in a throw.
    Json j = Json::parse(r.body, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.body;
    return Reply{r.status, j};
  }

  // Finds the account of this customId or creates it, and gives a new ticket either way, so a test
  // can call it again after a session has expired. The display name goes through the public
  // operation and needs the fresh ticket, hence the order.
  Player login(const std::string& customId, const std::string& name = "") {
    Reply r = call("login", {{"customId", customId}, {"createAccount", true}});
    EXPECT_EQ(r.status, 200) << r.body.dump();
    Player p{r.data()["sessionTicket"], r.data()["accountId"]};
    if (!name.empty()) {
      EXPECT_EQ(call("profile/display-name", {{"displayName", name}}, p.ticket).status, 200);
    }
    return p;
  }

  // Reads a player's state back through a new login rather than from an earlier answer, so it
  // shows what was really stored. It doesn't ask for creation, so the account must already exist.
  Json loginInfo(const std::string& customId) {
    Reply r = call("login", {{"customId", customId},
                             {"infoRequest", {{"virtualCurrency", true}, {"userData", true}, {"statistics", true}}}});
    return r.data()["playerInfo"];
  }

  // The innermost braces form one object and the pair around them a list, so this sends a list
  // with a single statistic. The value is combined with the stored one by the statistic's
  // aggregation: submitting 90 to HighScore after 120 leaves 120.
  void submit(const Player& p, const std::string& stat, int value) {
    Reply r = call("stats/update", {{"statistics", {{{"name", stat}, {"value", value}}}}}, p.ticket);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }

  // Keeps the answer's order and takes the positions from the entries themselves, so one
  // comparison checks both the sorting and the numbering. Positions count from 0.
  std::vector<std::pair<std::string, int>> board(const Reply& r) {
    std::vector<std::pair<std::string, int>> out;
    for (auto& e : r.data()["leaderboard"]) out.emplace_back(e["accountId"].get<std::string>(), e["position"].get<int>());
    return out;
  }

  // The time that each Api from makeApi reads, in milliseconds. It is a plain integer, so tests
  // move it only while none of their own threads are running.
  std::int64_t nowMs_ = 1'700'000'000'000;
  std::unique_ptr<testsupport::TestRedis> redisServer_;
  srv::RedisRanks* redis_ = nullptr;  // the latest Api's rank store, when in Redis
  std::map<srv::Api*, srv::RedisRanks*> redisOf_;  // each Api's (an address may be reused: overwritten)
  std::string dir_, url_;
  // Declared before api_, so even without TearDown the members would be destroyed in the right
  // order: the Api first, then the storage it refers to.
  std::unique_ptr<srv::SqlStorage> storage_;
  std::unique_ptr<srv::Api> api_;
};

// A login for an unknown customId is refused with 1001 unless it asks for an account. The answer
// carries just the parts named in infoRequest, and the profile just the fields named in
// profileConstraints.
TEST_P(ServiceTest, LoginCreatesOnlyWhenAskedAndAnswersCombinedInfo) {
  Reply missing = call("login", {{"customId", "device-0001"}, {"createAccount", false}});
  EXPECT_EQ(missing.code(), 1001);

  Json req = {{"customId", "device-0001"},
              {"createAccount", true},
              {"infoRequest",
               {{"accountInfo", true},
                {"playerProfile", true},
                {"virtualCurrency", true},
                {"userData", true},
                {"statistics", true},
                {"profileConstraints", {{"showDisplayName", true}, {"showAvatarUrl", true}}}}}};
  Reply first = call("login", req);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const Json& d = first.data();
  EXPECT_TRUE(d["newlyCreated"].get<bool>());
  EXPECT_EQ(d["sessionTicket"].get<std::string>().size(), 64u);
  EXPECT_EQ(d["playerInfo"]["virtualCurrency"]["CN"], 100);
  EXPECT_EQ(d["playerInfo"]["accountInfo"]["accountId"], d["accountId"]);
  // No display name has been set, yet the key is there because it was asked for. lastLoginMs was
  // not asked for and must be absent.
  EXPECT_TRUE(d["playerInfo"]["playerProfile"].contains("displayName"));
  EXPECT_FALSE(d["playerInfo"]["playerProfile"].contains("lastLoginMs"));
  EXPECT_FALSE(d["playerInfo"].contains("titleData"));  // not asked for
  EXPECT_TRUE(d["playerInfo"]["userData"].empty());

  Reply second = call("login", req);
  EXPECT_FALSE(second.data()["newlyCreated"].get<bool>());
  EXPECT_EQ(second.data()["accountId"], d["accountId"]);
  // Each login opens a session of its own for the same account, so the tickets differ while the
  // accountId stays.
  EXPECT_NE(second.data()["sessionTicket"], d["sessionTicket"]);
}

// An absent, invented or garbled ticket gives 1201, while one that was real but has run out gives
// 1202, so a client can tell when logging in again will help.
TEST_P(ServiceTest, TicketsAreRequiredForgedOrExpiredAreRefused) {
  Player p = login("device-ticket");
  EXPECT_EQ(call("title/news", Json::object()).code(), 1201);
  EXPECT_EQ(call("title/news", Json::object(), srv::newSessionTicket()).code(), 1201);  // well-formed but forged
  EXPECT_EQ(call("title/news", Json::object(), "' OR 1=1 --").code(), 1201);
  EXPECT_EQ(call("title/news", Json::object(), p.ticket).status, 200);

  // 24 * 3600 * 1000 is 86,400,000 ms, and the extra millisecond puts the clock past the end
  // instead of on it.
  nowMs_ += 24LL * 3600 * 1000 + 1;  // the default lifetime has passed
  Reply expired = call("title/news", Json::object(), p.ticket);
  EXPECT_EQ(expired.code(), 1202);
  EXPECT_EQ(expired.status, 401);
  Player again = login("device-ticket");
  EXPECT_EQ(call("title/news", Json::object(), again.ticket).status, 200);
}

// A ban (from the admin tool, beside the running service) ends the player's sessions in
// storage and, at the instance's next look for revocations, in its cache of checked sessions:
// the old ticket stays refused after the unban, and only a new login gets in.
TEST_P(ServiceTest, ABanEndsEverySessionAtOnceAndUnbanningNeedsANewLogin) {
  Player p = login("device-banned");
  Player other = login("device-bystander");
  ASSERT_TRUE(api_->watchRevocations());
  EXPECT_EQ(call("title/news", Json::object(), p.ticket).status, 200);  // checked and cached
  auto row = storage_->accountByPublicId(p.accountId);
  ASSERT_TRUE(row && *row);
  ASSERT_TRUE(storage_->setBanned((*row)->rowId, true, nowMs_));
  ASSERT_TRUE(api_->watchRevocations());
  EXPECT_EQ(call("login", {{"customId", "device-banned"}}).code(), 1002);
  EXPECT_EQ(call("title/news", Json::object(), p.ticket).code(), 1201) << "refused at once, not after the trust time";
  EXPECT_EQ(call("title/news", Json::object(), other.ticket).status, 200) << "other players' sessions go on";

  ASSERT_TRUE(storage_->setBanned((*row)->rowId, false, nowMs_));
  ASSERT_TRUE(api_->watchRevocations());
  nowMs_ += srv::ServiceSettings{}.sessionTrustMs;
  EXPECT_EQ(call("title/news", Json::object(), p.ticket).code(), 1201) << "the old ticket stays refused";
  Player again = login("device-banned");
  EXPECT_EQ(call("title/news", Json::object(), again.ticket).status, 200);
}

TEST_P(ServiceTest, CurrencyNeverGoesBelowZeroAndRefusalsChangeNothing) {
  Player p = login("device-coins");
  admin({"grant-coins", p.accountId, "CN", "50"});
  EXPECT_EQ(loginInfo("device-coins")["virtualCurrency"]["CN"], 150);

  Reply over = call("currency/subtract", {{"currency", "CN"}, {"amount", 151}}, p.ticket);
  EXPECT_EQ(over.code(), 1210);
  EXPECT_EQ(loginInfo("device-coins")["virtualCurrency"]["CN"], 150);

  struct Case {
    Json body;
    int code;
  };
  const Case cases[] = {
      {{{"currency", "CN"}, {"amount", -5}}, 1000},
      {{{"currency", "CN"}, {"amount", 2147483648LL}}, 1000},
      {{{"currency", "CN"}, {"amount", "5"}}, 1000},
      {{{"currency", "CN"}}, 1000},
      {{{"currency", "XX"}, {"amount", 1}}, 1211},
      {{{"currency", "CN"}, {"amount", 2147483647}}, 1310},  // no reward is paid without a reason
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("currency/add", c.body, p.ticket).code(), c.code) << c.body.dump();
  }
  EXPECT_EQ(loginInfo("device-coins")["virtualCurrency"]["CN"], 150);

  EXPECT_EQ(call("currency/subtract", {{"currency", "CN"}, {"amount", 150}}, p.ticket).data()["balance"], 0);
  EXPECT_EQ(call("currency/subtract", {{"currency", "CN"}, {"amount", 1}}, p.ticket).code(), 1210);
}

TEST_P(ServiceTest, OtherPlayersReadPublicUserDataOnly) {
  Player a = login("device-aaaa");
  Player b = login("device-bbbb");
  const std::string tricky = "'); DROP TABLE user_data; -- <script>alert(1)</script> \"q\"";
  ASSERT_EQ(call("data/update", {{"data", {{"level", "250"}, {"note", tricky}}}, {"permission", "Private"}}, a.ticket)
                .status,
            200);
  ASSERT_EQ(call("data/update", {{"data", {{"guestAvatarID", "5"}}}, {"permission", "Public"}}, a.ticket).status, 200);

  Json own = call("data/get", Json::object(), a.ticket).data()["data"];
  EXPECT_EQ(own.size(), 3u);
  EXPECT_EQ(own["note"]["value"], tricky);  // stored and returned verbatim
  EXPECT_EQ(own["level"]["permission"], "Private");
  EXPECT_EQ(own["guestAvatarID"]["lastUpdatedMs"], nowMs_);

  Json theirs = call("data/get", {{"accountId", a.accountId}}, b.ticket).data()["data"];
  EXPECT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs["guestAvatarID"]["value"], "5");
  Json asked = call("data/get", {{"accountId", a.accountId}, {"keys", {"level", "note"}}}, b.ticket).data()["data"];
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(call("data/get", {{"accountId", "NOSUCHACCOUNT"}}, b.ticket).code(), 1001);
}

// Several bodies pair a valid "ok" entry with a bad one. The read at the end finds no data at all,
// so the valid half was not stored either.
TEST_P(ServiceTest, UserDataWritesAreValidatedAndAllOrNothing) {
  Player p = login("device-data");
  // Seventeen keys, 65 characters in a key and 16 * 1024 + 1 = 16,385 characters in a value each
  // exceed a limit. Raising one of those limits in the service means changing the case here too.
  Json tooMany = Json::object();
  for (int i = 0; i < 17; ++i) tooMany["k" + std::to_string(i)] = "v";
  struct Case {
    Json body;
    const char* why;
  };
  const Case cases[] = {
      {{{"data", tooMany}}, "too many keys"},
      {{{"data", {{std::string(65, 'k'), "v"}}}}, "key too long"},
      {{{"data", {{"ok", "v"}, {"big", std::string(16 * 1024 + 1, 'x')}}}}, "value too large"},
      {{{"data", {{"ok", "v"}, {"n", 5}}}}, "value not a string"},
      {{{"data", Json::object()}}, "no keys"},
      {{{"data", {{"ok", "v"}}}, {"permission", "Secret"}}, "unknown permission"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("data/update", c.body, p.ticket).code(), 1000) << c.why;
  EXPECT_TRUE(call("data/get", Json::object(), p.ticket).data()["data"].empty());
}

TEST_P(ServiceTest, DisplayNamesAreValidatedButNeedNotBeUnique) {
  Player a = login("device-name1");
  Player b = login("device-name2");
  struct Case {
    std::string name;
    bool ok;
  };
  // Names of 25 characters pass and 26 fail. Text outside ASCII is accepted and a tab is refused.
  // Markup is accepted as plain text, so whoever displays a name must escape it.
  const Case cases[] = {{"Anna", true},          {"", false},        {std::string(25, 'x'), true},
                        {std::string(26, 'x'), false}, {"Zoë名前", true}, {"a\tb", false},
                        {"<b>Bob</b>", true}};
  for (const auto& c : cases) {
    Reply r = call("profile/display-name", {{"displayName", c.name}}, a.ticket);
    EXPECT_EQ(r.status == 200, c.ok) << c.name << " " << r.body.dump();
    if (!c.ok) {
      EXPECT_EQ(r.code(), 1213);
    }
  }
  // The last case left the first player with this very name, so the second one taking it shows
  // that two accounts may share a name.
  EXPECT_EQ(call("profile/display-name", {{"displayName", "<b>Bob</b>"}}, b.ticket).status, 200);
}

TEST_P(ServiceTest, DisplayNamesAreStoredComposed) {
  Player a = login("device-nfc");
  const std::pair<std::string, std::string> cases[] = {
      {"Zoe\xcc\x88", "Zo\xc3\xab"},           // e + combining diaeresis -> one letter
      {"A\xcc\x8a", "\xc3\x85"},               // A + ring above -> Å
      {"\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab", "\xed\x95\x9c"},  // Hangul jamo -> one syllable
      {"Zo\xc3\xab", "Zo\xc3\xab"},            // already composed stays
  };
  for (const auto& [typed, stored] : cases) {
    Reply r = call("profile/display-name", {{"displayName", typed}}, a.ticket);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.data()["displayName"].get<std::string>(), stored);
  }
}

TEST_P(ServiceTest, ARenameShowsOnBoardsAtOnceHereAndOnOtherInstancesOnceTheirCachedProfileIsStale) {
  Player a = login("device-rename", "Before");
  submit(a, "Trophies", 5);
  auto other = makeApi();
  auto shown = [&](srv::Api* api) {
    Reply r = call("leaderboard/top", {{"statistic", "Trophies"}, {"profileConstraints", {{"showDisplayName", true}}}},
                   a.ticket, "p1", api);
    return r.data()["leaderboard"].at(0)["displayName"].get<std::string>();
  };
  EXPECT_EQ(shown(other.get()), "Before");  // the other instance now holds the profile
  ASSERT_EQ(call("profile/display-name", {{"displayName", "After"}}, a.ticket).status, 200);
  EXPECT_EQ(shown(api_.get()), "After");
  EXPECT_EQ(shown(other.get()), "Before");
  nowMs_ += srv::ServiceSettings{}.accountTrustMs;
  EXPECT_EQ(shown(other.get()), "After");
}

TEST_P(ServiceTest, StatisticsAggregatePerConfiguration) {
  Player p = login("device-stats");
  submit(p, "Trophies", 120);
  submit(p, "Trophies", 90);
  submit(p, "Stars", 1);
  submit(p, "Stars", 2);
  Json stats = call("stats/get", {{"names", {"Trophies", "Stars"}}}, p.ticket).data()["statistics"];
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0]["value"], 120);
  EXPECT_EQ(stats[0]["version"], 2);
  EXPECT_EQ(stats[1]["value"], 3);
  EXPECT_EQ(call("stats/update", {{"statistics", {{{"name", "Nope"}, {"value", 1}}}}}, p.ticket).code(), 1212);
  EXPECT_EQ(call("stats/update", {{"statistics", {{{"name", "Stars"}, {"value", 2147483648LL}}}}}, p.ticket).code(),
            1000);
  // A refused batch leaves the earlier valid entry unapplied too.
  EXPECT_EQ(call("stats/update", {{"statistics", {{{"name", "Stars"}, {"value", 5}}, {{"name", "Nope"}, {"value", 1}}}}},
                 p.ticket)
                .code(),
            1212);
  EXPECT_EQ(call("stats/get", {{"names", {"Stars"}}}, p.ticket).data()["statistics"][0]["value"], 3);
}

// Players submitting at once (where changes are numbered by arrival, their upserts share
// statements): each gets their own values and versions and exactly their real changes, each
// statistic's numbered in order.
TEST_P(ServiceTest, ConcurrentStatisticUpdatesEachGetTheirOwnAnswers) {
  // Works on the storage directly, without an Api, so the changes and their numbers can be seen.
  // The storage takes the aggregation from the definitions passed in, so these two statistics need
  // no configuration.
  constexpr int kPlayers = 16, kSteps = 30;
  const srv::StatisticDef best{"Stat-best", srv::Aggregation::Max}, total{"Stat-total", srv::Aggregation::Sum};
  // Filled before the threads start and only read by them, so it needs no lock.
  std::vector<std::int64_t> ids;
  for (int p = 0; p < kPlayers; ++p) {
    auto row = storage_->accountByPublicId(login("device-concurrent-" + std::to_string(p)).accountId);
    ASSERT_TRUE(row && *row);
    ids.push_back((*row)->rowId);
  }
  std::vector<std::thread> threads;
  for (int p = 0; p < kPlayers; ++p)
    threads.emplace_back([&, p] {
      std::map<std::string, std::int64_t> lastSeq;
      for (int i = 0; i < kSteps; ++i) {
        // Player 3 submits 3000, 3000, 3001, 3001 and so on. The odd steps repeat the value and
        // must not be reported as changes. The thousands keep the players apart, so a value given
        // to the wrong player would show.
        const std::int64_t bestValue = p * 1000 + i / 2;  // rises every other step
        std::vector<srv::StatChange> changes;
        auto rows = storage_->updateStatistics(ids[p], {{best, bestValue}, {total, p + 1}}, changes);
        ASSERT_TRUE(rows) << rows.error().message;
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ((*rows)[0].name, best.name);
        EXPECT_EQ((*rows)[0].value, bestValue);
        // Each step adds p + 1, so player 3 has 4 * 5 = 20 after step 4. The version is the number
        // of steps so far, since each player has a row of their own.
        EXPECT_EQ((*rows)[1].value, (p + 1) * (i + 1));
        EXPECT_EQ((*rows)[1].version, i + 1);
        std::vector<std::string> changed;
        for (const auto& c : changes) {
          EXPECT_EQ(c.rowId, ids[p]);
          // A statistic seen for the first time has 0 in lastSeq, so its first number must be
          // above 0. After that, the numbers one player receives for one statistic must rise.
          EXPECT_GT(c.seq, lastSeq[c.statistic]);
          lastSeq[c.statistic] = c.seq;
          changed.push_back(c.statistic);
        }
        // The total grows at each step, the best value only at even ones. Step 0 counts as a
        // change for player 0 too, whose value is 0, because there was no value before.
        const std::vector<std::string> expected =
            i % 2 == 0 ? std::vector<std::string>{best.name, total.name} : std::vector<std::string>{total.name};
        EXPECT_EQ(changed, expected) << "player " << p << " step " << i;
      }
    });
  // The threads use locals of this test by reference, so all of them must end before it returns.
  for (auto& t : threads) t.join();
  // The 480 submissions must have shared a statement at least once. The counter is checked for
  // this one combination only.
  if (GetParam() == "postgres_redis") {
    EXPECT_GT(storage_->counters().statisticBatches, 0) << "no two submissions shared a statement";
  }
}

// Each aggregation (done by the database when changes are numbered by arrival), the version
// counting every submission, and a change with a new number exactly when the value changed.
TEST_P(ServiceTest, StatisticUpdatesAggregateCountVersionsAndNumberOnlyRealChanges) {
  using A = srv::Aggregation;
  // The range of a signed 32-bit integer, held in 64 bits so that the expected values can be
  // computed without overflow. Sums stop at these ends instead of wrapping.
  constexpr std::int64_t lo = -2147483648LL, hi = 2147483647;
  struct Step {
    std::int64_t value, expected;
  };
  // In the Sum row, hi - 10 plus 100 stops at hi, and adding 1 leaves it there, which is no
  // change. Adding lo gives -1, adding 0 changes nothing, and adding lo again stops at lo, where
  // -5 leaves it. That makes seven submissions but four changes.
  const std::vector<std::pair<A, std::vector<Step>>> cases = {
      {A::Last, {{5, 5}, {5, 5}, {-1, -1}}},
      {A::Max, {{5, 5}, {3, 5}, {9, 9}, {9, 9}}},
      {A::Min, {{5, 5}, {7, 5}, {-2, -2}}},
      {A::Sum, {{hi - 10, hi - 10}, {100, hi}, {1, hi}, {lo, -1}, {0, -1}, {lo, lo}, {-5, lo}}},
  };
  auto row = storage_->accountByPublicId(login("device-aggregation").accountId);
  ASSERT_TRUE(row && *row);
  const std::int64_t id = (*row)->rowId;
  for (const auto& [aggregation, steps] : cases) {
    const srv::StatisticDef def{"Stat-" + std::string(srv::aggregationName(aggregation)), aggregation};
    // Starts empty for each aggregation because each has its own statistic. A first submission is
    // a change whatever its value.
    std::optional<std::int64_t> before;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(def.name + " step " + std::to_string(i));
      auto lastBefore = storage_->lastStatChange();
      ASSERT_TRUE(lastBefore);
      std::vector<srv::StatChange> changes;
      auto rows = storage_->updateStatistics(id, {{def, steps[i].value}}, changes);
      ASSERT_TRUE(rows) << rows.error().message;
      ASSERT_EQ(rows->size(), 1u);
      EXPECT_EQ(rows->front().value, steps[i].expected);
      EXPECT_EQ(rows->front().version, static_cast<std::int64_t>(i + 1));
      // Compares the expected values before and after the step, not the submitted ones: for Max,
      // submitting 3 after 5 leaves 5 and reports nothing, although the version still goes up.
      const bool changed = !before || *before != steps[i].expected;
      ASSERT_EQ(changes.size(), changed ? 1u : 0u);
      auto lastAfter = storage_->lastStatChange();
      ASSERT_TRUE(lastAfter);
      if (changed) {
        EXPECT_EQ(changes[0].value, steps[i].expected);
        EXPECT_GT(changes[0].seq, *lastBefore);
        // The storage's latest change number must be the one just handed out. When nothing changed
        // it must stay as it was, so readers that follow the numbers see no empty step.
        EXPECT_EQ(*lastAfter, changes[0].seq);
      } else {
        EXPECT_EQ(*lastAfter, *lastBefore) << "no new change number";
      }
      before = steps[i].expected;
    }
  }
  // Several in one submission, one statistic twice: each sees the one before it.
  const srv::StatisticDef sum{"Stat-batch", A::Sum};
  std::vector<srv::StatChange> changes;
  // Stat-batch goes to 2 and then, in the same call, to 2 + 3 = 5 with version 2. Stat-max keeps
  // the 9 left by the steps above, so the submitted 1 gives a row in the answer but no change.
  // That leaves two changes for three rows.
  auto rows = storage_->updateStatistics(id, {{sum, 2}, {sum, 3}, {{"Stat-max", A::Max}, 1}}, changes);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].value, 2);
  EXPECT_EQ((*rows)[1].value, 5);
  EXPECT_EQ((*rows)[1].version, 2);
  EXPECT_EQ((*rows)[2].value, 9);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_LT(changes[0].seq, changes[1].seq);
  auto stored = storage_->statistics(id, {"Stat-batch", "Stat-sum"});
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ((*stored)[0].value, 5);
  EXPECT_EQ((*stored)[1].value, lo);
  // Seven Sum steps were submitted, and the version counted the ones that left the value alone
  // too.
  EXPECT_EQ((*stored)[1].version, 7);
}

// An unknown name makes the Api read the configuration again, but not if it did so a moment ago. A
// stream of unknown names therefore doesn't cost a read each, at the price of a new statistic
// being noticed up to a second late.
TEST_P(ServiceTest, StatisticsConfiguredLaterAreSeenWithoutAReadPerUnknownName) {
  Player p = login("device-late-stat");
  auto submitLevel = [&] {
    return call("stats/update", {{"statistics", {{{"name", "Level"}, {"value", 3}}}}}, p.ticket).code();
  };
  // Makes the configuration read at the start old enough for the first miss to read it again. That
  // read then holds back the next one.
  nowMs_ += 5'000;
  EXPECT_EQ(submitLevel(), 1212);  // unknown: the configuration is read again, and still lacks it
  admin({"set-statistic", "Level", "max"});
  EXPECT_EQ(submitLevel(), 1212) << "a miss right after a read does not read again";
  nowMs_ += 1'000;
  EXPECT_EQ(submitLevel(), 0) << "a second later the new statistic is found";
}

TEST_P(ServiceTest, LeaderboardsRankTiesByArrivalAndWindowsFitTheEdges) {
  std::vector<Player> ps;
  const int values[] = {50, 80, 80, 30, 100};
  for (int i = 0; i < 5; ++i) {
    ps.push_back(login("device-rank" + std::to_string(i), "P" + std::to_string(i)));
    submit(ps.back(), "Trophies", values[i]);
  }
  Player none = login("device-rank-none");
  auto id = [&](int i) { return ps[i].accountId; };

  Reply top = call("leaderboard/top", {{"statistic", "Trophies"}, {"maxResults", 10},
                                       {"profileConstraints", {{"showDisplayName", true}}}}, ps[0].ticket);
  using Board = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(board(top), (Board{{id(4), 0}, {id(1), 1}, {id(2), 2}, {id(0), 3}, {id(3), 4}}));
  EXPECT_EQ(top.data()["leaderboard"][0]["displayName"], "P4");
  EXPECT_EQ(top.data()["leaderboard"][0]["profile"]["displayName"], "P4");
  EXPECT_EQ(top.data()["leaderboard"][0]["value"], 100);

  auto around = [&](const Player& p, int count) {
    return board(call("leaderboard/around", {{"statistic", "Trophies"}, {"maxResults", count}}, p.ticket));
  };
  EXPECT_EQ(around(ps[4], 3), (Board{{id(4), 0}, {id(1), 1}, {id(2), 2}}));  // first place
  EXPECT_EQ(around(ps[3], 3), (Board{{id(2), 2}, {id(0), 3}, {id(3), 4}}));  // last place
  EXPECT_EQ(around(ps[2], 3), (Board{{id(1), 1}, {id(2), 2}, {id(0), 3}}));  // middle
  EXPECT_EQ(around(ps[2], 1), (Board{{id(2), 2}}));
  // Even windows put the extra place below the player.
  EXPECT_EQ(around(ps[2], 2), (Board{{id(2), 2}, {id(0), 3}}));
  EXPECT_EQ(around(ps[2], 4), (Board{{id(1), 1}, {id(2), 2}, {id(0), 3}, {id(3), 4}}));
  EXPECT_EQ(around(ps[3], 2), (Board{{id(0), 3}, {id(3), 4}}));
  EXPECT_EQ(around(none, 2), (Board{{id(3), 4}, {none.accountId, 5}}));
  EXPECT_EQ(around(ps[0], 50).size(), 5u);                                  // board smaller than asked
  EXPECT_EQ(around(none, 3), (Board{{id(0), 3}, {id(3), 4}, {none.accountId, 5}}));  // no value: after the last

  submit(ps[3], "Trophies", 80);  // reaches 80 last: behind the two earlier 80s
  EXPECT_EQ(around(ps[3], 1), (Board{{id(3), 3}}));
  EXPECT_EQ(call("leaderboard/top", {{"statistic", "Nope"}}, ps[0].ticket).code(), 1212);
  EXPECT_EQ(call("leaderboard/top", {{"statistic", "Trophies"}, {"maxResults", 0}}, ps[0].ticket).code(), 1000);
}

TEST_P(ServiceTest, FriendsAreCheckedListedAndRankedAmongThemselves) {
  Player a = login("device-fa", "Ann");
  Player b = login("device-fb", "Ben");
  Player c = login("device-fc", "Cat");
  submit(a, "Trophies", 10);
  submit(b, "Trophies", 30);
  submit(c, "Trophies", 20);

  EXPECT_EQ(call("friends/add", {{"friendAccountId", "0000000000000000"}}, a.ticket).code(), 1001);
  EXPECT_EQ(call("friends/add", {{"friendAccountId", a.accountId}}, a.ticket).code(), 1221);
  EXPECT_EQ(call("friends/add", {{"friendAccountId", b.accountId}}, a.ticket).status, 200);
  EXPECT_EQ(call("friends/add", {{"friendAccountId", b.accountId}}, a.ticket).code(), 1220);

  Json friends = call("friends/list", {{"profileConstraints", {{"showAvatarUrl", true}}}}, a.ticket).data()["friends"];
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0]["displayName"], "Ben");
  EXPECT_TRUE(friends[0]["profile"].contains("avatarUrl"));

  Reply fb = call("leaderboard/friends-around", {{"statistic", "Trophies"}, {"maxResults", 10}}, a.ticket);
  using Board = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(board(fb), (Board{{b.accountId, 0}, {a.accountId, 1}}));  // Cat is not a friend

  EXPECT_EQ(call("friends/remove", {{"friendAccountId", b.accountId}}, a.ticket).status, 200);
  EXPECT_EQ(call("friends/remove", {{"friendAccountId", b.accountId}}, a.ticket).code(), 1222);
  EXPECT_TRUE(call("friends/list", Json::object(), a.ticket).data()["friends"].empty());
}

TEST_P(ServiceTest, NewsTitleDataAndEvents) {
  admin({"add-news", "Old", "first"});
  nowMs_ += 1000;
  admin({"add-news", "New", "<b>second</b>"});
  admin({"set-title-data", "mpGameVersion", "3"});
  Player p = login("device-news");
  // Two items exist and one is asked for, so the answer must be the newer one.
  Json news = call("title/news", {{"count", 1}}, p.ticket).data()["news"];
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0]["title"], "New");
  EXPECT_EQ(news[0]["body"], "<b>second</b>");
  // A key without a value is left out of the answer rather than returned empty or refused.
  EXPECT_EQ(call("title/data", {{"keys", {"mpGameVersion", "missing"}}}, p.ticket).data()["data"],
            Json({{"mpGameVersion", "3"}}));
  Reply withInfo = call("login", {{"customId", "device-news"}, {"infoRequest", {{"titleData", true}}}});
  EXPECT_EQ(withInfo.data()["playerInfo"]["titleData"], Json({{"mpGameVersion", "3"}}));

  Reply ev = call("events/player", {{"eventName", "ShareGame"}, {"body", {{"ShareGame", "true"}}}}, p.ticket);
  EXPECT_EQ(ev.data()["timestampMs"], nowMs_);
  EXPECT_EQ(call("events/title", {{"eventName", "GameError"}, {"body", {{"AddFriendError", "x"}}}}, p.ticket).status,
            200);
  EXPECT_EQ(call("events/title", {{"eventName", "has space"}}, p.ticket).code(), 1000);
  // Two and not three: the event with a space in its name was refused before anything was stored.
  EXPECT_EQ(*storage_->eventCount(), 2);
}

// Bad input gets an ordinary error answer with a code that tells the kinds apart: 1000 for a
// malformed request, 1230 for a body that is too large and 1260 for an unknown operation.
TEST_P(ServiceTest, MalformedAndOversizedRequestsGetClearErrors) {
  Player p = login("device-bad");
  struct Case {
    std::string op, body;
    int code;
  };
  // The number 1e400 exceeds the range of a double. The oversized body is nothing but 65,537
  // spaces, which would also fail as JSON, so getting 1230 shows that the size is judged before
  // the parsing.
  const Case cases[] = {
      {"title/news", "not json", 1000},
      {"title/news", "[1,2]", 1000},
      {"title/news", "{\"count\": 1e400}", 1000},
      {"title/news", "{\"count\": 1000}", 1000},
      {"data/update", "{\"data\": {\"k\": \"\\u0000\"}}", 1000},
      {"title/news", std::string(64 * 1024 + 1, ' '), 1230},
      {"no/such/op", "{}", 1260},
  };
  // The message shows just the first 40 characters, which keeps the large body out of the test
  // log.
  for (const auto& c : cases) EXPECT_EQ(callRaw(c.op, c.body, p.ticket).code(), c.code) << c.op << " " << c.body.substr(0, 40);
  const char* badIds[] = {"short", "has space inside", "tab\there!", ""};
  for (const char* idText : badIds) EXPECT_EQ(call("login", {{"customId", idText}, {"createAccount", true}}).code(), 1000);
}

// Quotes and SQL in an identifier are data. The quoted id makes one account, the same on the
// second login and different from the plain one.
TEST_P(ServiceTest, IdentifiersWithQuotesAndSqlAreJustText) {
  Player plain = login("device-plain");
  Player quoted = login("x'OR'1'='1'--");
  Player again = login("x'OR'1'='1'--");
  EXPECT_NE(quoted.accountId, plain.accountId);
  EXPECT_EQ(again.accountId, quoted.accountId);
  EXPECT_EQ(call("data/get", {{"accountId", "' OR ''='"}}, plain.ticket).code(), 1000);  // spaces: not an id
  // Without spaces this text passes the format check and is looked up like any id. It matches
  // nobody, so the answer is 1001 and not 1000.
  EXPECT_EQ(call("friends/add", {{"friendAccountId", "'OR''='"}}, plain.ticket).code(), 1001);
}

// Five failures from one address cost nothing, and the sixth starts a delay during which even a
// login that would succeed gets 429. Another address is not affected.
TEST_P(ServiceTest, RepeatedFailedLoginsFromOneAddressAreSlowedDown) {
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(call("login", {{"customId", "missing-" + std::to_string(i)}}, "", "10.0.0.9").code(), 1001);
  EXPECT_EQ(call("login", {{"customId", "missing-x"}}, "", "10.0.0.9").code(), 1001);  // sixth failure: now blocked
  Reply blocked = call("login", {{"customId", "device-real"}, {"createAccount", true}}, "", "10.0.0.9");
  EXPECT_EQ(blocked.code(), 1231);
  EXPECT_EQ(blocked.status, 429);
  EXPECT_EQ(call("login", {{"customId", "device-real"}, {"createAccount", true}}, "", "10.0.0.10").status, 200);
  nowMs_ += 1000;  // the first delay is one second
  EXPECT_EQ(call("login", {{"customId", "device-real"}, {"createAccount", true}}, "", "10.0.0.9").status, 200);
}

TEST_P(ServiceTest, SecondInstanceOnTheSameStorageServesCurrentRanks) {
  auto other = makeApi(0);  // refresh before every read
  Player a = login("device-inst-a");
  Player b = login("device-inst-b");
  submit(a, "Trophies", 10);  // written through the first instance
  Reply seen = call("leaderboard/around", {{"statistic", "Trophies"}, {"maxResults", 1}}, a.ticket, "p1", other.get());
  ASSERT_EQ(seen.data()["leaderboard"].size(), 1u);
  EXPECT_EQ(seen.data()["leaderboard"][0]["position"], 0);
  Reply bWrites = call("stats/update", {{"statistics", {{{"name", "Trophies"}, {"value", 20}}}}}, b.ticket, "p1",
                       other.get());
  ASSERT_EQ(bWrites.status, 200);
  api_ = makeApi(0);  // a restart rebuilds the index from storage
  Reply after = call("leaderboard/around", {{"statistic", "Trophies"}, {"maxResults", 1}}, a.ticket);
  EXPECT_EQ(after.data()["leaderboard"][0]["position"], 1);
  Reply viaOther = call("leaderboard/top", {{"statistic", "Trophies"}}, a.ticket, "p1", other.get());
  EXPECT_EQ(viaOther.data()["leaderboard"][0]["accountId"], b.accountId);
}

TEST_P(ServiceTest, AnIdempotencyKeyPaysOnceUnderRetries) {
  Player p = login("device-idem");
  Json pay = {{"currency", "CN"}, {"amount", 30}, {"idempotencyKey", "reward-0001"}};
  Reply first = call("currency/subtract", pay, p.ticket);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.data()["balance"], 70);
  // Retries, sequential and concurrent, answer the first answer and change nothing.
  EXPECT_EQ(call("currency/subtract", pay, p.ticket).body, first.body);
  std::vector<std::thread> retries;
  std::atomic<int> same{0};
  for (int i = 0; i < 6; ++i)
    retries.emplace_back([&] {
      srv::ApiReply r = api_->handle({"currency/subtract", pay.dump(), p.ticket, "p1"});
      if (r.status == 200 && Json::parse(r.body) == first.body) ++same;
    });
  for (auto& t : retries) t.join();
  EXPECT_EQ(same.load(), 6);
  EXPECT_EQ(loginInfo("device-idem")["virtualCurrency"]["CN"], 70);

  // Concurrent first attempts of one new key: exactly one applies.
  Json take = {{"currency", "CN"}, {"amount", 5}, {"idempotencyKey", "bonus_race-1"}};
  std::vector<std::thread> racers;
  for (int i = 0; i < 6; ++i)
    racers.emplace_back([&] { api_->handle({"currency/subtract", take.dump(), p.ticket, "p1"}); });
  for (auto& t : racers) t.join();
  EXPECT_EQ(loginInfo("device-idem")["virtualCurrency"]["CN"], 65);

  // The key is per change: another key pays again; the same key for another change is refused.
  EXPECT_EQ(call("currency/subtract", {{"currency", "CN"}, {"amount", 30}, {"idempotencyKey", "reward-0002"}}, p.ticket)
                .data()["balance"], 35);
  EXPECT_EQ(call("currency/subtract", {{"currency", "CN"}, {"amount", 31}, {"idempotencyKey", "reward-0001"}}, p.ticket)
                .code(), 1000);
  // Keys belong to one account.
  Player other = login("device-idem-other");
  EXPECT_EQ(call("currency/subtract", pay, other.ticket).data()["balance"], 70);

  for (const Json& bad : {Json("short"), Json(std::string(65, 'k')), Json("has space1"), Json("semi;colon"),
                          Json(12345678), Json("")}) {
    Reply r = call("currency/subtract", {{"currency", "CN"}, {"amount", 1}, {"idempotencyKey", bad}}, p.ticket);
    EXPECT_EQ(r.code(), 1000) << bad.dump();
    EXPECT_TRUE(r.body["error"]["details"].contains("idempotencyKey")) << bad.dump();
  }
  EXPECT_EQ(loginInfo("device-idem")["virtualCurrency"]["CN"], 35);

  // Kept a week, then pruned: the same key is a new change again.
  nowMs_ += 6LL * 24 * 3600 * 1000;
  ASSERT_TRUE(api_->maintenance());
  Player back = login("device-idem");
  EXPECT_EQ(call("currency/subtract", pay, back.ticket).data()["balance"], 70);  // still the first answer
  EXPECT_EQ(loginInfo("device-idem")["virtualCurrency"]["CN"], 35);
  nowMs_ += 2LL * 24 * 3600 * 1000;
  ASSERT_TRUE(api_->maintenance());
  Player later = login("device-idem");
  EXPECT_EQ(call("currency/subtract", pay, later.ticket).data()["balance"], 5);
}

// Nobody logs in between the expiry and the pruning, so it must be maintenance() that deletes the
// row.
TEST_P(ServiceTest, ExpiredSessionsArePrunedWithoutALogin) {
  Player p = login("device-prune");
  nowMs_ += 24LL * 3600 * 1000 + 1;
  EXPECT_EQ(call("title/news", Json::object(), p.ticket).code(), 1202);
  ASSERT_TRUE(api_->maintenance());
  // Sessions are stored under the hash of the ticket, so the lookup needs the hash. The outer
  // result says whether the query worked, the inner one whether there is a row.
  auto row = storage_->session(srv::sha256Hex(p.ticket));
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->has_value());
  // Lets the Api's remembered check go stale, so that it looks in storage again. With the row
  // gone, the answer changes from expired, 1202, to unknown, 1201.
  nowMs_ += srv::ServiceSettings{}.sessionTrustMs + 1;
  EXPECT_EQ(call("title/news", Json::object(), p.ticket).code(), 1201);  // now simply unknown
}

// Uses an instance of its own with a quota of 3. The logins go through the usual instance, and
// their tickets work here because sessions are in the shared storage.
TEST_P(ServiceTest, PlayerEventsHaveAnHourlyQuota) {
  srv::ServiceSettings s;
  s.clock = [this] { return nowMs_; };
  s.maxEventsPerPlayerPerHour = 3;
  srv::Api api(*storage_, s);
  ASSERT_TRUE(api.start());
  Player p = login("device-events");
  Player q = login("device-events-2");
  Json event = {{"eventName", "Tap"}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call("events/player", event, p.ticket, "p1", &api).status, 200);
  // A title event is refused after three player events, so the two operations draw on one quota.
  Reply over = call("events/title", event, p.ticket, "p1", &api);
  EXPECT_EQ(over.status, 429);
  EXPECT_EQ(over.code(), 1231);
  EXPECT_EQ(call("events/player", event, q.ticket, "p1", &api).status, 200);  // per player
  nowMs_ += 3600'000;
  EXPECT_EQ(call("events/player", event, p.ticket, "p1", &api).status, 200);
}

// The address changes with each attempt, so no address collects enough failures to be slowed down,
// and it must be the account that is counted.
TEST_P(ServiceTest, FailedLoginsAreThrottledPerAccountAcrossAddresses) {
  Player p = login("device-target");
  admin({"ban", p.accountId});
  for (int i = 0; i < 6; ++i) {
    Reply banned = call("login", {{"customId", "device-target"}}, "", "10.1.0." + std::to_string(i));
    EXPECT_EQ(banned.code(), 1002);
    EXPECT_EQ(banned.status, 403);
  }
  Reply throttled = call("login", {{"customId", "device-target"}}, "", "10.1.0.99");
  // The seventh attempt gets 1231 instead of the ban's 1002. The next login uses the same new
  // address for a different account and passes, which rules the address out as the cause.
  EXPECT_EQ(throttled.code(), 1231);
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(call("login", {{"customId", "device-bystander"}, {"createAccount", true}}, "", "10.1.0.99").status, 200);
}

TEST_P(ServiceTest, AdminCommandsLookAfterPlayers) {
  Player a = login("device-adm-a", "Alice");
  nowMs_ += 1000;
  Player b = login("device-adm-b", "Bob");
  nowMs_ += 1000;
  Player c = login("device-adm-c", "Carol");
  submit(a, "Trophies", 30);
  submit(b, "Trophies", 50);
  submit(c, "Trophies", 30);  // tied with Alice, who was first
  ASSERT_EQ(call("data/update", {{"data", {{"note", "7"}}}}, a.ticket).status, 200);

  auto run = [&](const std::vector<std::string>& cmd, int expect = 0) {
    std::ostringstream out, err;
    EXPECT_EQ(srv::runAdminCommand(*storage_, cmd, out, err), expect) << cmd[0] << ": " << err.str();
    return expect == 0 ? out.str() : err.str();
  };
  std::string page = run({"list-players", "--page-size", "2"});
  EXPECT_NE(page.find("page 1 of 2 (3 players)"), std::string::npos) << page;
  EXPECT_LT(page.find(c.accountId), page.find(b.accountId));  // latest login first
  EXPECT_EQ(page.find(a.accountId), std::string::npos);
  std::string byName = run({"list-players", "--by", "name", "--page", "2", "--page-size", "2"});
  EXPECT_NE(byName.find(c.accountId), std::string::npos) << byName;  // Alice, Bob | Carol
  run({"list-players", "--by", "age"}, 2);

  Json shown = Json::parse(run({"show-player", a.accountId}));
  EXPECT_EQ(shown["profile"]["displayName"], "Alice");
  EXPECT_EQ(shown["statistics"]["Trophies"], 30);
  EXPECT_EQ(shown["currencies"]["CN"], 100);
  EXPECT_EQ(shown["userDataKeys"], Json::array({"note"}));
  EXPECT_NE(run({"show-player", "NOSUCHACCOUNT"}, 1).find("NOSUCHACCOUNT"), std::string::npos);

  std::string top = run({"leaderboard", "Trophies", "--top", "2"});
  auto hasLine = [](const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex("\n" + pattern + "\n"));
  };
  EXPECT_TRUE(hasLine(top, "1 +50 +" + b.accountId + " +Bob")) << top;
  EXPECT_TRUE(hasLine(top, "2 +30 +" + a.accountId + " +Alice")) << top;
  EXPECT_EQ(top.find(c.accountId), std::string::npos);
  std::string around = run({"leaderboard", "Trophies", "--around", c.accountId, "--size", "1"});
  EXPECT_TRUE(hasLine(around, "3 +30 +" + c.accountId + " +Carol")) << around;

  // A ban refuses logins with a clear error and ends the sessions (a renewal then hears the
  // ban); an unban lifts it for new logins only.
  run({"ban", b.accountId});
  nowMs_ += srv::ServiceSettings{}.sessionTrustMs + 1;  // sessions checked before are read again
  EXPECT_EQ(call("title/news", Json::object(), b.ticket).code(), 1201);
  Reply refused = call("login", {{"customId", "device-adm-b"}});
  EXPECT_EQ(refused.code(), 1002);
  EXPECT_NE(refused.body["error"]["message"].get<std::string>().find("banned"), std::string::npos);
  EXPECT_NE(run({"list-players"}).find("yes"), std::string::npos);
  run({"unban", b.accountId});
  EXPECT_EQ(call("title/news", Json::object(), b.ticket).code(), 1201);
  EXPECT_EQ(call("login", {{"customId", "device-adm-b"}}).status, 200);

  // Resets reach the ranks of a running server.
  auto running = makeApi(0);  // pulls others' changes before every read
  auto reset = [&](const std::string& who) {
    run({"reset-statistic", "Trophies", who});
    if (redis_) {
      ASSERT_TRUE(redis_->rebuild());  // what `admin --ranks URL reset-statistic` does
    }
  };
  reset(b.accountId);
  auto onTop = [&] {
    return call("leaderboard/top", {{"statistic", "Trophies"}, {"maxResults", 1}}, a.ticket, "p1", running.get())
        .data()["leaderboard"][0];
  };
  EXPECT_EQ(onTop()["accountId"], a.accountId);
  reset("--all");
  EXPECT_EQ(onTop()["value"], 0);
  EXPECT_EQ(Json::parse(run({"show-player", c.accountId}))["statistics"]["Trophies"], 0);
}

TEST_P(ServiceTest, TheBuiltInTitleConfigurationFillsAnEmptyDatabaseOnce) {
  auto fresh = freshStorage();
  ASSERT_TRUE(fresh);
  auto applied = srv::applyTitleConfigIfEmpty(*fresh, srv::builtInTitleConfig(), nowMs_);
  ASSERT_TRUE(applied);
  EXPECT_TRUE(*applied);
  ASSERT_TRUE(fresh->putCurrencyDef({"CN", 5}));  // the operator's change stays
  applied = srv::applyTitleConfigIfEmpty(*fresh, srv::builtInTitleConfig(), nowMs_);
  EXPECT_FALSE(*applied);
  std::map<std::string, srv::Aggregation> stats;
  auto defs = fresh->statisticDefs();
  ASSERT_TRUE(defs);
  for (auto& d : *defs) stats[d.name] = d.aggregation;
  EXPECT_EQ(stats, (std::map<std::string, srv::Aggregation>{{"HighScore", srv::Aggregation::Max},
                                                              {"HighScoreEasy", srv::Aggregation::Max},
                                                              {"HighScoreHard", srv::Aggregation::Max},
                                                              {"Score", srv::Aggregation::Sum},
                                                              {"WastedFlips", srv::Aggregation::Last}}));
  EXPECT_EQ(fresh->currencyDefs()->at(0).startingBalance, 5);
}

// SetUp reads these names, so a new one must begin with its storage and end in "_redis" if the
// ranks go there. They also become part of the test names, where only letters, digits and
// underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Storages, ServiceTest, ::testing::Values("sqlite", "postgres", "sqlite_redis", "postgres_redis"),
                         [](const auto& info) { return info.param; });

// Ranks in Redis are caught up from storage, which stays the truth.
class RedisRanksTest : public ServiceTest {
 protected:
  std::vector<std::pair<std::string, int>> top(const Player& p) {
    return board(call("leaderboard/top", {{"statistic", "Trophies"}, {"maxResults", 10}}, p.ticket));
  }
};

TEST_P(RedisRanksTest, ARestartedOrUnreachableRedisIsFilledAgainFromStorage) {
  Player a = login("device-redis-a"), b = login("device-redis-b"), c = login("device-redis-c");
  submit(a, "Trophies", 10);
  submit(b, "Trophies", 20);
  redisServer_->stop();
  submit(c, "Trophies", 30);  // storage takes it; Redis cannot
  EXPECT_EQ(redis_->pending(), 1u);
  EXPECT_EQ(call("leaderboard/top", {{"statistic", "Trophies"}}, a.ticket).status, 503);
  EXPECT_FALSE(redis_->maintain());
  ASSERT_TRUE(redisServer_->start());  // empty: everything was lost
  submit(a, "Trophies", 15);          // a fresh Redis sees only this until the upkeep runs
  using Board = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(top(a), (Board{{a.accountId, 0}}));
  ASSERT_TRUE(redis_->maintain());
  EXPECT_EQ(redis_->pending(), 0u);
  EXPECT_EQ(top(a), (Board{{c.accountId, 0}, {b.accountId, 1}, {a.accountId, 2}}));
}

TEST_P(RedisRanksTest, AChangeCommittedButNeverSentIsCaughtUpOnceItsTransactionMustHaveEnded) {
  Player a = login("device-lost-a"), b = login("device-lost-b");
  submit(a, "Trophies", 10);
  auto bRow = storage_->accountByPublicId(b.accountId);
  ASSERT_TRUE(bRow && *bRow);
  // What an instance killed between its commit and its Redis update leaves behind.
  std::vector<srv::StatChange> unsent;
  ASSERT_TRUE(storage_->updateStatistics((*bRow)->rowId, {{{"Trophies", srv::Aggregation::Max}, 50}}, unsent));
  using Board = std::vector<std::pair<std::string, int>>;
  ASSERT_TRUE(redis_->maintain());
  EXPECT_EQ(top(a), (Board{{a.accountId, 0}})) << "too recent: its transaction could still be running";
  nowMs_ += srv::RedisRanksSettings{}.catchUpLagMs;
  ASSERT_TRUE(redis_->maintain());
  EXPECT_EQ(top(a), (Board{{b.accountId, 0}, {a.accountId, 1}}));
}

TEST_P(RedisRanksTest, RebuildReplacesWhateverRedisHeldWithStorage) {
  Player a = login("device-rebuild-a"), b = login("device-rebuild-b");
  submit(a, "Trophies", 10);
  auto bRow = storage_->accountByPublicId(b.accountId);
  ASSERT_TRUE(bRow && *bRow);
  // b has no value in storage; Redis claims one.
  const std::string stray = "0000000000000001:" + std::to_string((*bRow)->rowId);
  srv::RedisConnection raw(*srv::parseRedisUrl(redisServer_->url()), 1000);
  ASSERT_TRUE(raw.command({"ZADD", "memory:z:Trophies", "99", stray}));
  using Board = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(top(a), (Board{{b.accountId, 0}, {a.accountId, 1}}));
  ASSERT_TRUE(redis_->rebuild());
  EXPECT_EQ(top(a), (Board{{a.accountId, 0}}));
  // A second instance on a filled Redis starts without filling it again.
  ASSERT_TRUE(raw.command({"ZADD", "memory:z:Trophies", "99", stray}));
  auto other = makeApi();
  EXPECT_EQ(board(call("leaderboard/top", {{"statistic", "Trophies"}}, a.ticket, "p1", other.get())).size(), 2u);
}

// One Redis, two databases one after the other (a staging instance pointed at production's
// Redis, a restore): the second refills it rather than rank its players by the first one's rows.
TEST_P(RedisRanksTest, AnInstanceOnAnotherDatabaseRefillsARedisFilledFromTheFirst) {
  Player a = login("device-first-db");
  submit(a, "Trophies", 10);
  api_.reset();
  auto other = freshStorage();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->putStatisticDef({"Trophies", srv::Aggregation::Max}));
  storage_ = std::move(other);
  api_ = makeApi();
  ASSERT_TRUE(api_);
  Player b = login("device-second-db");  // the same row id as `a` had in the first database
  using Board = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(top(b), Board{}) << "the first database's value shows under the second's player";
  submit(b, "Trophies", 3);
  EXPECT_EQ(top(b), (Board{{b.accountId, 0}}));
}

// --- moving an account to another device ---

TEST_P(ServiceTest, ATransferCodeMovesTheAccountOnceAndTheOldDeviceStartsOver) {
  Player old = login("device-old-phone", "Alice");
  submit(old, "Trophies", 42);
  Reply made = call("account/transfer-code", Json::object(), old.ticket);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  const std::string code = made.data()["code"];
  EXPECT_TRUE(std::regex_match(code, std::regex("[" + std::string(srv::kTransferAlphabet) + "]{5}-[" +
                                                std::string(srv::kTransferAlphabet) + "]{5}")))
      << code;
  EXPECT_EQ(made.data()["expiresMs"].get<std::int64_t>(), nowMs_ + 24LL * 3600 * 1000);

  // Typed on the new device as a player types it: lower case, the dash left out.
  std::string typed = code.substr(0, 5) + " " + code.substr(6);
  for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Reply moved = call("login", {{"customId", "device-new-phone"}, {"createAccount", true}, {"transferCode", typed},
                               {"infoRequest", {{"statistics", true}, {"accountInfo", true}}}});
  ASSERT_EQ(moved.status, 200) << moved.body.dump();
  EXPECT_EQ(moved.data()["accountId"], old.accountId);
  EXPECT_FALSE(moved.data()["newlyCreated"].get<bool>());
  EXPECT_EQ(moved.data()["playerInfo"]["accountInfo"]["titleInfo"]["displayName"], "Alice");
  // The new device logs in as the account from now on, without the code.
  EXPECT_EQ(call("login", {{"customId", "device-new-phone"}}).data()["accountId"], old.accountId);

  // The old device's session ends, and its next login makes a new guest.
  EXPECT_EQ(call("stats/get", Json::object(), old.ticket).code(), 1201);
  Reply fresh = call("login", {{"customId", "device-old-phone"}, {"createAccount", true}});
  ASSERT_EQ(fresh.status, 200);
  EXPECT_NE(fresh.data()["accountId"], old.accountId);
  EXPECT_TRUE(fresh.data()["newlyCreated"].get<bool>());

  // Single use: the code is spent.
  Reply again = call("login", {{"customId", "device-third-phone"}, {"createAccount", true}, {"transferCode", code}});
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.code(), 1320);
}

TEST_P(ServiceTest, ExpiredGuessedReplacedAndMistypedTransferCodesAreRefused) {
  Player a = login("device-refused-a");
  auto newCode = [&] { return call("account/transfer-code", Json::object(), a.ticket).data()["code"].get<std::string>(); };
  auto redeem = [&](const std::string& device, const std::string& code, const std::string& peer) {
    return call("login", {{"customId", device}, {"createAccount", true}, {"transferCode", code}}, "", peer);
  };
  // Each case from its own address, so the attempt limit stays out of it.
  const std::string expired = newCode();
  nowMs_ += 24LL * 3600 * 1000;
  EXPECT_EQ(redeem("device-refused-b", expired, "a1").code(), 1320) << "expired";
  a = login("device-refused-a");  // the session lapsed with the day
  const std::string replaced = newCode();
  const std::string current = newCode();
  EXPECT_EQ(redeem("device-refused-b", replaced, "a2").code(), 1320) << "a newer code voids the last";
  std::string guessed = current;
  guessed[0] = guessed[0] == 'A' ? 'C' : 'A';
  EXPECT_EQ(redeem("device-refused-b", guessed, "a3").code(), 1320) << "guessed";
  for (const char* bad : {"", "ABCDE", "ABCDE-FGHJK-MN", "0OI1L-5S8B2", "ABCDE'; DROP TABLE accounts"})
    EXPECT_EQ(redeem("device-refused-b", bad, "a4").code(), 1320) << bad;
  // A device with an account of its own keeps it: the code stays good for a new device.
  login("device-refused-c");
  Reply taken = redeem("device-refused-c", current, "a5");
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.code(), 1321);
  // Nothing refused above created an account or moved one.
  EXPECT_EQ(call("login", {{"customId", "device-refused-b"}}).code(), 1001);
  EXPECT_EQ(call("login", {{"customId", "device-refused-a"}}).data()["accountId"], a.accountId);
  EXPECT_EQ(redeem("device-refused-b", current, "a6").data()["accountId"], a.accountId);
}

TEST_P(ServiceTest, TransferCodeAttemptsAreLimitedPerAddressAndPerCode) {
  Player a = login("device-limit-a");
  const std::string code = call("account/transfer-code", Json::object(), a.ticket).data()["code"];
  std::string wrong = code;
  wrong[1] = wrong[1] == 'A' ? 'C' : 'A';
  auto redeem = [&](const std::string& c, const std::string& peer) {
    return call("login", {{"customId", "device-limit-new"}, {"createAccount", true}, {"transferCode", c}}, "", peer);
  };
  // Guessing from one address: a few free tries, then the address must wait, even with the right code.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(redeem(wrong, "guesser").code(), 1320) << i;
  Reply limited = redeem(code, "guesser");
  EXPECT_EQ(limited.status, 429);
  EXPECT_GT(std::stoll(limited.body["error"]["details"]["retryAfterMs"][0].get<std::string>()), 0);
  // One code tried from many addresses is limited too.
  std::string other = code;
  other[2] = other[2] == 'A' ? 'C' : 'A';
  for (int i = 0; i < 6; ++i) ASSERT_EQ(redeem(other, "spread" + std::to_string(i)).code(), 1320) << i;
  EXPECT_EQ(redeem(other, "spread-last").status, 429);
  // Elsewhere the right code still works, and once the wait is over the guesser's address may try again.
  EXPECT_EQ(redeem(code, "owner").data()["accountId"], a.accountId);
  nowMs_ += 60'000;
  EXPECT_EQ(redeem(wrong, "guesser").code(), 1320);
}

// --- what the service keeps about a player ---

class PlayerTables {
 public:
  explicit PlayerTables(const std::string& url) {
    if (url.starts_with("sqlite:")) conn_ = std::make_unique<srv::SqliteConnection>(url.substr(7));
    else conn_ = std::make_unique<srv::PgConnection>(url.substr(9));
  }
  std::vector<std::string> tables() {
    const char* sql = dynamic_cast<srv::SqliteConnection*>(conn_.get())
                          ? "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                          : "SELECT table_name::text FROM information_schema.tables WHERE table_schema = current_schema()";
    std::vector<std::string> out;
    for (auto& row : run(sql, {}).rows) out.push_back(row.str(0));
    return out;
  }
  std::int64_t rowsOf(const std::string& table, const std::vector<std::string>& columns, std::int64_t rowId) {
    std::string where;
    for (const auto& c : columns) where += (where.empty() ? "" : " OR ") + c + " = $1";
    auto r = run("SELECT COUNT(*) FROM " + table + " WHERE " + where, {rowId});
    return r.rows.empty() ? -1 : r.rows[0].i64(0);
  }

 private:
  srv::SqlResult run(const std::string& sql, std::vector<srv::SqlParam> params) {
    auto r = conn_->run(sql, params);
    EXPECT_TRUE(r.ok()) << sql << ": " << r.message;
    return r;
  }
  std::unique_ptr<srv::SqlConnection> conn_;
};

// How each table of the schema names a player. A new table must be added here (the test fails
// until it is), so that a deletion cannot leave its rows behind unnoticed.
const std::map<std::string, std::vector<std::string>> kPlayerColumns = {
    {"accounts", {"id"}},           {"sessions", {"account"}},         {"balances", {"account"}},
    {"user_data", {"account"}},     {"statistics", {"account"}},       {"friends", {"account", "friend"}},
    {"events", {"account"}},        {"currency_requests", {"account"}}, {"session_revocations", {"account"}},
    {"games", {"account"}},         {"game_refusals", {"account"}},    {"best_games", {"account"}},
    {"account_xp", {"account"}},    {"rewards_paid", {"account"}},     {"transfer_codes", {"account"}},
    {"shop_inventory", {"account"}},    {"play_progress", {"account"}},    {"played_games", {"account"}},
};
// Tables that hold nothing of any player.
const std::set<std::string> kTitleTables = {"schema_version", "currency_defs", "statistic_defs", "stat_clock",
                                            "title_data",     "news",          "storage_identity", "server_secrets"};

TEST_P(ServiceTest, DeletingAPlayerLeavesNothingBehindAndTheExportListedEverything) {
  Player a = login("device-delete-a", "Alice"), b = login("device-delete-b", "Bob");
  auto aRow = (*storage_->accountByPublicId(a.accountId))->rowId;
  // Something of Alice's in as many tables as the game writes.
  ASSERT_EQ(call("data/update", {{"data", {{"theme", "dark"}}}}, a.ticket).status, 200);
  ASSERT_EQ(call("data/update", {{"data", {{"guestAvatarID", "3"}}}, {"permission", "Public"}}, a.ticket).status, 200);
  submit(a, "Trophies", 42);
  submit(b, "Trophies", 7);
  ASSERT_EQ(call("friends/add", {{"friendAccountId", b.accountId}}, a.ticket).status, 200);
  ASSERT_EQ(call("friends/add", {{"friendAccountId", a.accountId}}, b.ticket).status, 200);
  ASSERT_EQ(call("currency/add", {{"currency", "CN"}, {"amount", 50}, {"reason", "achievement:add1friend"},
                                  {"idempotencyKey", "pay-once-1"}},
                 a.ticket)
                .status,
            200);
  ASSERT_EQ(call("events/player", {{"eventName", "Login"}}, a.ticket).status, 200);
  ASSERT_EQ(call("account/transfer-code", Json::object(), a.ticket).status, 200);
  Reply started = call("game/start", {{"board", "Normal"}}, a.ticket);
  ASSERT_EQ(started.status, 200);
  const Json deal = started.data()["deal"];
  std::mt19937_64 rng(7);
  auto game = testsupport::playGame(std::stoull(deal["seed"].get<std::string>()), Difficulty::Normal, rng);
  nowMs_ += game.log.endMs + 2'000;
  ASSERT_EQ(call("stats/update", {{"statistics", {{{"name", "HighScore"}, {"value", game.result.score}}}},
                                  {"game", {{"deal", deal}, {"log", game.log.toJson()}}}},
                 a.ticket)
                .status,
            200);

  PlayerTables db(url_);
  std::map<std::string, std::int64_t> before;
  for (const auto& table : db.tables()) {
    if (kTitleTables.count(table)) continue;
    auto columns = kPlayerColumns.find(table);
    ASSERT_NE(columns, kPlayerColumns.end()) << "table " << table << " is new: say here how it names a player";
    if (std::int64_t n = db.rowsOf(table, columns->second, aRow); n > 0) before[table] = n;
  }
  for (const char* table : {"accounts", "sessions", "balances", "user_data", "statistics", "friends", "events",
                            "currency_requests", "games", "played_games", "best_games", "account_xp", "rewards_paid",
                            "transfer_codes"})
    EXPECT_TRUE(before.count(table)) << "the fixture left " << table << " empty";

  Reply exported = call("account/export", Json::object(), a.ticket);
  ASSERT_EQ(exported.status, 200) << exported.body.dump();
  const Json& records = exported.data()["records"];
  EXPECT_EQ(records["accounts"][0]["display_name"], "Alice");
  EXPECT_EQ(records["accounts"][0]["custom_hash"], "(a one-way hash of a credential)");
  std::map<std::string, std::int64_t> listed;
  for (auto& [table, rows] : records.items()) listed[table] = static_cast<std::int64_t>(rows.size());

  EXPECT_EQ(call("account/delete", Json::object(), a.ticket).code(), 1000) << "deleting needs a confirmation";
  Reply deleted = call("account/delete", {{"confirm", true}}, a.ticket);
  ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
  std::map<std::string, std::int64_t> removed;
  for (auto& [table, count] : deleted.data()["removed"].items()) removed[table] = count.get<std::int64_t>();
  // The export listed exactly what was there, and the deletion removed exactly that.
  EXPECT_EQ(listed, before);
  EXPECT_EQ(removed, before);
  for (const auto& table : db.tables()) {
    if (auto columns = kPlayerColumns.find(table); columns != kPlayerColumns.end()) {
      EXPECT_EQ(db.rowsOf(table, columns->second, aRow), 0) << table;
    }
  }

  // Gone from the boards, here and on another instance; Bob keeps his place and loses a friend.
  using Board = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(board(call("leaderboard/top", {{"statistic", "Trophies"}}, b.ticket)), (Board{{b.accountId, 0}}));
  auto other = makeApi();
  EXPECT_EQ(board(call("leaderboard/top", {{"statistic", "Trophies"}}, b.ticket, "p1", other.get())),
            (Board{{b.accountId, 0}}));
  EXPECT_TRUE(call("friends/list", Json::object(), b.ticket).data()["friends"].empty());
  if (redisServer_) {
    srv::RedisConnection raw(*srv::parseRedisUrl(redisServer_->url()), 1000);
    auto keys = raw.command({"KEYS", "memory:h:*"});
    ASSERT_TRUE(keys);
    for (const auto& key : keys->items) {
      auto held = raw.command({"HEXISTS", key.text, std::to_string(aRow)});
      ASSERT_TRUE(held);
      EXPECT_EQ(held->integer, 0) << key.text;
    }
    auto zsets = raw.command({"KEYS", "memory:z:*"});
    ASSERT_TRUE(zsets);
    for (const auto& key : zsets->items) {
      auto members = raw.command({"ZRANGE", key.text, "0", "-1"});
      ASSERT_TRUE(members);
      for (const auto& m : members->items) EXPECT_FALSE(m.text.ends_with(":" + std::to_string(aRow))) << key.text;
    }
  }
  // The ticket is dead and the device starts over as a new guest.
  EXPECT_EQ(call("stats/get", Json::object(), a.ticket).code(), 1201);
  Reply fresh = call("login", {{"customId", "device-delete-a"}, {"createAccount", true}});
  EXPECT_TRUE(fresh.data()["newlyCreated"].get<bool>());
  EXPECT_NE(fresh.data()["accountId"], a.accountId);
}

TEST_P(ServiceTest, AdminExportsAndDeletesAPlayerForSupport) {
  Player a = login("device-admin-del", "Carol");
  submit(a, "Trophies", 5);
  std::ostringstream out, err;
  ASSERT_EQ(srv::runAdminCommand(*storage_, {"export-player", a.accountId}, out, err), 0) << err.str();
  Json exported = Json::parse(out.str());
  EXPECT_EQ(exported["records"]["accounts"][0]["display_name"], "Carol");
  EXPECT_EQ(exported["records"]["statistics"].size(), 1u);
  std::ostringstream out2;
  ASSERT_EQ(srv::runAdminCommand(*storage_, {"delete-player", a.accountId}, out2, err), 0) << err.str();
  Json removed = Json::parse(out2.str())["removed"];
  EXPECT_EQ(removed["accounts"], 1);
  EXPECT_EQ(removed["statistics"], 1);
  EXPECT_FALSE(*storage_->accountByPublicId(a.accountId));
  std::ostringstream out3, err3;
  EXPECT_EQ(srv::runAdminCommand(*storage_, {"delete-player", a.accountId}, out3, err3), 1);
  EXPECT_NE(err3.str().find("no player"), std::string::npos);
}

// Both parameters end in "_redis", so redisServer_ and redis_ are set in these tests and can be
// used without a check. The suite runs its own tests only, not those of ServiceTest again.
INSTANTIATE_TEST_SUITE_P(Storages, RedisRanksTest, ::testing::Values("sqlite_redis", "postgres_redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
