// How the client delivers against the real service (a memory-backend on loopback, or in-process):
// ticket renewal, the ordered write lane, idempotent currency changes and the outbox across a
// restart of the app.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "backend/client/BackendClient.h"
#include "backend/client/EmbeddedTransport.h"
#include "backend/client/HttpTransport.h"
#include "server/ServerLog.h"
#include "tests/backend/support/ClientAwait.h"
#include "tests/backend/support/FakePeer.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"

namespace {

using namespace backend;
using testsupport::await;
using testsupport::FakePeer;
using testsupport::guestLogin;
using testsupport::HttpExchange;
namespace fs = std::filesystem;

class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    dir_ = testsupport::makeTempDir("memory-delivery-");
    db_ = "sqlite:" + dir_ + "/server.sqlite";
    ASSERT_TRUE(testsupport::runAdmin(db_, {"set-currency", "CN", "100"}));
    server_ = std::make_unique<testsupport::ServerProcess>(db_);
    ASSERT_TRUE(server_->started());
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(dir_);
  }

  std::unique_ptr<BackendClient> client(const std::string& url, const std::string& outbox = "") {
    auto c = std::make_unique<BackendClient>(std::make_unique<HttpTransport>(testsupport::httpOptions(url)),
                                             dispatcher_, outbox);
    c->setTitleId("memory");
    return c;
  }
  LoginResult login(BackendClient& c, const std::string& id) {
    auto r = await<LoginResult>(dispatcher_, [&](auto ok, auto err) { c.loginWithCustomId(guestLogin(id), ok, err); });
    EXPECT_TRUE(r.result) << (r.error ? r.error->GenerateErrorReport() : "");
    return r.result.value_or(LoginResult{});
  }
  // What a fresh login sees of `id`: its coins and one user-data value.
  std::pair<int, std::string> accountState(const std::string& id, const std::string& key) {
    auto fresh = client(server_->url());
    auto in = login(*fresh, id);
    const auto& info = in.infoResultPayload;
    int coins = info.userVirtualCurrency ? info.userVirtualCurrency->at("CN") : -1;
    std::string value = info.userData && info.userData->count(key) ? info.userData->at(key).value : "";
    return {coins, value};
  }
  // Runs SQL on a service's database file, beside the running service.
  static void sql(const std::string& file, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << text;
    sqlite3_free(message);
    sqlite3_close(db);
  }
  static int count(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &stmt, nullptr);
    int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
  }

  rt::Dispatcher dispatcher_;
  std::string dir_, db_;
  std::unique_ptr<testsupport::ServerProcess> server_;
};

// In-process service on a file this test owns, reading every session from storage, so the
// test can expire and remove sessions under it.
TEST_F(DeliveryTest, ARefusedTicketIsRenewedOnceAndTheRequestReplayedOnce) {
  EmbeddedTransport::Options o;
  o.dataDir = dir_;
  o.settings.sessionTrustMs = 0;
  BackendClient c(std::make_unique<EmbeddedTransport>(o), dispatcher_);
  auto in = login(c, "device-renew");
  const int start = in.infoResultPayload.userVirtualCurrency->at("CN");
  const std::string file = dir_ + "/backend.sqlite";
  // The session lapses; every later login is counted.
  sql(file, "UPDATE sessions SET expires_ms = 0;"
            "CREATE TABLE logins (n INTEGER);"
            "CREATE TRIGGER count_logins AFTER INSERT ON sessions BEGIN INSERT INTO logins VALUES (1); END;");
  std::optional<GetTitleNewsResult> news;
  std::optional<ModifyUserVirtualCurrencyResult> paid;
  c.getTitleNews({1}, [&](const auto& r) { news = r; }, nullptr);
  c.addUserVirtualCurrency({"CN", 5}, [&](const auto& r) { paid = r; }, nullptr);
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return news && paid; }));
  EXPECT_EQ(paid->balance, start + 5);
  EXPECT_EQ(count(file, "logins"), 1) << "both refused requests share one renewal";

  // Now every new session vanishes at once: one renewal, one replay, then the refusal shows.
  sql(file, "DELETE FROM sessions; DROP TRIGGER count_logins;"
            "CREATE TRIGGER drop_sessions AFTER INSERT ON sessions BEGIN INSERT INTO logins VALUES (1);"
            " DELETE FROM sessions WHERE ticket_hash = NEW.ticket_hash; END;");
  auto refused = await<GetTitleNewsResult>(dispatcher_, [&](auto ok, auto err) { c.getTitleNews({1}, ok, err); });
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->error, BackendErrorCode::NotAuthenticated);
  EXPECT_EQ(count(file, "logins"), 2);
}

