// The HTTP transport against peers that misbehave (a captive portal, a busy or failing server,
// a trickle, an endless answer, a peer that never answers) and over HTTPS with a private CA.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "backend/client/BackendClient.h"
#include "backend/client/HttpTransport.h"
#include "server/ServerLog.h"
#include "tests/backend/support/ClientAwait.h"
#include "tests/backend/support/FakePeer.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/server/support/TestPostgres.h"

namespace {

using namespace backend;
using testsupport::await;
using testsupport::Outcome;
using testsupport::FakePeer;
using testsupport::HttpExchange;

// Each call gets its own dispatcher, transport and client, so no state passes from one case to the
// next. The client is declared last and so is destroyed before the dispatcher it refers to.
Outcome<GetTitleNewsResult> newsFrom(const HttpTransport::Options& options) {
  rt::Dispatcher dispatcher;
  BackendClient client(std::make_unique<HttpTransport>(options), dispatcher);
  return await<GetTitleNewsResult>(dispatcher, [&](auto ok, auto err) { client.getTitleNews({1}, ok, err); });
}

// The name is pasted in unescaped, so it must hold no quotes or backslashes. envelope(1231,
// "TooManyRequests") gives an error object with code 1231, that name, a fixed message and empty
// details.
std::string envelope(int code, const char* name) {
  return std::string(R"({"error":{"code":)") + std::to_string(code) + R"(,"name":")" + name +
         R"(","message":"from the server","details":{}}})";
}

// A 200 alone is not success: the body must also be JSON whose "data" is an object. The 413 case
// gets its code although its body is HTML, while the 400 case carries its code in the envelope.
TEST(HttpTransportTest, BusyFailingAndForeignAnswersAreServiceUnavailable) {
  struct Case {
    int status;
    std::string body;
    std::string type;
    BackendErrorCode expected;
  } cases[] = {
      {200, "<html><body>Sign in to the hotel Wi-Fi</body></html>", "text/html", BackendErrorCode::ServiceUnavailable},
      {200, R"({"welcome":true})", "application/json", BackendErrorCode::ServiceUnavailable},
      {200, R"({"data":"not an object"})", "application/json", BackendErrorCode::ServiceUnavailable},
      {429, envelope(1231, "TooManyRequests"), "application/json", BackendErrorCode::ServiceUnavailable},
      {503, envelope(1240, "StorageBusy"), "application/json", BackendErrorCode::ServiceUnavailable},
      {500, envelope(1250, "InternalError"), "application/json", BackendErrorCode::ServiceUnavailable},
      {502, "<html>Bad Gateway</html>", "text/html", BackendErrorCode::ServiceUnavailable},
      {413, "<html>Too large</html>", "text/html", BackendErrorCode::RequestTooLarge},
      {400, envelope(1000, "InvalidParams"), "application/json", BackendErrorCode::InvalidParams},
  };
  // Guards the canned answer, which this thread replaces and the peer's connection threads read.
  std::mutex mutex;
  std::string canned;
  // Declared after the mutex and the string it captures by reference: the peer's destructor joins
  // its threads, so both must still exist then.
  FakePeer peer([&](FakePeer&, int fd) {
    HttpExchange request;
    while (FakePeer::readRequest(fd, request)) {
      std::lock_guard lock(mutex);
      if (!FakePeer::writeAll(fd, canned)) return;
    }
  });
  for (const auto& c : cases) {
    {
      // The lock ends with this block, before the request starts. Held any longer, it would keep
      // the peer's thread from sending the answer this thread waits for.
      std::lock_guard lock(mutex);
      canned = FakePeer::answer(c.status, c.body, c.type);
    }
    auto r = newsFrom(testsupport::httpOptions(peer.url()));
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->error, c.expected) << c.status << " " << c.body;
    // The HTTP status is kept beside the mapped code, so a 429 and a 503 can still be told apart
    // when both read as ServiceUnavailable.
    EXPECT_EQ(r.error->httpCode, c.status) << c.body;
  }
}

