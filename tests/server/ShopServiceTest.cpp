// The shop in-process, on SQLite and on PostgreSQL: a purchase takes its price once however
// often and however concurrently it is sent, a purchase the balance cannot pay changes nothing,
// and the title data sets the prices.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <sstream>
#include <thread>

#include "server/Admin.h"
#include "server/Api.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"
#include "tests/server/support/TestPostgres.h"
#include "tests/server/support/TestStorage.h"
#include "tests/support/NeededService.h"

namespace {

using srv::Json;

struct Reply {
  int status;
  Json body;
  int code() const { return body.contains("error") ? body["error"]["code"].get<int>() : 0; }
  const Json& data() const { return body["data"]; }
};

class ShopServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    where_ = std::make_unique<testsupport::TestStorage>(GetParam(), "memory-shop-");
    MEMORY_NEED_SERVICE(where_->available(), "PostgreSQL unavailable: " << testsupport::TestPostgres::unavailableReason());
    auto storage = srv::openStorage(where_->url());
    ASSERT_TRUE(storage) << storage.error().message;
    storage_ = std::move(storage.value());
    admin({"set-currency", "CN", "1000"});
    srv::ServiceSettings s;
    api_ = std::make_unique<srv::Api>(*storage_, s);
    ASSERT_TRUE(api_->start());
    ticket_ = login("shopper");
  }
  void TearDown() override {
    api_.reset();
    storage_.reset();
    where_.reset();
  }

  void admin(const std::vector<std::string>& cmd) {
    std::ostringstream out, err;
    EXPECT_EQ(srv::runAdminCommand(*storage_, cmd, out, err), 0) << err.str();
  }
  Reply call(const std::string& op, const Json& body, const std::string& ticket) {
    srv::ApiReply r = api_->handle({op, body.dump(), ticket, "p1"});
    Json j = Json::parse(r.body, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.body;
    return Reply{r.status, j};
  }
  std::string login(const std::string& customId) {
    Reply r = call("login", {{"customId", customId}, {"createAccount", true}}, "");
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.data()["sessionTicket"];
  }
  Reply buy(const std::string& item, const std::string& key) {
    return call("shop/buy", {{"itemId", item}, {"idempotencyKey", key}}, ticket_);
  }
  // The balance and the owned items as a fresh read sees them.
  std::pair<std::int64_t, Json> holdings() {
    Reply r = call("shop/items", Json::object(), ticket_);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return {r.data()["balance"].get<std::int64_t>(), r.data()["inventory"]};
  }

  std::unique_ptr<testsupport::TestStorage> where_;
  std::string ticket_;
  std::unique_ptr<srv::SqlStorage> storage_;
  std::unique_ptr<srv::Api> api_;
};

TEST_P(ShopServiceTest, APurchaseTakesItsPriceOnceUnderRetries) {
  Reply listed = call("shop/items", Json::object(), ticket_);
  ASSERT_EQ(listed.status, 200) << listed.body.dump();
  EXPECT_EQ(listed.data()["currency"], "CN");
  EXPECT_EQ(listed.data()["balance"], 1000);
  std::int64_t price = -1;
  for (const auto& item : listed.data()["items"]) {
    EXPECT_FALSE(item["owned"].get<bool>());
    if (item["itemId"] == "theme.animals") price = item["price"].get<std::int64_t>();
  }
  ASSERT_GT(price, 0);

  Reply first = buy("theme.animals", "buy-animals-1");
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.data()["balance"], 1000 - price);
  EXPECT_EQ(first.data()["inventory"], Json::array({"theme.animals"}));
  EXPECT_FALSE(first.data()["repeated"].get<bool>());

  // The same request again (a lost answer retried) answers the purchase without paying again.
  Reply again = buy("theme.animals", "buy-animals-1");
  ASSERT_EQ(again.status, 200) << again.body.dump();
  EXPECT_TRUE(again.data()["repeated"].get<bool>());
  EXPECT_EQ(again.data()["balance"], 1000 - price);

  // A new purchase of what is owned, and a key reused for another item, are refused.
  EXPECT_EQ(buy("theme.animals", "buy-animals-2").code(), 1401);
  EXPECT_EQ(buy("back.checks", "buy-animals-1").status, 400);
  auto [balance, owned] = holdings();
  EXPECT_EQ(balance, 1000 - price);
  EXPECT_EQ(owned, Json::array({"theme.animals"}));
}

