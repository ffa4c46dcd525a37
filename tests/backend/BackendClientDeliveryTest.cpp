// How the client delivers against the real service (a memory-backend on loopback, or in-process):
// ticket renewal, the ordered write lane, idempotent currency changes and the outbox across a
// restart of the app.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "backend/client/BackendClient.h"
#include "backend/client/EmbeddedTransport.h"
#include "backend/client/HttpTransport.h"
#include "runtime/Log.h"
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

// Retries in milliseconds, so a test's outage is short.
BackendClient::RetryPolicy quickRetries() {
  BackendClient::RetryPolicy p;
  p.backoffMs = 2;
  p.maxBackoffMs = 8;
  p.probeMs = 60'000;  // parked writes wait for the server to answer again, not for a timer
  return p;
}


class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // the proxy closes connections under the client on purpose
    srv::setServerLogEnabled(false);
    dir_ = testsupport::makeTempDir("memory-delivery-");
    db_ = "sqlite:" + dir_ + "/server.sqlite";
    ASSERT_TRUE(testsupport::runAdmin(db_, {"set-currency", "CN", "100"}));
    ASSERT_TRUE(testsupport::runAdmin(db_, {"set-statistic", "Trophies", "max"}));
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
    c->setRetryPolicy(quickRetries());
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
  c.subtractUserVirtualCurrency({"CN", 5}, [&](const auto& r) { paid = r; }, nullptr);
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return news && paid; }));
  EXPECT_EQ(paid->balance, start - 5);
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

// An account moved away with a transfer code: the old device's renewal finds nothing and says
// so, and makes no new account in its place; a deletion logs the client out.
TEST_F(DeliveryTest, ARenewalNeverMakesANewAccountAndADeletionLogsOut) {
  auto old = client(server_->url());
  login(*old, "device-old-owner");
  auto code = await<GetTransferCodeResult>(dispatcher_, [&](auto ok, auto err) { old->getTransferCode({}, ok, err); });
  ASSERT_TRUE(code.result);
  auto fresh = client(server_->url(), dir_ + "/new-outbox.json");
  auto request = guestLogin("device-new-owner");
  request.transferCode = code.result->code;
  auto moved = await<LoginResult>(dispatcher_, [&](auto ok, auto err) { fresh->loginWithCustomId(request, ok, err); });
  ASSERT_TRUE(moved.result) << (moved.error ? moved.error->GenerateErrorReport() : "");
  EXPECT_FALSE(moved.result->newlyCreated);

  auto after = await<GetTitleNewsResult>(dispatcher_, [&](auto ok, auto err) { old->getTitleNews({1}, ok, err); });
  ASSERT_TRUE(after.error);  // the refused ticket, its renewal having found no account
  EXPECT_EQ(after.error->error, BackendErrorCode::NotAuthenticated);
  EXPECT_EQ(count(dir_ + "/server.sqlite", "accounts"), 1) << "the renewal made an account";

  // Deleted, the account's session is gone from the client too.
  const std::string file = dir_ + "/server.sqlite";
  auto gone = await<DeleteAccountResult>(dispatcher_, [&](auto ok, auto err) { fresh->deleteAccount({}, ok, err); });
  ASSERT_TRUE(gone.result) << (gone.error ? gone.error->GenerateErrorReport() : "");
  EXPECT_EQ(gone.result->removed.at("accounts"), 1);
  EXPECT_FALSE(fresh->isLoggedIn());
  EXPECT_EQ(count(file, "accounts"), 0);
}