// Stands between the client and the server; holds each write for a moment to see whether
// another write arrives meanwhile, and can drop the server's answer to chosen requests.
class Proxy {
 public:
  explicit Proxy(int upstreamPort)
      : peer_([this, upstreamPort](FakePeer&, int fd) {
          HttpExchange request;
          while (FakePeer::readRequest(fd, request)) {
            bool write = request.path.find("/data/update") != std::string::npos ||
                         request.path.find("/currency/") != std::string::npos;
            if (write) hold();
            std::string answer = FakePeer::forward(upstreamPort, request);
            bool drop = false;
            {
              std::lock_guard lock(mutex_);
              if (write) --writesInFlight_;
              if (dropNext_ > 0 && write) drop = --dropNext_ >= 0;
            }
            if (drop || !FakePeer::writeAll(fd, answer)) return;
          }
        }) {}
  std::string url() const { return peer_.url(); }
  int maxWritesInFlight() {
    std::lock_guard lock(mutex_);
    return maxWritesInFlight_;
  }
  void dropNextWriteAnswer() {
    std::lock_guard lock(mutex_);
    ++dropNext_;
  }

 private:
  void hold() {
    std::unique_lock lock(mutex_);
    maxWritesInFlight_ = std::max(maxWritesInFlight_, ++writesInFlight_);
    arrived_.notify_all();
    arrived_.wait_for(lock, std::chrono::milliseconds(100), [&] { return writesInFlight_ > 1; });
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  int writesInFlight_ = 0, maxWritesInFlight_ = 0, dropNext_ = 0;
  FakePeer peer_;  // last: its threads use the members above
};

TEST_F(DeliveryTest, WritesTravelOneAtATimeInOrderWhileReadsGoBeside) {
  Proxy proxy(server_->port());
  auto c = client(proxy.url());
  login(*c, "device-order");
  std::vector<std::string> answers;
  for (int i = 1; i <= 6; ++i)
    c->updateUserData({{{"k", std::to_string(i)}}, UserDataPermission::Private},
                      [&answers, i](const auto&) { answers.push_back("write " + std::to_string(i)); }, nullptr);
  c->getTitleNews({1}, [&](const auto&) { answers.push_back("read"); }, nullptr);
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return answers.size() == 7; }));
  EXPECT_EQ(proxy.maxWritesInFlight(), 1);
  EXPECT_NE(answers.back(), "read") << "the read waited for the writes";
  EXPECT_EQ(accountState("device-order", "k").second, "6");
}

TEST_F(DeliveryTest, ACurrencyChangeWhoseAnswerWasLostPaysOnceWhenSentAgain) {
  Proxy proxy(server_->port());
  auto c = client(proxy.url());
  login(*c, "device-once");
  proxy.dropNextWriteAnswer();  // the server pays, the answer never arrives
  auto lost = await<ModifyUserVirtualCurrencyResult>(
      dispatcher_, [&](auto ok, auto err) { c->addUserVirtualCurrency({"CN", 50}, ok, err); });
  ASSERT_TRUE(lost.error);
  EXPECT_EQ(lost.error->error, BackendErrorCode::ServiceUnavailable);
  EXPECT_EQ(c->unsentWrites(), 1u);
  // The server answers again (a read), so the kept change goes out again with its key.
  await<GetTitleNewsResult>(dispatcher_, [&](auto ok, auto err) { c->getTitleNews({1}, ok, err); });
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 0; }));
  EXPECT_EQ(accountState("device-once", "").first, 150);
}

TEST_F(DeliveryTest, WritesMadeOfflineSurviveARestartAndArriveInOrder) {
  const std::string outbox = dir_ + "/outbox.json";
  {
    auto c = client(server_->url(), outbox);
    login(*c, "device-offline");
    server_->stop();
    auto add = await<ModifyUserVirtualCurrencyResult>(
        dispatcher_, [&](auto ok, auto err) { c->addUserVirtualCurrency({"CN", 50}, ok, err); });
    ASSERT_TRUE(add.error);
    EXPECT_EQ(add.error->error, BackendErrorCode::ServiceUnavailable);
    // Only in this order does the subtraction succeed (100 + 50 - 120) and "v2" stay.
    for (auto* value : {"v1", "v2"}) {
      if (std::string(value) == "v2") c->subtractUserVirtualCurrency({"CN", 120}, nullptr, nullptr);
      auto wrote = await<UpdateUserDataResult>(dispatcher_, [&](auto ok, auto err) {
        c->updateUserData({{{"k", value}}, UserDataPermission::Public}, ok, err);
      });
      ASSERT_TRUE(wrote.error);
    }
    // The game retries a failed write as it was: one kept copy is enough.
    auto again = await<UpdateUserDataResult>(dispatcher_, [&](auto ok, auto err) {
      c->updateUserData({{{"k", "v2"}}, UserDataPermission::Public}, ok, err);
    });
    EXPECT_TRUE(again.error);
    EXPECT_EQ(c->unsentWrites(), 4u);
  }  // the app quits
  ASSERT_TRUE(fs::exists(outbox));

  server_ = std::make_unique<testsupport::ServerProcess>(db_);  // back, on another port
  ASSERT_TRUE(server_->started());
  auto c = client(server_->url(), outbox);
  EXPECT_EQ(c->unsentWrites(), 4u);
  auto in = login(*c, "device-offline");
  // The login already shows the kept writes.
  EXPECT_EQ(in.infoResultPayload.userVirtualCurrency->at("CN"), 30);
  EXPECT_EQ(in.infoResultPayload.userData->at("k").value, "v2");
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 0; }));
  EXPECT_FALSE(fs::exists(outbox));
  EXPECT_EQ(accountState("device-offline", "k"), std::make_pair(30, std::string("v2")));
}

}  // namespace