TEST_P(ShopServiceTest, RefusedPurchasesChangeNothing) {
  ASSERT_EQ(buy("theme.space", "space-0001").status, 200);
  auto [before, ownedBefore] = holdings();
  struct Case {
    std::string item, key;
    int status, code;
  };
  const Case cases[] = {
      {"theme.sweets", "sweets-0001", 409, 1210},  // 1000 - 750 left: too little
      {"theme.nothing", "nothing-001", 404, 1400},
      {"back.stripes", "short", 400, 1000},
      {"back.stripes", "bad key with spaces", 400, 1000},
  };
  for (const auto& c : cases) {
    Reply r = buy(c.item, c.key);
    EXPECT_EQ(r.status, c.status) << c.item << " " << r.body.dump();
    EXPECT_EQ(r.code(), c.code) << c.item;
  }
  EXPECT_EQ(call("shop/buy", {{"itemId", "back.stripes"}}, ticket_).status, 400);  // no key
  EXPECT_EQ(call("shop/buy", {{"itemId", "back.stripes"}, {"idempotencyKey", "anonymous-1"}}, "").status, 401);
  auto [after, ownedAfter] = holdings();
  EXPECT_EQ(after, before);
  EXPECT_EQ(ownedAfter, ownedBefore);
  // What is left still buys what it can pay.
  Reply back = buy("back.stripes", "stripes-001");
  ASSERT_EQ(back.status, 200) << back.body.dump();
  EXPECT_EQ(back.data()["balance"], before - 250);
}

TEST_P(ShopServiceTest, ConcurrentPurchasesPayOnce) {
  // Eight copies of one request, eight requests for one item under other keys, and two themes
  // of which the balance pays only one, all at once.
  std::vector<Reply> replies(20);
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, i] {
      if (i < 8) replies[i] = buy("back.hearts", "hearts-same");
      else if (i < 16) replies[i] = buy("back.hearts", "hearts-" + std::to_string(i) + "-key");
      else replies[i] = buy(i % 2 ? "theme.space" : "theme.sweets", "theme-" + std::to_string(i) + "-key");
    });
  for (auto& t : threads) t.join();

  auto [balance, owned] = holdings();
  int heartsPaid = 0, themesPaid = 0;
  for (int i = 0; i < 20; ++i) {
    const Reply& r = replies[i];
    if (r.status == 200 && !r.data()["repeated"].get<bool>()) (i < 16 ? heartsPaid : themesPaid)++;
    if (i >= 8 && i < 16 && r.status != 200) {
      EXPECT_EQ(r.code(), 1401) << r.body.dump();
    }
  }
  EXPECT_EQ(heartsPaid, 1);
  EXPECT_EQ(themesPaid, 1);  // 1000 pays one theme of 750 and the back of 250, not two themes
  EXPECT_EQ(balance, 1000 - 250 - 750);
  ASSERT_EQ(owned.size(), 2u) << owned.dump();
  EXPECT_EQ(owned[0], "back.hearts");
}

TEST_P(ShopServiceTest, PricesComeFromTheTitleData) {
  admin({"set-title-data", "shop", R"({"currency":"CN","items":{"theme.space":40,"back.checks":5}})"});
  // A fresh service reads the configuration it is started with.
  api_ = std::make_unique<srv::Api>(*storage_, srv::ServiceSettings{});
  ASSERT_TRUE(api_->start());
  Reply listed = call("shop/items", Json::object(), ticket_);
  ASSERT_EQ(listed.data()["items"].size(), 2u) << listed.body.dump();
  Reply r = buy("theme.space", "cheap-space");
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.data()["balance"], 960);
  EXPECT_EQ(buy("theme.sweets", "no-sweets-here").code(), 1400);  // not sold under this price list
}

INSTANTIATE_TEST_SUITE_P(Storages, ShopServiceTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
