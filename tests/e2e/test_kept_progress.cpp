// Whole-app scenarios of progress that outlives the connection, on the real binary against a
// real memory-backend behind a loopback proxy that can make it unreachable (503 to everything):
// XP from games played online, with the server unreachable, offline and in a run that could not
// log in is counted once, by the account and at later starts, and the XP achievements follow.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "FlowDriver.h"
#include "ServerGate.h"
#include "backend/client/BackendClient.h"
#include "backend/client/HttpTransport.h"
#include "tests/backend/support/ClientAwait.h"
#include "tests/backend/support/FakePeer.h"
#include "tests/server/support/ServerProcess.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;
using testsupport::FakePeer;
using testsupport::HttpExchange;

namespace {

using Gate = e2e::ServerGate;

std::vector<std::string> args(const DataDir& dir, const std::string& backend) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "11", "--network", "lan",
          "--backend", backend, "--script", "-"};
}

void closeAdIfShowing(FlowDriver& app) {
  json s = app.dump();
  if (s.is_object() && s["ads"]["showing"] == true) app.send("tap AdCloseButton\nwait 0.3\n");
}

bool dealtFaceDown(const json& s) { return e2e::allCardsFaceDown(s) && s["windows"].empty(); }

// Clears the next dealt board by tapping the pairs read from STATE; the STATE after it, or null.
json winBoard(FlowDriver& app) {
  json s;
  for (int i = 0; i < 360; ++i) {
    closeAdIfShowing(app);
    s = app.dump();
    if (!s.is_object() || dealtFaceDown(s)) break;
    app.send("wait 0.25\n");
  }
  if (!s.is_object() || !dealtFaceDown(s)) return json();
  app.send("wait 0.5\n");
  for (const auto& [name, cells] : e2e::pairsOf(s))
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  json won = app.dump();
  app.send("wait 2.5\n");  // the next deal
  return won;
}

int steps(const json& s, const std::string& id) {
  for (const auto& a : s["achievements"])
    if (a["id"] == id) return a["steps"].get<int>();
  return -1;
}

// What the server holds as the account's XP (a fresh login with the installation's device id).
std::string serverXP(const DataDir& dir, const std::string& url) {
  std::ifstream in(dir.path() / "device-id");
  std::string id;
  std::getline(in, id);
  rt::Dispatcher dispatcher;
  backend::BackendClient client(std::make_unique<backend::HttpTransport>(testsupport::httpOptions(url)), dispatcher);
  client.setTitleId("memory-game");
  auto login = testsupport::guestLogin(id);
  login.createAccount = false;
  auto r = testsupport::await<backend::LoginResult>(dispatcher, [&](auto ok, auto err) {
    client.loginWithCustomId(login, ok, err);
  });
  if (!r.result || !r.result->infoResultPayload.userData) return "no login";
  auto& data = *r.result->infoResultPayload.userData;
  return data.count("playerXP") ? data.at("playerXP").value : "none";
}

}  // namespace

TEST(KeptProgress, XPOfEveryGameIsCountedOnceWhateverTheConnection) {
  DataDir dir("kept-xp");
  const std::string db = "sqlite:" + (dir.path() / "server.sqlite").string();
  testsupport::ServerProcess server(db);
  ASSERT_TRUE(server.started());
  Gate gate(server.port());
  int total = 0;
  auto play = [&](FlowDriver& app, const char* what) {
    SCOPED_TRACE(what);
    json won = winBoard(app);
    if (!won.is_object()) {
      ADD_FAILURE() << "no game";
      return json();
    }
    EXPECT_EQ(won["hud"]["status"], "You Won");
    total += won["hud"]["score"].get<int>();
    EXPECT_EQ(won["xp"], total) << "the XP shown counts this game";
    return won;
  };
  {
    FlowDriver app(args(dir, gate.url()));
    ASSERT_TRUE(e2e::signUp(app, "Avatar2", "Keeper"));
    ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
    app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n");
    play(app, "online");
    gate.down(true);  // the network is there, the server does not answer
    json unreachable = play(app, "server unreachable");
    ASSERT_TRUE(unreachable.is_object());
    EXPECT_EQ(unreachable["hud"]["pendingSync"], true);
    app.send("network offline\n");
    play(app, "offline");
    EXPECT_EQ(app.finish(), 0);
  }
  EXPECT_NE(serverXP(dir, server.url()), std::to_string(total)) << "the server has not seen it all yet";
  {
    // A start while the server is unreachable: no login, the game goes on, its XP is kept.
    FlowDriver app(args(dir, gate.url()));
    play(app, "a run without a login");
    EXPECT_NE(app.log().find("Already logged in allow player to play the game"), std::string::npos);
    EXPECT_EQ(app.finish(), 0);
  }
  gate.down(false);
  {
    FlowDriver app(args(dir, gate.url()));
    json synced = app.waitFor([](const json& s) { return dealtFaceDown(s) && s["hud"]["pendingSync"] == false; }, 60, 0.25);
    ASSERT_TRUE(synced.is_object()) << "the kept writes reached the server";
    EXPECT_EQ(synced["xp"], total);
    EXPECT_EQ(steps(synced, "score2000xp"), std::min(total, 2000));
    EXPECT_EQ(steps(synced, "score5000xp"), std::min(total, 5000));
    EXPECT_EQ(app.finish(), 0);
  }
  EXPECT_EQ(serverXP(dir, server.url()), std::to_string(total));
  FlowDriver app(args(dir, gate.url()));
  json next = app.waitFor(dealtFaceDown, 30, 0.25);
  ASSERT_TRUE(next.is_object());
  EXPECT_EQ(next["xp"], total) << "and at the start after that";
  EXPECT_EQ(steps(next, "score2000xp"), std::min(total, 2000));
  EXPECT_EQ(app.finish(), 0);
}
