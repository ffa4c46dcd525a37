// SQLite's single writer: operations that wait while a transaction is written share the next
// one, each keeping its own outcome (one that fails undoes only itself), and nothing is answered
// before it is committed, so a process that dies right after an answer has lost nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "server/ServerLog.h"
#include "server/SqliteConnection.h"
#include "server/SqliteStorage.h"
#include "server/Tickets.h"
#include "tests/server/support/TestPostgres.h"

namespace {

using srv::SqliteStorage;

srv::LoginRequestRow loginRow(const std::string& customId, bool create) {
  srv::LoginRequestRow row{srv::sha256Hex(customId), create, srv::newAccountId(), srv::sha256Hex(srv::newSessionTicket()),
                           1000, 1000 + 3'600'000};
  row.wantBalances = true;
  return row;
}

const std::vector<srv::CurrencyDef> kStarting = {{"CN", 100}};

class SqliteWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    srv::setServerLogEnabled(false);
    dir_ = testsupport::makeTempDir("memory-writer-");
    path_ = dir_ + "/backend.sqlite";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::unique_ptr<SqliteStorage> openStorage() {
    auto s = std::make_unique<SqliteStorage>(path_);
    EXPECT_TRUE(s->open());
    EXPECT_TRUE(s->putCurrencyDef(kStarting[0]));
    return s;
  }
  std::string dir_, path_;
};

TEST_F(SqliteWriterTest, WaitingOperationsShareOneCommitAndEachKeepsItsOwnOutcome) {
  auto storage = openStorage();
  auto a = storage->login(loginRow("player-a", true), kStarting);
  ASSERT_TRUE(a && a.value());
  const std::int64_t id = a.value()->account.rowId;

  // Another connection holds the file's write lock, so the writer waits to begin its first
  // transaction while the other operations queue behind it.
  srv::SqliteConnection other(path_);
  ASSERT_TRUE(other.run("BEGIN IMMEDIATE", {}).ok());
  const std::int64_t commitsBefore = storage->writerCommits();

  std::optional<srv::LoginRow> created[2];
  srv::Result<srv::CurrencyRow> paid[2] = {srv::Error::of(srv::ErrorCode::InternalError, "not run"),
                                          srv::Error::of(srv::ErrorCode::InternalError, "not run")};
  srv::Result<srv::CurrencyRow> overdrawn = srv::Error::of(srv::ErrorCode::InternalError, "not run");
  srv::Status tooMany = srv::okStatus(), oneKey = srv::Error::of(srv::ErrorCode::InternalError, "not run");
  std::vector<std::function<void()>> ops = {
      [&] { created[0] = storage->login(loginRow("player-new", true), kStarting).value(); },
      [&] { created[1] = storage->login(loginRow("player-new", true), kStarting).value(); },
      [&] { paid[0] = storage->changeCurrency(id, kStarting[0], -30, "reward-1", 1000); },
      [&] { paid[1] = storage->changeCurrency(id, kStarting[0], -30, "reward-1", 1000); },
      [&] { overdrawn = storage->changeCurrency(id, kStarting[0], -1000, "", 1000); },
      [&] { tooMany = storage->updateUserData(id, {{"k1", "1"}, {"k2", "2"}, {"k3", "3"}}, false, 1000, 2); },
      [&] { oneKey = storage->updateUserData(id, {{"kept", "yes"}}, false, 1000, 2); },
  };
  std::vector<std::thread> threads;
  for (auto& op : ops) threads.emplace_back(op);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (storage->pendingWrites() < ops.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(storage->pendingWrites(), ops.size());
  ASSERT_TRUE(other.run("COMMIT", {}).ok());
  for (auto& t : threads) t.join();

  // The first to arrive, then all the others together.
  EXPECT_LE(storage->writerCommits() - commitsBefore, 2);
  // The second login finds the account the first one created in the same transaction.
  ASSERT_TRUE(created[0] && created[1]);
  EXPECT_EQ(created[0]->account.rowId, created[1]->account.rowId);
  EXPECT_NE(created[0]->created, created[1]->created);
  EXPECT_EQ(created[0]->balances.at("CN"), 100);
  // The repeated key pays once; the overdraft and the user data past the key limit change nothing.
  ASSERT_TRUE(paid[0] && paid[1]);
  EXPECT_EQ(paid[0].value().balance, 70);
  EXPECT_EQ(paid[1].value().balance, 70);
  EXPECT_NE(paid[0].value().repeated, paid[1].value().repeated);
  ASSERT_TRUE(overdrawn);
  EXPECT_EQ(overdrawn.value().outcome, srv::CurrencyChange::Insufficient);
  EXPECT_FALSE(tooMany);
  EXPECT_TRUE(oneKey);
  auto balances = storage->balances(id);
  ASSERT_TRUE(balances);
  EXPECT_EQ(balances.value().at("CN"), 70);
  auto data = storage->userData(id, {}, false);
  ASSERT_TRUE(data);
  EXPECT_EQ(data.value().size(), 1u);
  EXPECT_EQ(data.value().count("kept"), 1u);
}

TEST_F(SqliteWriterTest, WhatWasAnsweredSurvivesTheProcessDyingRightAfter) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No destructors, no closing checkpoint: as if the process were killed.
    auto storage = std::make_unique<SqliteStorage>(path_);
    bool ok = storage->open() && storage->putCurrencyDef(kStarting[0]);
    auto login = storage->login(loginRow("survivor", true), kStarting);
    ok = ok && login && login.value();
    auto paid = ok ? storage->changeCurrency(login.value()->account.rowId, kStarting[0], 25, "", 1000)
                   : srv::Result<srv::CurrencyRow>(srv::Error::of(srv::ErrorCode::InternalError, "no login"));
    _exit(ok && paid && paid.value().balance == 125 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's writes failed";
  auto storage = openStorage();
  auto again = storage->login(loginRow("survivor", false), kStarting);
  ASSERT_TRUE(again && again.value()) << "the account was lost";
  EXPECT_EQ(again.value()->balances.at("CN"), 125);
}

}  // namespace