// A peer that starts an answer and then sends one byte every 50 ms for as long as it is read.
TEST(HttpTransportTest, TheDeadlineCoversTheWholeAnswerHowEverSlowlyItComes) {
  // First the head never ends, then a body of 100000 announced bytes arrives at about 20 bytes a
  // second, which would take well over an hour.
  for (bool inBody : {false, true}) {
    FakePeer peer([&](FakePeer& self, int fd) {
      HttpExchange request;
      if (!FakePeer::readRequest(fd, request)) return;
      std::string start = inBody ? "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" : "HTTP/1.1 200 OK\r\n";
      if (!FakePeer::writeAll(fd, start)) return;
      // Ends when the peer is being destroyed or when a write fails because the client has gone;
      // without the first check the destructor's join could wait on this loop.
      while (!self.stopping() && FakePeer::writeAll(fd, inBody ? "x" : "X-Slow: y\r\n"))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    auto options = testsupport::httpOptions(peer.url());
    // Eight of the peer's 50 ms pauses. Data keeps arriving well inside that time, so a timeout
    // that restarted with each read would never fire. The expected message repeats the number.
    options.deadlineMs = 400;
    auto r = newsFrom(options);
    ASSERT_TRUE(r.error) << inBody;
    EXPECT_EQ(r.error->error, BackendErrorCode::ServiceUnavailable);
    EXPECT_NE(r.error->errorMessage.find("within 400 ms"), std::string::npos) << r.error->errorMessage;
  }
}

// The head is capped as the body is: endless header lines, or one endless line, end the request
// with a clear error as soon as the cap is passed, not when memory runs out.
TEST(HttpTransportTest, AnswersWithAHeadPastItsLimitAreRefused) {
  for (bool oneLine : {false, true}) {
    FakePeer peer([&](FakePeer& self, int fd) {
      HttpExchange request;
      if (!FakePeer::readRequest(fd, request)) return;
      // In the one-line case the header gets no line end, so a limit checked only on complete
      // lines would never see it.
      if (!FakePeer::writeAll(fd, oneLine ? "HTTP/1.1 200 OK\r\nX-Long: " : "HTTP/1.1 200 OK\r\n")) return;
      // Either block passes the 16384-byte limit with the first write: 16 * 1024 letters on top of
      // the status line, or 1000 lines of 18 bytes, 18000 in all.
      const std::string block = oneLine ? std::string(16 * 1024, 'a') : [] {
        std::string lines;
        for (int i = 0; i < 1000; ++i) lines += "X-Line: yyyyyyyy\r\n";
        return lines;
      }();
      while (!self.stopping() && FakePeer::writeAll(fd, block)) {
      }
    });
    auto r = newsFrom(testsupport::httpOptions(peer.url()));
    ASSERT_TRUE(r.error) << oneLine;
    EXPECT_EQ(r.error->error, BackendErrorCode::ServiceUnavailable);
    EXPECT_NE(r.error->errorMessage.find("head is larger than 16384 bytes"), std::string::npos) << r.error->errorMessage;
  }
}

TEST(HttpTransportTest, AnswersPastTheSizeLimitAreRefused) {
  // An announced length can be judged from the head alone; a chunked answer gives no total, so its
  // bytes have to be counted as they come.
  for (bool announced : {true, false}) {
    FakePeer peer([&](FakePeer& self, int fd) {
      HttpExchange request;
      if (!FakePeer::readRequest(fd, request)) return;
      std::string head = announced ? "HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n"
                                   : "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
      if (!FakePeer::writeAll(fd, head)) return;
      const std::string block(16 * 1024, '[');
      // Chunk sizes are hexadecimal: 4000 is 16384, the length of the block, and the two must
      // change together. No zero-length chunk is sent, so the answer never ends.
      const std::string chunk = "4000\r\n" + block + "\r\n";
      while (!self.stopping() && FakePeer::writeAll(fd, announced ? block : chunk)) {
      }
    });
    auto options = testsupport::httpOptions(peer.url());
    // 262144 bytes, the figure the error message must show. Sixteen blocks fill it exactly and the
    // next one goes past.
    options.maxAnswerBytes = 256 * 1024;
    auto r = newsFrom(options);
    ASSERT_TRUE(r.error) << announced;
    EXPECT_EQ(r.error->error, BackendErrorCode::ServiceUnavailable);
    EXPECT_NE(r.error->errorMessage.find("larger than 262144 bytes"), std::string::npos) << r.error->errorMessage;
  }
}

// The size cap alone does not bound what an answer costs once parsed: nesting and list lengths
// are capped too, and a leaderboard never brings more rows than were asked for.
TEST(HttpTransportTest, AnswersPastTheShapeLimitsAreRefusedAndLeaderboardsCutToWhatWasAsked) {
  std::mutex mutex;
  std::string canned;
  FakePeer peer([&](FakePeer&, int fd) {
    HttpExchange request;
    while (FakePeer::readRequest(fd, request)) {
      std::lock_guard lock(mutex);
      if (!FakePeer::writeAll(fd, canned)) return;
    }
  });
  auto serve = [&](const std::string& body) {
    std::lock_guard lock(mutex);
    canned = FakePeer::answer(200, body);
  };
  std::string emptyRows;
  // One entry more than the 10000 allowed. Empty objects keep the list near 30 kB, so it is the
  // count that is tested and not the size.
  for (int i = 0; i < 10001; ++i) emptyRows += i ? ",{}" : "{}";
  // The first body never closes its brackets, so the expected message shows that the depth limit
  // is reported rather than a plain syntax error.
  struct Case {
    std::string body;
    // Null marks a case that must succeed.
    const char* mentions;
  } cases[] = {
      {R"({"data":{"news":)" + std::string(2'000'000, '[') + "}}", "nests deeper than 32 levels"},
      {R"({"data":{"news":[)" + emptyRows + "]}}", "more than 10000 entries"},
      {R"({"data":{"news":[{"title":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[,,,"}]}})", nullptr},
  };
  for (const auto& c : cases) {
    serve(c.body);
    auto r = newsFrom(testsupport::httpOptions(peer.url()));
    if (!c.mentions) {
      EXPECT_TRUE(r.result) << "brackets inside strings do not count";
      continue;
    }
    ASSERT_TRUE(r.error) << c.mentions;
    EXPECT_EQ(r.error->error, BackendErrorCode::ServiceUnavailable);
    EXPECT_NE(r.error->errorMessage.find(c.mentions), std::string::npos) << r.error->errorMessage;
  }

  std::string rows;
  // The peer sends 50 rows whatever the request says, so the cut to the 5 asked for has to happen
  // in the client.
  for (int i = 0; i < 50; ++i)
    rows += std::string(i ? "," : "") + R"({"position":)" + std::to_string(i) + R"(,"value":1,"accountId":"A"})";
  serve(R"({"data":{"leaderboard":[)" + rows + "]}}");
  rt::Dispatcher dispatcher;
  BackendClient client(std::make_unique<HttpTransport>(testsupport::httpOptions(peer.url())), dispatcher);
  GetLeaderboardRequest asked;
  asked.statisticName = "HighScore";
  asked.maxResultsCount = 5;
  auto top = await<GetLeaderboardResult>(dispatcher, [&](auto ok, auto err) { client.getLeaderboard(asked, ok, err); });
  ASSERT_TRUE(top.result);
  EXPECT_EQ(top.result->leaderboard.size(), 5u);

  // A login "success" that carries no session is no login.
  serve(R"({"data":{"accountId":"A","newlyCreated":false}})");
  auto in = await<LoginResult>(dispatcher, [&](auto ok, auto err) {
    client.loginWithCustomId(testsupport::guestLogin("device-no-ticket"), ok, err);
  });
  ASSERT_TRUE(in.error);
  EXPECT_EQ(in.error->error, BackendErrorCode::ServiceUnavailable);
  EXPECT_FALSE(client.isLoggedIn());
}

