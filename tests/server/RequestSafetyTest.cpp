// What outside input can do to the service: bodies nested without limit, random and truncated
// bodies through the whole request path, a full disk, forged forwarding headers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>

#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/SqliteConnection.h"
#include "server/SqliteStorage.h"
#include "server/TitleConfig.h"
#include "server/TrustedProxies.h"
#include "tests/server/support/TestPostgres.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Runs the request path in process, with no sockets: an Api over a SQLite file in a temporary
// folder, the built-in title applied, and one account already logged in. Tests pass its ticket as
// the third field of a request, and leave that field empty for a login.
class RequestSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    dir_ = testsupport::makeTempDir("memory-safety-");
    storage_ = std::make_unique<srv::SqliteStorage>(dir_ + "/db.sqlite");
    ASSERT_TRUE(storage_->open());
    // The title goes into the storage after it opens and before the Api starts on it.
    ASSERT_TRUE(srv::applyTitleConfig(*storage_, srv::builtInTitleConfig(), 0));
    api_ = std::make_unique<srv::Api>(*storage_, srv::ServiceSettings{});
    ASSERT_TRUE(api_->start());
    // This login creates the account; later bodies naming the same customId find it, so they can
    // expect 200 without asking for creation.
    auto r = api_->handle({"login", R"({"customId":"device-safety","createAccount":true})", "", "p"});
    ASSERT_EQ(r.status, 200);
    ticket_ = Json::parse(r.body)["data"]["sessionTicket"];
  }
  void TearDown() override {
    // The order matters: the Api was built on a reference to the storage, so it goes first, and
    // the storage closes its file before the folder is deleted.
    api_.reset();
    storage_.reset();
    fs::remove_all(dir_);
  }

  std::string dir_, ticket_;
  std::unique_ptr<srv::SqliteStorage> storage_;
  std::unique_ptr<srv::Api> api_;
};

// Puts `depth` opening characters before `inner` and as many closing ones after it. The two
// characters need not match, which the random test uses to build broken nests.
std::string nested(int depth, char open, char close, const std::string& inner) {
  return std::string(depth, open) + inner + std::string(depth, close);
}