// Stands between the client and the server; holds each write for a moment to see whether
// another write arrives meanwhile, and fails chosen operations: answers 503 itself (the server
// never sees the request) or forwards and drops the server's answer. Records what reached the
// server, in order.
class Proxy {
 public:
  enum class Fault { None, Answer503, DropAnswer };
  explicit Proxy(int upstreamPort)
      : peer_([this, upstreamPort](FakePeer&, int fd) {
          HttpExchange request;
          while (FakePeer::readRequest(fd, request)) {
            const std::string op = request.path.substr(request.path.find("/api/v1/") + 8);
            bool write = op == "data/update" || op.rfind("currency/", 0) == 0 || op == "stats/update" ||
                         op.rfind("events/", 0) == 0 || op == "profile/display-name";
            if (write) hold();
            Fault fault = faultFor(op);
            if (fault == Fault::Answer503) {
              {
                std::lock_guard lock(mutex_);
                if (write) --writesInFlight_;
              }
              std::string busy = FakePeer::answer(503, R"({"error":{"code":1123,"message":"busy"}})");
              if (!FakePeer::writeAll(fd, busy)) return;
              continue;
            }
            std::string answer = FakePeer::forward(upstreamPort, request);
            {
              std::lock_guard lock(mutex_);
              if (write) --writesInFlight_;
              if (write) reached_.push_back({op, request.body});
            }
            if (fault == Fault::DropAnswer || !FakePeer::writeAll(fd, answer)) return;
          }
        }) {}
  std::string url() const { return peer_.url(); }
  int maxWritesInFlight() {
    std::lock_guard lock(mutex_);
    return maxWritesInFlight_;
  }
  // Fails every `op` ("*": every operation) from now on; Fault::None heals it.
  void fail(const std::string& op, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[op] = fault;
  }
  void dropNextWriteAnswer() {
    std::lock_guard lock(mutex_);
    ++dropNext_;
  }
  // The writes that reached the server, in order: (operation, body).
  std::vector<std::pair<std::string, nlohmann::json>> reached() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, nlohmann::json>> out;
    for (auto& [op, body] : reached_) out.emplace_back(op, nlohmann::json::parse(body, nullptr, false));
    return out;
  }

 private:
  Fault faultFor(const std::string& op) {
    std::lock_guard lock(mutex_);
    bool write = op == "data/update" || op.rfind("currency/", 0) == 0;
    if (dropNext_ > 0 && write) {
      --dropNext_;
      return Fault::DropAnswer;
    }
    if (auto it = faults_.find(op); it != faults_.end()) return it->second;
    if (auto it = faults_.find("*"); it != faults_.end()) return it->second;
    return Fault::None;
  }
  void hold() {
    std::unique_lock lock(mutex_);
    maxWritesInFlight_ = std::max(maxWritesInFlight_, ++writesInFlight_);
    arrived_.notify_all();
    arrived_.wait_for(lock, std::chrono::milliseconds(20), [&] { return writesInFlight_ > 1; });
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  int writesInFlight_ = 0, maxWritesInFlight_ = 0, dropNext_ = 0;
  std::map<std::string, Fault> faults_;
  std::vector<std::pair<std::string, std::string>> reached_;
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
  proxy.dropNextWriteAnswer();  // the server pays, the answer never arrives; the lane tries again
  auto paid = await<ModifyUserVirtualCurrencyResult>(
      dispatcher_, [&](auto ok, auto err) { c->subtractUserVirtualCurrency({"CN", 50}, ok, err); });
  ASSERT_TRUE(paid.result);
  EXPECT_EQ(paid.result->balance, 50);
  EXPECT_EQ(c->unsentWrites(), 0u);
  EXPECT_EQ(proxy.reached().size(), 2u);
  EXPECT_EQ(accountState("device-once", "").first, 50);
}