TEST(HttpTransportTest, QuittingWithARequestInFlightTakesUnderASecondAndStaysSilent) {
  // Set on the peer's thread and read on this one, hence atomic. The answered flag can be a plain
  // bool because callbacks run where the dispatcher is drained, on this thread.
  std::atomic<bool> received{false};
  FakePeer peer([&](FakePeer&, int fd) {
    HttpExchange request;
    if (!FakePeer::readRequest(fd, request)) return;
    received = true;
    char byte;
    ::recv(fd, &byte, 1, 0);  // holds the request until the client goes
  });
  rt::Dispatcher dispatcher;
  bool answered = false;
  // Held by pointer so that the test can destroy the client at a chosen moment, while the
  // dispatcher lives on.
  auto client = std::make_unique<BackendClient>(std::make_unique<HttpTransport>(testsupport::httpOptions(peer.url())),
                                                dispatcher);
  // Both callbacks set the same flag, as neither a result nor an error may arrive after the client
  // is gone.
  client->getTitleNews({1}, [&](const auto&) { answered = true; }, [&](const auto&) { answered = true; });
  // Waits until the peer has read the request; otherwise the client might be destroyed before
  // anything was in flight.
  ASSERT_TRUE(testsupport::drainUntil(dispatcher, [&] { return received.load(); }));
  auto before = std::chrono::steady_clock::now();
  client.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  // Runs whatever was posted during the shutdown. Without this drain a late callback would stay
  // queued and the check below would pass unearned.
  dispatcher.drain();
  EXPECT_FALSE(answered);
}