// The limit is probed from both sides. The login object is level 1, so 31 arrays inside it reach
// level 32 and pass, while 32 arrays reach level 33 and get 400. Brackets inside a string open no
// level, and the run of backslashes checks that escapes do not confuse where that string ends.
TEST_F(RequestSafety, BodiesNestedDeeperThan32LevelsAreRefusedBeforeParsing) {
  struct Case {
    std::string body;
    int status;
  };
  // The login body itself is level 1.
  const Case cases[] = {
      {std::string(20 * 1024, '['), 400},  // no login needed to send it
      {nested(20'000, '[', ']', ""), 400},
      {R"({"customId":"device-safety","x":)" + nested(31, '[', ']', "1") + "}", 200},
      {R"({"customId":"device-safety","x":)" + nested(32, '[', ']', "1") + "}", 400},
      {R"({"customId":"device-safety","x":")" + std::string(100, '[') + R"("})", 200},  // inside a string
      {R"({"customId":"device-safety","x":")" + std::string(50, '\\') + R"("})", 200},
  };
  for (const auto& c : cases) {
    srv::ApiReply r = api_->handle({"login", c.body, "", "p"});
    EXPECT_EQ(r.status, c.status) << c.body.substr(0, 80);
    if (c.status == 400) {
      EXPECT_EQ(Json::parse(r.body)["error"]["code"], 1000);
    }
  }
}

// Each round takes a valid body and damages it in one of four ways, chosen by i % 4, so each way
// gets 1000 of the 4000 rounds. The fixed seed makes a failing body come back on a rerun.
TEST_F(RequestSafety, RandomAndTruncatedBodiesAlwaysGetAJsonAnswer) {
  const std::string valid[] = {
      R"({"customId":"device-safety","createAccount":true,"infoRequest":{"virtualCurrency":true,"statistics":true}})",
      R"({"currency":"CN","amount":3,"idempotencyKey":"fuzz-key-01"})",
      R"({"statistics":[{"name":"HighScore","value":12},{"name":"Score","value":-4}]})",
      R"({"data":{"playerXP":"10","note":"\u00e9\ud83d\ude00"},"permission":"Public"})",
      R"({"eventName":"Tap","body":{"k":"v","n":{"deep":[1,2,{"x":null}]}}})",
      R"({"statistic":"HighScore","maxResults":5,"profileConstraints":{"showDisplayName":true}})",
  };
  const char* ops[] = {"login", "currency/add", "stats/update", "data/update", "events/player", "leaderboard/around"};
  const std::string alphabet = "{}[]\":,0123456789-.eE truefalsnl\\u\x01\xff\xc3\xa9";
  std::mt19937 rng(20261223);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  int answered = 0;
  for (int i = 0; i < 4000; ++i) {
    // One index picks both the body and the operation, so valid[k] must stay in step with ops[k];
    // otherwise most bodies would be turned down for their fields before reaching the deeper
    // handling.
    std::size_t k = pick(std::size(valid));
    std::string body = valid[k];
    switch (i % 4) {
      // The + 1 lets the cut fall anywhere from an empty body to the whole, unchanged one.
      case 0: body = body.substr(0, pick(body.size() + 1)); break;  // truncated
      case 1:  // a few bytes changed
        for (int n = 0; n < 3; ++n) body[pick(body.size())] = alphabet[pick(alphabet.size())];
        break;
      case 2: {  // random text from JSON's alphabet
        body.clear();
        for (std::size_t n = pick(200); n > 0; --n) body += alphabet[pick(alphabet.size())];
        break;
      }
      case 3: {  // a value replaced by a nest of random depth
        // The first colon follows the first key, so what is kept is a prefix such as {"customId":
        // and the nest becomes its value. Depth 0 leaves no value at all, and a nest opened with {
        // but closed with ] is malformed.
        std::size_t at = body.find(':');
        int depth = static_cast<int>(pick(60));
        body = body.substr(0, at + 1) + nested(depth, pick(2) ? '[' : '{', ']', "") + "}";
        break;
      }
    }
    srv::ApiReply r = api_->handle({ops[k], body, ticket_, "p"});
    // With exceptions off, an unparsable answer becomes a discarded value, which fails is_object()
    // below and prints the body instead of throwing out of the test.
    Json j = Json::parse(r.body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.body;
    ASSERT_TRUE(r.status == 200 ? j.contains("data") : j.contains("error")) << r.body;
    // Refusals are fine here, but a 500 would mean that a body got past the checks and failed
    // somewhere inside.
    ASSERT_NE(r.status, 500) << ops[k] << " " << body;
    ++answered;
  }
  EXPECT_EQ(answered, 4000);
}

TEST_F(RequestSafety, AFullDiskAnswers503AndReadsGoOn) {
  // The same file through connections limited to the pages it has now: the next write that
  // needs a page finds the database full, exactly as on a full disk.
  auto pages = [&] {
    // The probe connection lives only inside this lambda, so it is closed again before the limited
    // connections open.
    srv::SqliteConnection probe(dir_ + "/db.sqlite");
    auto r = probe.run("PRAGMA page_count", {});
    return r.rows.at(0).i64(0);
  }();
  std::string path = dir_ + "/db.sqlite";
  srv::SqlStorage full(storage_->dialect(),
                       [path, pages](std::string& error) -> std::unique_ptr<srv::SqlConnection> {
                         // SQLite keeps max_page_count per connection and not in the file, so the
                         // factory sets it on each connection it makes. The fixture's own storage_
                         // on the same file stays unlimited.
                         auto conn = std::make_unique<srv::SqliteConnection>(path);
                         if (!conn->healthy()) error = conn->error();
                         else conn->run("PRAGMA max_page_count = " + std::to_string(pages), {});
                         return conn;
                       },
                       2);
  ASSERT_TRUE(full.open());
  srv::Api api(full, srv::ServiceSettings{});
  ASSERT_TRUE(api.start());
  Json body = {{"eventName", "Fill"}, {"body", Json::object()}};
  // Sixteen values of 60 characters make each event about 1 KB, so the free room in the existing
  // pages runs out within a few requests.
  for (int k = 0; k < 16; ++k) body["body"]["key" + std::to_string(k)] = std::string(60, 'x');
  srv::ApiReply r;
  // Early events may still fit in pages that are already there, so this repeats until the first
  // 503; 200 tries bound the loop. The ticket came from the fixture's Api and works here because
  // both use the same database.
  for (int i = 0; i < 200 && r.status != 503; ++i) r = api.handle({"events/player", body.dump(), ticket_, "p"});
  ASSERT_EQ(r.status, 503) << r.body;
  EXPECT_EQ(Json::parse(r.body)["error"]["code"], 1123);
  EXPECT_NE(r.body.find("storage is full"), std::string::npos) << r.body;
  EXPECT_GT(r.retryAfterSeconds, 0);
  // A full disk stops writes only: the service must still report ready and answer a read with the
  // same ticket.
  EXPECT_TRUE(api.ready());
  EXPECT_EQ(api.handle({"stats/get", "{}", ticket_, "p"}).status, 200);
}

TEST(TrustedProxiesTest, TheClientAddressComesFromTheHeaderOnlyThroughTrustedProxies) {
  srv::TrustedProxies proxies;
  ASSERT_TRUE(proxies.add("10.0.0.0/8"));
  ASSERT_TRUE(proxies.add("192.168.1.7"));
  ASSERT_TRUE(proxies.add("fd00::/8"));
  // One malformed entry of each kind: an IPv4 prefix above 32, an octet above 255, an empty
  // prefix, an IPv6 prefix above 128, and text that is no address.
  for (const char* bad : {"10.0.0.0/33", "300.1.1.1", "10.0.0.0/", "fd00::/129", "nonsense"})
    EXPECT_FALSE(proxies.add(bad)) << bad;
  struct Case {
    std::string peer, forwarded, client;
  };
  const Case cases[] = {
      {"203.0.113.9", "198.51.100.1", "203.0.113.9"},        // untrusted peer: header ignored
      {"10.2.3.4", "198.51.100.1", "198.51.100.1"},
      {"10.2.3.4", "6.6.6.6, 198.51.100.1", "198.51.100.1"},  // what the client wrote itself is not believed
      {"10.2.3.4", "198.51.100.1, 10.9.9.9", "198.51.100.1"},  // through two trusted hops
      {"192.168.1.7", " 2001:db8::5 ", "2001:db8::5"},
      {"192.168.1.8", "198.51.100.1", "192.168.1.8"},         // a single address is exact
      {"fd12::1", "198.51.100.2", "198.51.100.2"},
      {"10.2.3.4", "", "10.2.3.4"},
      {"10.2.3.4", "garbage", "10.2.3.4"},
  };
  // The expected client is the rightmost forwarded address that is not itself a trusted proxy,
  // since entries further left may have been written by the client. An empty or unreadable header
  // falls back to the peer's address.
  for (const auto& c : cases) EXPECT_EQ(proxies.clientAddress(c.peer, c.forwarded), c.client) << c.peer << " " << c.forwarded;
}

}  // namespace