// One kind of write fails (the proxy answers 503 for it, or the server's answers to it are lost)
// while a game's worth of other writes is made: the others arrive, once each, in their order;
// the failed kind waits and arrives once when the server answers it again.
TEST_F(DeliveryTest, OneFailingKindOfWriteNeitherFailsNorBlocksTheOthers) {
  struct Case {
    const char* failing;
    Proxy::Fault fault;
  } cases[] = {
      {"data/update", Proxy::Fault::Answer503},       {"currency/subtract", Proxy::Fault::Answer503},
      {"stats/update", Proxy::Fault::Answer503},      {"events/title", Proxy::Fault::Answer503},
      {"profile/display-name", Proxy::Fault::Answer503}, {"currency/subtract", Proxy::Fault::DropAnswer},
  };
  int n = 0;
  for (const auto& k : cases) {
    const std::string failing = k.failing;
    SCOPED_TRACE(failing + (k.fault == Proxy::Fault::DropAnswer ? " answers lost" : " answered 503"));
    const std::string id = "device-mix-" + std::to_string(n++);
    Proxy proxy(server_->port());
    auto c = client(proxy.url());
    login(*c, id);
    proxy.fail(failing, k.fault);
    int answered = 0;
    std::vector<std::string> failed;
    auto ok = [&](const auto&) { ++answered; };
    auto err = [&](const char* op) {
      return [&, op](const BackendError& e) {
        ++answered;
        failed.push_back(op);
        EXPECT_EQ(e.error, BackendErrorCode::ServiceUnavailable);
      };
    };
    for (int round = 1; round <= 2; ++round) {
      const std::string r = std::to_string(round);
      c->updateUserData({{{"note", r}}, UserDataPermission::Private}, ok, err("data/update"));
      c->subtractUserVirtualCurrency({"CN", 10 * round}, ok, err("currency/subtract"));
      c->updatePlayerStatistics({{{"Trophies", 100 * round, std::nullopt}}, std::nullopt}, ok, err("stats/update"));
      c->writeTitleEvent({"Login", {{"round", r}}}, ok, err("events/title"));
      c->updateUserTitleDisplayName({"Name" + r}, ok, err("profile/display-name"));
    }
    ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return answered == 10; }));
    EXPECT_EQ(failed, std::vector<std::string>(2, failing)) << "only the failing kind hears a failure";

    // What reached the server: every other write once, in its order.
    auto reached = proxy.reached();
    std::map<std::string, std::vector<nlohmann::json>> byOp;
    for (auto& [op, body] : reached) byOp[op].push_back(body);
    for (const char* op : {"data/update", "currency/subtract", "stats/update", "events/title", "profile/display-name"}) {
      if (op == failing && k.fault == Proxy::Fault::Answer503) {
        EXPECT_TRUE(byOp[op].empty()) << op;
        continue;
      }
      if (op == failing) continue;  // answers lost: it reached the server, perhaps more than once
      if (std::string(op) == "data/update") {
        ASSERT_EQ(byOp[op].size(), 2u);
        EXPECT_EQ(byOp[op][0]["data"]["note"], "1");
        EXPECT_EQ(byOp[op][1]["data"]["note"], "2");
      } else if (std::string(op) == "currency/subtract") {
        ASSERT_EQ(byOp[op].size(), 2u);
        EXPECT_EQ(byOp[op][0]["amount"], 10);
        EXPECT_EQ(byOp[op][1]["amount"], 20);
      } else if (std::string(op) == "stats/update") {
        ASSERT_EQ(byOp[op].size(), 2u);
        EXPECT_EQ(byOp[op][1]["statistics"][0]["value"], 200);
      } else if (std::string(op) == "events/title") {
        ASSERT_EQ(byOp[op].size(), 2u);
        EXPECT_EQ(byOp[op][1]["body"]["round"], "2");
      } else {
        ASSERT_EQ(byOp[op].size(), 2u);
        EXPECT_EQ(byOp[op][1]["displayName"], "Name2");
      }
    }
    EXPECT_GE(c->unsentWrites(), 1u) << "the failed kind is kept";

    // The server answers it again: the kept writes go out, once.
    proxy.fail(failing, Proxy::Fault::None);
    await<GetTitleNewsResult>(dispatcher_, [&](auto ok2, auto err2) { c->getTitleNews({1}, ok2, err2); });
    ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 0; }));
    std::vector<nlohmann::json> late;
    auto after = proxy.reached();
    for (std::size_t i = reached.size(); i < after.size(); ++i) {
      EXPECT_EQ(after[i].first, failing);
      late.push_back(after[i].second);
    }
    auto [coins, xp] = accountState(id, "note");
    EXPECT_EQ(coins, 70) << "each coin change paid once";
    EXPECT_EQ(xp, "2");
    if (k.fault == Proxy::Fault::Answer503) {
      // A user-data key's latest value replaces what waits; the others go one by one (a coin
      // change that may have reached the server keeps its own key).
      std::size_t expected = failing == "data/update" ? 1u : 2u;
      EXPECT_EQ(late.size(), expected);
    }
  }
}

TEST_F(DeliveryTest, WritesMadeOfflineSurviveARestartAndArriveInOrder) {
  const std::string outbox = dir_ + "/outbox.json";
  {
    auto c = client(server_->url(), outbox);
    login(*c, "device-offline");
    server_->stop();
    auto add = await<ModifyUserVirtualCurrencyResult>(
        dispatcher_, [&](auto ok, auto err) { c->addUserVirtualCurrency({"CN", 100, "achievement:rateus"}, ok, err); });
    ASSERT_TRUE(add.error);
    EXPECT_EQ(add.error->error, BackendErrorCode::ServiceUnavailable);
    // Only in this order does the subtraction succeed (100 + 100 - 120) and "v2" stay.
    for (auto* value : {"v1", "v2"}) {
      if (std::string(value) == "v2") c->subtractUserVirtualCurrency({"CN", 120}, nullptr, nullptr);
      auto wrote = await<UpdateUserDataResult>(dispatcher_, [&](auto ok, auto err) {
        c->updateUserData({{{"k", value}}, UserDataPermission::Public}, ok, err);
      });
      ASSERT_TRUE(wrote.error);
    }
    // Later values of a key replace the kept one: one entry per key.
    auto again = await<UpdateUserDataResult>(dispatcher_, [&](auto ok, auto err) {
      c->updateUserData({{{"k", "v2"}}, UserDataPermission::Public}, ok, err);
    });
    EXPECT_TRUE(again.error);
    EXPECT_EQ(c->unsentWrites(), 3u);
  }  // the app quits
  ASSERT_TRUE(fs::exists(outbox));

  server_ = std::make_unique<testsupport::ServerProcess>(db_);  // back, on another port
  ASSERT_TRUE(server_->started());
  auto c = client(server_->url(), outbox);
  EXPECT_EQ(c->unsentWrites(), 3u);
  auto in = login(*c, "device-offline");
  // The login already shows the kept writes.
  EXPECT_EQ(in.infoResultPayload.userVirtualCurrency->at("CN"), 80);
  EXPECT_EQ(in.infoResultPayload.userData->at("k").value, "v2");
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 0; }));
  EXPECT_EQ(accountState("device-offline", "k"), std::make_pair(80, std::string("v2")));
}

