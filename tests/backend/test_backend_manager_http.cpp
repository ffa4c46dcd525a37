// One pass of the backend manager through the HTTP transport to a memory-backend on loopback:
// login and loading, a statistic, and the latest news item; a first login that meets a
// throttled server or a captive portal.
#include "tests/backend/test_backend_manager_fixture.h"

#include "backend/client/HttpTransport.h"
#include "runtime/Log.h"
#include "tests/backend/support/FakePeer.h"
#include "tests/server/support/ServerProcess.h"

namespace {

// Drives the manager over real sockets, first against a server process and then against a scripted
// peer that gives unusable answers. The admin commands prepare the database before the server
// opens it, and the login, a played game and the reads then go through HttpTransport. The second
// test builds a fresh scene for each answer and follows the failed login to its dialog and back to
// the login screen.
TEST_F(BackendManagerFixture, LogsInSubmitsAndReadsNewsOverHttp) {
  const std::string db = "sqlite:" + dir + "/server.sqlite";
  ASSERT_TRUE(testsupport::runAdmin(db, {"set-currency", "CN", "1000"}));
  ASSERT_TRUE(testsupport::runAdmin(db, {"set-statistic", "HighScore", "max"}));
  ASSERT_TRUE(testsupport::runAdmin(db, {"set-statistic", "Score", "sum"}));
  ASSERT_TRUE(testsupport::runAdmin(db, {"add-news", "Welcome", "Have fun"}));
  testsupport::ServerProcess server(db);
  ASSERT_TRUE(server.started());
  backend::HttpTransport::Options o;
  o.baseUrl = server.url();
  build(std::make_unique<backend::HttpTransport>(o));

  loginAndSettle();
  EXPECT_EQ(setupResults, std::vector<bool>{true});
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);
  EXPECT_TRUE(writesOf("playerXP").empty());

  // playVerified() settles before returning, so the score has been answered for when it is read
  // back below.
  const int score = playVerified().result.score;
  std::optional<std::pair<bool, int>> high;
  manager->GetPlayerStatistic("HighScore", [&](bool ok, int v) { high = {ok, v}; });
  std::optional<std::pair<std::string, std::string>> news;
  manager->FetchTitleNews([&](bool ok, const std::string& t, const std::string& b) {
    if (ok) news = {t, b};
  });
  settle();
  EXPECT_EQ(high, std::make_pair(true, score));
  EXPECT_EQ(news, std::make_pair(std::string("Welcome"), std::string("Have fun")));
}

// Before, these left a first-run player on the splash for ever; now they are "cannot connect".
TEST_F(BackendManagerFixture, AThrottledServerOrACaptivePortalAtFirstLoginAsksAgain) {
  std::string throttled = testsupport::FakePeer::answer(
      429, R"({"error":{"code":1231,"name":"TooManyRequests","message":"Too many attempts","details":{}}})");
  // Goes in right after the status line's line break (the + 2 skips it), which makes it the first
  // header.
  throttled.insert(throttled.find("\r\n") + 2, "Retry-After: 30\r\n");
  const std::string answers[] = {
      throttled,
      testsupport::FakePeer::answer(200, "<html>Accept the terms to use this Wi-Fi</html>", "text/html"),
  };
  for (const auto& answer : answers) {
    // Repeats the same answer for as long as the connection yields requests, so a retry fares no
    // better than the first attempt.
    testsupport::FakePeer peer([&](testsupport::FakePeer&, int fd) {
      testsupport::HttpExchange request;
      while (testsupport::FakePeer::readRequest(fd, request) && testsupport::FakePeer::writeAll(fd, answer)) {
      }
    });
    backend::HttpTransport::Options o;
    o.baseUrl = peer.url();
    build(std::make_unique<backend::HttpTransport>(o));
    rt::LogCapture log;
    manager->Login(LoginType::Guest);
    ASSERT_TRUE(pumpUntil([&] { return DialogBox::showingDialog(); })) << answer;
    EXPECT_TRUE(log.contains("Show Alert Could not connect to game server. \nCheck your Internet connection OK"));
    // Closing through the cancel callback is what leads to the login screen, and it clears the
    // dialog before the next round looks for one.
    DialogBox::ForceCloseDialogWithCancelCallback();
    EXPECT_TRUE(log.has("Show login screen again"));
    // gtest runs these once per test, so the loop renews the fixture itself. TearDown() destroys
    // the client while its peer still exists, and the last SetUp() is matched by gtest's own
    // TearDown().
    TearDown();
    SetUp();
  }
}

}  // namespace
