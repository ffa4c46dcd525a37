// The HTTP API end to end against a real memory-backend process on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <filesystem>

#include "server/HttpServer.h"
#include "server/ServerLog.h"
#include "server/StorageUrl.h"
#include "tests/server/support/PlayedGame.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"

namespace {

using Json = nlohmann::json;

// Each test gets its own server process over a fresh SQLite file in a temporary folder, plus one
// client that keeps its connection alive, so no account, balance or score carries over from
// another test.
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::makeTempDir("memory-http-");
    db_ = "sqlite:" + dir_ + "/backend.sqlite";
    // Both settings are written through the admin command before the server process starts. The 10
    // CN are what a new account must find at its first login.
    ASSERT_TRUE(testsupport::runAdmin(db_, {"set-currency", "CN", "10"}));
    ASSERT_TRUE(testsupport::runAdmin(db_, {"set-statistic", "HighScore", "max"}));
    server_ = std::make_unique<testsupport::ServerProcess>(db_);
    ASSERT_TRUE(server_->started());
    client_ = std::make_unique<httplib::Client>(server_->url());
    client_->set_keep_alive(true);
  }
  void TearDown() override {
    // The order matters: the client drops its kept-alive connection before the server object goes,
    // and the folder with the database is removed last.
    client_.reset();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  // An empty ticket sends no Authorization header at all. A request without any HTTP response
  // gives status 0 and a null document, so the caller's status check fails instead of the parser
  // throwing; a body that is not JSON gives a discarded value for the same reason.
  std::pair<int, Json> post(const std::string& op, const std::string& body, const std::string& ticket = "") {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
    auto res = client_->Post(("/api/v1/" + op).c_str(), headers, body, "application/json");
    if (!res) return {0, Json()};
    return {res->status, Json::parse(res->body, nullptr, false)};
  }

  std::string dir_, db_;
  std::unique_ptr<testsupport::ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(HttpServerTest, PlayerLogsInPaysAndIsRankedOverHttp) {
  auto [status, login] = post("login", R"({"customId":"device-http-1","createAccount":true,
                                           "infoRequest":{"virtualCurrency":true}})");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(login["data"]["playerInfo"]["virtualCurrency"]["CN"], 10);
  std::string ticket = login["data"]["sessionTicket"];

  // The balance is traced from the 10 CN of the new account: 10 - 4 leaves 6, so the next request
  // for 7 is one too many and must be refused.
  auto [s1, pay] = post("currency/subtract", R"({"currency":"CN","amount":4})", ticket);
  EXPECT_EQ(s1, 200);
  EXPECT_EQ(pay["data"]["balance"], 6);
  auto [s2, over] = post("currency/subtract", R"({"currency":"CN","amount":7})", ticket);
  EXPECT_EQ(s2, 409);
  EXPECT_EQ(over["error"]["code"], 1210);
  // A score reaches the board only with the game it came from, replayed by the server.
  EXPECT_EQ(post("stats/update", R"({"statistics":[{"name":"HighScore","value":42}]})", ticket).second["error"]["code"],
            1306);
  auto [s3, started] = post("game/start", R"({"board":"Normal"})", ticket);
  ASSERT_EQ(s3, 200) << started.dump();
  // Kept whole, because the submission must hand back the deal it was played on, not just the
  // seed.
  const Json deal = started["data"]["deal"];
  std::mt19937_64 rng(7);
  // The generator's seed is fixed, but the deal's seed comes from the server as a decimal string,
  // so the score is not known beforehand and the checks below compare with game.result.score.
  auto game = testsupport::playGame(std::stoull(deal["seed"].get<std::string>()), Difficulty::Normal, rng);
  // The braces decide the JSON shape: a list of name and value pairs becomes an object, and the
  // extra pair around it makes "statistics" an array with one object.
  Json submission{{"statistics", {{{"name", "HighScore"}, {"value", game.result.score}}}},
                  {"game", {{"deal", deal}, {"log", game.log.toJson()}}}};
  auto [s4, verified] = post("stats/update", submission.dump(), ticket);
  ASSERT_EQ(s4, 200) << verified.dump();
  EXPECT_EQ(verified["data"]["game"]["score"], game.result.score);
  // This player is the only one with a score in the test's own database, so a window of one must
  // hold exactly their entry.
  auto [s5, board] = post("leaderboard/around", R"({"statistic":"HighScore","maxResults":1})", ticket);
  EXPECT_EQ(s5, 200);
  EXPECT_EQ(board["data"]["leaderboard"][0]["value"], game.result.score);
}