// The server paid a change whose answers were all lost; the app quits and starts again: the
// login's balance is the server's, not the server's plus the change once more.
TEST_F(DeliveryTest, CoinsAfterALostAnswerAndARestartShowTheServersBalance) {
  const std::string outbox = dir_ + "/outbox.json";
  {
    Proxy proxy(server_->port());
    auto c = client(proxy.url(), outbox);
    login(*c, "device-lost");
    proxy.fail("currency/add", Proxy::Fault::DropAnswer);
    auto lost = await<ModifyUserVirtualCurrencyResult>(
        dispatcher_, [&](auto ok, auto err) { c->addUserVirtualCurrency({"CN", 100, "achievement:rateus"}, ok, err); });
    ASSERT_TRUE(lost.error);
    EXPECT_EQ(c->unsentWrites(), 1u);
  }
  auto c = client(server_->url(), outbox);
  auto in = login(*c, "device-lost");
  EXPECT_EQ(in.infoResultPayload.userVirtualCurrency->at("CN"), 200);
  EXPECT_EQ(c->unsentWrites(), 0u) << "the server had it: nothing left to send";
  EXPECT_EQ(accountState("device-lost", "").first, 200);
}

// The device id changes (a new account logs in on the same device): the old account's kept
// writes are not sent into the new one; they wait, and reach their own account at its login.
// A kept write older than the server remembers its keys is refused, not sent.
TEST_F(DeliveryTest, KeptWritesBelongToTheirAccountAndExpire) {
  const std::string outbox = dir_ + "/outbox.json";
  {
    Proxy proxy(server_->port());
    auto c = client(proxy.url(), outbox);
    login(*c, "device-old");
    proxy.fail("*", Proxy::Fault::Answer503);
    c->addUserVirtualCurrency({"CN", 100, "achievement:rateus"}, nullptr, nullptr);
    c->updateUserData({{{"k", "old"}}, UserDataPermission::Private}, nullptr, nullptr);
    ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 2; }));
  }
  {
    rt::LogCapture log;
    auto c = client(server_->url(), outbox);
    auto in = login(*c, "device-new");
    EXPECT_EQ(in.infoResultPayload.userVirtualCurrency->at("CN"), 100);
    EXPECT_EQ(in.infoResultPayload.userData->count("k"), 0u);
    EXPECT_TRUE(log.contains("2 unsent writes belong to account"));
    c->updateUserData({{{"n", "new"}}, UserDataPermission::Private}, nullptr, nullptr);
    ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 2; }));
  }
  EXPECT_EQ(accountState("device-new", "k"), std::make_pair(100, std::string()));
  {
    auto c = client(server_->url(), outbox);
    auto in = login(*c, "device-old");
    EXPECT_EQ(in.infoResultPayload.userVirtualCurrency->at("CN"), 200);
    ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 0; }));
  }
  EXPECT_EQ(accountState("device-old", "k"), std::make_pair(200, std::string("old")));

  // Made now, found eight days later.
  {
    Proxy proxy(server_->port());
    auto c = client(proxy.url(), outbox);
    login(*c, "device-old");
    proxy.fail("*", Proxy::Fault::Answer503);
    c->subtractUserVirtualCurrency({"CN", 5}, nullptr, nullptr);
    ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 1; }));
  }
  rt::LogCapture log;
  auto c = client(server_->url(), outbox);
  const auto later = std::chrono::system_clock::now() + std::chrono::hours(24 * 8);
  c->setWallClock([later] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(later.time_since_epoch()).count();
  });
  login(*c, "device-old");
  ASSERT_TRUE(testsupport::drainUntil(dispatcher_, [&] { return c->unsentWrites() == 0; }));
  EXPECT_TRUE(log.contains("older than the server keeps its keys"));
  EXPECT_EQ(accountState("device-old", "").first, 200);
}

}  // namespace
