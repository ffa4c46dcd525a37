// Whole-app scenarios on the real binary, headless: no pause without a way out and no screen
// without a way forward. Every back-key path from the splash and the sign-up window keeps a
// control that leads on; a failed first login of any kind gives the alert and the sign-up
// again; a window that opens over the pause window does not leave the game paused.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/backend/support/FakePeer.h"
#include "FlowDriver.h"

using e2e::contains;
using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;
using testsupport::FakePeer;

namespace {

std::vector<std::string> args(const DataDir& dir, const std::string& backend = "embedded") {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "2", "--network", "lan",
          "--backend", backend, "--script", "-"};
}

// What the player can press to go on: the sign-up's confirm control, a dialog's buttons, the
// ad's close control; or the game itself.
bool wayOn(const json& s) {
  if (!s.is_object()) return false;
  if (contains(s["screens"], "GamePlayScreen")) return true;
  return s["ads"]["showing"] == true || s["dialog"]["showing"] == true || hasWindow(s, "GuestLoginWindow");
}

// A loopback port with nothing listening on it.
int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

// From the splash (before the sign-up opens) and from the sign-up window, every sequence of up
// to three steps, each a back key or a dialog's cancel control, leaves a way on after it.
TEST(WayForward, EveryBackKeyPathFromTheSplashAndTheSignUpOffersAWayOn) {
  const std::vector<std::string> steps = {"key back", "tap DialogNoButton"};
  struct Start {
    const char* name;
    bool onSignUp;
  } starts[] = {{"splash", false}, {"sign-up", true}};
  for (const auto& start : starts) {
    for (int path = 0; path < 8; ++path) {
      std::string trace = start.name;
      SCOPED_TRACE(trace + " path " + std::to_string(path));
      DataDir dir("way-back");
      FlowDriver app(args(dir));
      json s = app.waitFor([&](const json& st) {
        return start.onSignUp ? hasWindow(st, "GuestLoginWindow") : contains(st["screens"], "SplashScreen");
      });
      ASSERT_TRUE(s.is_object());
      if (start.onSignUp) app.send("wait 1.3\n");
      for (int k = 0; k < 3; ++k) {
        const std::string& step = steps[(path >> k) & 1];
        if (step != "key back" && !(s["dialog"]["showing"] == true && s["ads"]["showing"] == false)) break;
        trace += " / " + step;
        app.send(step + "\nwait 2.5\n");  // long enough for fades, the splash and a quit's interstitial
        s = app.dump();
        ASSERT_TRUE(s.is_object()) << trace << ": the app has gone";
        ASSERT_TRUE(wayOn(s)) << trace << "\n" << s.dump();
      }
      // And the way on works: close what is open until the sign-up shows, then sign up.
      for (int k = 0; k < 4 && !(hasWindow(s, "GuestLoginWindow") && s["dialog"]["showing"] == false); ++k) {
        const bool ad = s["ads"]["showing"] == true, dialog = s["dialog"]["showing"] == true;
        app.send(std::string(ad ? "key back\n" : dialog ? "tap DialogNoButton\n" : "") + "wait 2.5\n");
        s = app.dump();
        ASSERT_TRUE(s.is_object()) << trace;
      }
      ASSERT_TRUE(hasWindow(s, "GuestLoginWindow")) << trace;
      app.send("wait 1.3\ntap Avatar1\ntype Pathfinder\ntap ConfirmButton\n");
      EXPECT_TRUE(app.waitFor([](const json& st) { return contains(st["screens"], "GamePlayScreen"); }).is_object());
      EXPECT_EQ(app.finish(), 0);
    }
  }
}

// A first login that fails, for whatever reason, gives the alert and then the sign-up again.
TEST(WayForward, AFailedFirstLoginOfAnyKindGivesTheAlertAndTheSignUpAgain) {
  const std::string unreachable = "Could not connect to game server. \nCheck your Internet connection";
  struct Case {
    const char* name;
    int status;  // 0: nothing listens
    std::string body, type, alert;
  } cases[] = {
      {"unreachable", 0, "", "", unreachable},
      {"busy", 503, R"({"error":{"code":1240,"name":"StorageBusy","message":"busy"}})", "application/json", unreachable},
      {"throttled", 429, R"({"error":{"code":1231,"name":"TooManyRequests","message":"slow down"}})",
       "application/json", unreachable},
      {"failing", 500, "oops", "text/plain", unreachable},
      {"not the service", 200, "<html>sign in to the network</html>", "text/html", unreachable},
      {"banned", 403, R"({"error":{"code":1002,"name":"AccountBanned","message":"banned"}})", "application/json",
       "Could not log in. \nAccount Banned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePeer peer([&c](FakePeer&, int fd) {
      testsupport::HttpExchange request;
      while (FakePeer::readRequest(fd, request)) FakePeer::writeAll(fd, FakePeer::answer(c.status, c.body, c.type));
    });
    const std::string url = c.status ? peer.url() : "http://127.0.0.1:" + std::to_string(closedPort());
    DataDir dir("way-login");
    FlowDriver app(args(dir, url));
    ASSERT_TRUE(e2e::signUp(app, "Avatar2", "Robin"));
    json alert = app.waitFor([](const json& s) { return s["dialog"]["showing"] == true; }, 20);
    ASSERT_TRUE(alert.is_object());
    EXPECT_EQ(alert["dialog"]["title"], "ALERT");
    EXPECT_EQ(alert["dialog"]["body"], c.alert);
    app.send("wait 0.6\ntap DialogOKButton\nwait 0.6\n");
    json s = app.dump();
    EXPECT_TRUE(hasWindow(s, "GuestLoginWindow")) << s.dump();
    EXPECT_EQ(s["prefs"]["isLoggedIn"], false);
    EXPECT_EQ(app.finish(), 0);
  }
}

// The tutorial opens 1.5 s after a first arrival, over a pause window opened before it: once it
// is closed no window is left, and the game runs.
TEST(WayForward, AWindowThatOpensOverThePauseWindowLeavesTheGameRunning) {
  DataDir dir("way-pause");
  FlowDriver app(args(dir));
  ASSERT_TRUE(e2e::signUp(app, "Avatar0", "Tester"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return s["screens"] == json::array({"GamePlayScreen"}); }, 30, 0.05)
                  .is_object());
  app.send("tap PauseButton\nwait 0.4\n");
  json s = app.dump();
  ASSERT_TRUE(hasWindow(s, "PauseWindow"));
  ASSERT_EQ(s["pause"]["paused"], true);
  s = app.waitFor([](const json& st) { return hasWindow(st, "TutorialWindow"); }, 3, 0.05);
  ASSERT_TRUE(s.is_object());
  app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.4\n");
  s = app.dump();
  EXPECT_TRUE(s["windows"].empty());
  EXPECT_EQ(s["pause"]["paused"], false);
  app.send("wait 1.5\n");
  EXPECT_LT(app.dump()["hud"]["timer"].get<double>(), s["hud"]["timer"].get<double>()) << "the clock runs";
  EXPECT_EQ(app.finish(), 0);
}