TEST_F(HttpServerTest, BadRequestsGetJsonErrorsWithMatchingStatus) {
  struct Case {
    std::string op, body, ticket;
    int status, code;
  };
  // A missing and an unknown ticket must get the same answer. The long body is 70 * 1024 = 71,680
  // bytes and not JSON either, so expecting 413 rather than 400 means its size is judged first;
  // likewise an unknown operation gets 404 even though no ticket came with it.
  const Case cases[] = {
      {"title/news", "{}", "", 401, 1201},
      {"title/news", "{}", std::string(64, 'a'), 401, 1201},
      {"login", "{not json", "", 400, 1000},
      {"login", std::string(70 * 1024, 'x'), "", 413, 1230},
      {"nothing/here", "{}", "", 404, 1260},
  };
  for (const auto& c : cases) {
    auto [status, body] = post(c.op, c.body, c.ticket);
    EXPECT_EQ(status, c.status) << c.op;
    EXPECT_EQ(body["error"]["code"], c.code) << c.op;
  }
}

TEST_F(HttpServerTest, SurvivesClientsThatDisconnectMidRequest) {
  for (int i = 0; i < 5; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The header promises 500 bytes but only the 12 of {"customId": follow, so the server still
    // waits for 488 more when the socket closes.
    std::string partial = "POST /api/v1/login HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n{\"customId\":";
    ASSERT_GT(write(fd, partial.data(), partial.size()), 0);
    close(fd);
  }
  // A complete login afterwards shows that the server process outlived the broken requests and
  // still answers.
  auto [status, body] = post("login", R"({"customId":"device-after","createAccount":true})");
  EXPECT_EQ(status, 200);
}

TEST_F(HttpServerTest, StopsPromptlyWhileAClientKeepsItsConnectionOpen) {
  ASSERT_EQ(post("login", R"({"customId":"device-idle","createAccount":true})").first, 200);  // now idle, kept alive
  auto begin = std::chrono::steady_clock::now();
  int status = server_->stop();
  auto took = std::chrono::steady_clock::now() - begin;
  // stop() hands back a wait status, not a plain exit code: a server killed by a signal fails
  // WIFEXITED, and one that exits with an error fails the second half.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(took, std::chrono::seconds(2));  // the server keeps idle connections 5 s
}

// A stop that arrives after bind() but before run() (a signal during start-up) must still end
// the run instead of being ignored.
TEST(HttpServerStopTest, AStopBeforeTheServerRunsIsNotLost) {
  srv::setServerLogEnabled(false);
  std::string dir = testsupport::makeTempDir("memory-stop-");
  {  // the storage goes before its folder: its checkpointer may still open the file
    auto storage = srv::openStorage("sqlite:" + dir + "/db.sqlite");
    ASSERT_TRUE(storage) << storage.error().message;
    srv::Api api(*storage.value(), srv::ServiceSettings{});
    ASSERT_TRUE(api.start());
    srv::HttpServer::Options options;
    // Port 0 lets the system pick a free port at bind(), so the test cannot collide with another
    // listener.
    options.port = 0;
    srv::HttpServer server(api, options);
    ASSERT_TRUE(server.bind());
    server.stop();
    // run() blocks until the server stops, so it gets its own thread and this one can limit how
    // long it waits.
    auto running = std::async(std::launch::async, [&] { server.run(); });
    bool ended = running.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "run() ignored the earlier stop()";
    if (!ended) server.stop();  // watchdog: never leave the test hanging
    // run() must have returned before the block ends, since its thread uses the server, the API
    // and the storage that are destroyed there.
    running.wait();
  }
  std::filesystem::remove_all(dir);
}

TEST(HttpServerTlsTest, ServesHttpsWithTheGivenCertificate) {
  std::string dir = testsupport::makeTempDir("memory-tls-");
  std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                    "-addext subjectAltName=IP:127.0.0.1 -keyout " + dir + "/key.pem -out " + dir +
                    "/cert.pem >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl command not available";
  testsupport::ServerProcess server("sqlite:" + dir + "/db.sqlite", {"--cert", dir + "/cert.pem", "--key", dir + "/key.pem"});
  ASSERT_TRUE(server.started());
  httplib::SSLClient tls("127.0.0.1", server.port());
  // A self-signed certificate is its own issuer, so it also serves as the CA file; verification
  // would refuse it otherwise.
  tls.set_ca_cert_path((dir + "/cert.pem").c_str());
  tls.enable_server_certificate_verification(true);
  auto res = tls.Post("/api/v1/login", R"({"customId":"device-tls","createAccount":true})", "application/json");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  // A result is false only when no HTTP response came back; an error status would still count as
  // true.
  httplib::Client plain("127.0.0.1", server.port());
  EXPECT_FALSE(plain.Post("/api/v1/login", "{}", "application/json"));  // no clear-text fallback
  // Stopped by hand because the server object outlives the next line, which deletes its database.
  server.stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