TEST(HttpTransportTest, HttpsTrustsAPrivateCertificateAuthority) {
  srv::setServerLogEnabled(false);
  std::string dir = testsupport::makeTempDir("memory-client-tls-");
  // The URL names an IP address, so the certificate needs it as a subject alternative name. The
  // temporary stream closes at the end of this statement, so the file is complete before openssl
  // reads it.
  std::ofstream(dir + "/san.ext") << "subjectAltName=IP:127.0.0.1\n";
  // Makes a self-signed root, then a server key with its signing request, then the certificate
  // signed by that root. The parentheses let the redirection added below cover all three commands.
  std::string cmd = "(cd " + dir +
                    " && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Test-Root -keyout ca.key"
                    " -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout key.pem"
                    " -out server.csr && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key"
                    " -CAcreateserial -days 1 -extfile san.ext -out cert.pem)";
  ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
  testsupport::ServerProcess server("sqlite:" + dir + "/db.sqlite", {"--cert", dir + "/cert.pem", "--key", dir + "/key.pem"});
  ASSERT_TRUE(server.started());
  auto options = testsupport::httpOptions("https://127.0.0.1:" + std::to_string(server.port()));

  rt::Dispatcher dispatcher;
  {
    // With no CA path set, the private root is unknown to this client, so the login must fail.
    BackendClient untrusting(std::make_unique<HttpTransport>(options), dispatcher);
    auto r = await<LoginResult>(dispatcher, [&](auto ok, auto err) {
      untrusting.loginWithCustomId(testsupport::guestLogin("device-tls-1"), ok, err);
    });
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->error, BackendErrorCode::ServiceUnavailable);
  }
  // The only change between the two clients, so the login that now succeeds is due to the root
  // certificate.
  options.caCertPath = dir + "/ca.pem";
  BackendClient trusting(std::make_unique<HttpTransport>(options), dispatcher);
  auto in = await<LoginResult>(dispatcher, [&](auto ok, auto err) {
    trusting.loginWithCustomId(testsupport::guestLogin("device-tls-1"), ok, err);
  });
  ASSERT_TRUE(in.result) << in.error->GenerateErrorReport();
  auto news = await<GetTitleNewsResult>(dispatcher, [&](auto ok, auto err) { trusting.getTitleNews({1}, ok, err); });
  EXPECT_TRUE(news.result);
  std::filesystem::remove_all(dir);
}

}  // namespace
