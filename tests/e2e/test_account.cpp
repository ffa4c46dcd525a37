// Whole-app scenarios of the account itself on the real binary, headless, against one real
// memory-backend on loopback: a transfer code moves an account from one installation (data
// folder) to another, and deleting an account from the settings starts the device over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "tests/server/support/ServerProcess.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

// Every launch uses the same seed and reads its script from standard input. The data folder alone
// tells installations apart, so two drivers given one folder are the same installation started
// twice.
std::vector<std::string> args(const DataDir& dir, const std::string& backend) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "7", "--network", "lan",
          "--backend", backend, "--script", "-"};
}

bool onScreen(const json& s, const std::string& name) {
  for (const auto& n : s["screens"])
    if (n == name) return true;
  return false;
}

// An ASSERT that fails in here returns from this helper only, and the calling test runs on after
// the call. The tutorial is closed before returning because the callers go on to tap buttons of
// the game screen.
void signUp(FlowDriver& app, const std::string& name) {
  ASSERT_TRUE(e2e::signUp(app, "Avatar3", name));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.3\ntap TutorialCloseButton\nwait 0.3\n"));
}

// The dialog titled `title` (a dialog shows its title in capitals).
json waitForDialog(FlowDriver& app, std::string title) {
  // The title is taken by value since it is changed in place: "My data" is compared as "MY DATA".
  // The unsigned char parameter matters, as toupper is undefined for negative char values.
  std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::toupper(c); });
  // Callers check is_object() on the result to tell a dialog that came from a wait that failed.
  return app.waitFor([&](const json& s) { return s["dialog"]["showing"] == true && s["dialog"]["title"] == title; });
}

// Types `code` on a new installation's sign-up under "I already play".
void redeem(FlowDriver& app, const std::string& code) {
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  app.send("wait 1.3\ntap AlreadyPlayButton\nwait 0.5\n");
  ASSERT_TRUE(hasWindow(app.dump(), "TransferWindow"));
  // Returns without waiting for the answer, so that it serves both a code that is accepted and one
  // that is refused. The caller waits for the outcome it expects.
  app.send("type " + code + "\ntap TransferRedeemButton\n");
}

// The member order counts: the server's database path is built from `dir`, so `dir` must be
// constructed first. Destruction runs in reverse, so the server goes before its folder.
struct Backend {
  DataDir dir{"account-server"};
  testsupport::ServerProcess server{"sqlite:" + (dir.path() / "backend.sqlite").string()};
};

// Five launches one after another, each in its own block so that its driver is destroyed before
// the next starts. The folders outlive the blocks and carry the state between launches. The order
// matters: the code must be redeemed before the old installation can find its account gone and
// before the third can be refused.
TEST(Account, ATransferCodeMovesTheAccountToAnotherInstallationAndTheOldOneStartsOver) {
  Backend backend;
  ASSERT_TRUE(backend.server.started());
  const std::string url = backend.server.url();
  DataDir oldPhone("account-old"), newPhone("account-new"), thirdPhone("account-third");
  std::string code;
  {
    FlowDriver app(args(oldPhone, url));
    signUp(app, "Alice");
    app.send("tap SettingsButton\nwait 0.5\ntap AccountButton\nwait 0.5\ntap TransferCodeButton\n");
    json s = waitForDialog(app, "Transfer code");
    ASSERT_TRUE(s.is_object());
    const std::string body = s["dialog"]["body"];
    // The code is the first line of the body. With no line break, find gives npos and the whole
    // body is taken, which the pattern below then judges.
    code = body.substr(0, body.find('\n'));
    // regex_match needs the whole string to fit: "34679-ACDEF" passes, "34679ACDEF" without its
    // dash does not.
    EXPECT_TRUE(std::regex_match(code, std::regex("[34679ACDEFGHJKMNPQRTUVWXY]{5}-[34679ACDEFGHJKMNPQRTUVWXY]{5}")))
        << body;
    app.send("tap DialogOKButton\nwait 0.3\n");
    EXPECT_EQ(app.finish(), 0);
  }
  {
    FlowDriver app(args(newPhone, url));
    std::string typed = code;  // as a player might type it
    std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::tolower(c); });
    redeem(app, typed);
    // No name was typed on this installation, so "Alice" can only have come with the account.
    json s = app.waitFor([](const json& s) { return onScreen(s, "GamePlayScreen") && s["hud"]["name"] == "Alice"; });
    ASSERT_TRUE(s.is_object()) << app.dump().dump().substr(0, 400);
    EXPECT_EQ(s["prefs"]["playerName"], "Alice");
    EXPECT_EQ(app.finish(), 0);
  }
  {
    // From now on the new installation is the account's, without a sign-up.
    FlowDriver app(args(newPhone, url));
    EXPECT_TRUE(app.waitFor([](const json& s) { return onScreen(s, "GamePlayScreen") && s["hud"]["name"] == "Alice"; })
                    .is_object());
    EXPECT_EQ(app.finish(), 0);
  }
  {
    // The old one is told, and signs up as a new guest.
    FlowDriver app(args(oldPhone, url));
    ASSERT_TRUE(waitForDialog(app, "Your account moved").is_object());
    app.send("tap DialogOKButton\nwait 0.3\n");
    signUp(app, "Olga");
    json s = app.waitFor([](const json& s) { return onScreen(s, "GamePlayScreen") && s["hud"]["name"] == "Olga"; });
    ASSERT_TRUE(s.is_object());
    // The old account did show a code from this same folder, so the flag must have been reset for
    // the new guest.
    EXPECT_EQ(s["prefs"]["transferCodeShown"], false);
    EXPECT_EQ(app.finish(), 0);
  }
  {
    // The code was used up.
    FlowDriver app(args(thirdPhone, url));
    // Typed exactly as it was displayed, so the refusal cannot be due to the lower case, which was
    // accepted above.
    redeem(app, code);
    json s = app.waitFor([](const json& s) {
      return s["dialog"]["showing"] == true && s["dialog"]["body"].get<std::string>().find("transfer code does not work") !=
                                                   std::string::npos;
    });
    ASSERT_TRUE(s.is_object()) << app.dump().dump().substr(0, 400);
    app.send("tap DialogOKButton\nwait 0.3\n");
    EXPECT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
    EXPECT_EQ(app.finish(), 0);
  }
}

// A single driver runs throughout, so the device has to start over within the running app, without
// a relaunch.
TEST(Account, MyDataIsSavedInTheDataFolderAndDeletingStartsTheDeviceOver) {
  Backend backend;
  ASSERT_TRUE(backend.server.started());
  DataDir phone("account-delete");
  FlowDriver app(args(phone, backend.server.url()));
  signUp(app, "Dora");
  app.send("tap SettingsButton\nwait 0.5\ntap AccountButton\nwait 0.5\ntap MyDataButton\n");
  json s = waitForDialog(app, "My data");
  ASSERT_TRUE(s.is_object());
  const std::filesystem::path file = phone.path() / "my-data.json";
  EXPECT_NE(s["dialog"]["body"].get<std::string>().find(file.string()), std::string::npos) << s["dialog"]["body"];
  std::ifstream in(file);
  // With exceptions turned off, a missing or malformed file gives a discarded value, and the
  // ASSERT below reports it instead of a throw.
  json data = json::parse(in, nullptr, false);
  ASSERT_TRUE(data.is_object());
  EXPECT_EQ(data["records"]["accounts"][0]["display_name"], "Dora");
  // Only the read bit for others is tested: mode 0640 masks to none and passes, 0644 leaves 0004
  // and fails.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
  app.send("tap DialogOKButton\nwait 1\ntap DeleteAccountButton\nwait 0.3\n");
  // Asked first: Cancel keeps the account.
  s = waitForDialog(app, "Delete account?");
  ASSERT_TRUE(s.is_object());
  app.send("tap DialogNoButton\nwait 1\n");
  EXPECT_EQ(app.dump()["dialog"]["showing"], false);
  // Tapped without going through the settings again, so this also relies on Cancel having left the
  // account window open.
  app.send("tap DeleteAccountButton\nwait 0.3\ntap DialogYesButton\n");
  s = waitForDialog(app, "Account deleted");
  ASSERT_TRUE(s.is_object());
  app.send("tap DialogOKButton\n");
  // Back to a first launch: the sign-up, with nothing of Dora's kept.
  s = app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); });
  ASSERT_TRUE(s.is_object());
  EXPECT_NE(s["prefs"]["playerName"], "Dora");
  EXPECT_EQ(s["prefs"]["isLoggedIn"], false);
  signUp(app, "Edda");
  EXPECT_TRUE(app.waitFor([](const json& s) { return onScreen(s, "GamePlayScreen") && s["hud"]["name"] == "Edda"; })
                  .is_object());
  EXPECT_EQ(app.finish(), 0);
}

}  // namespace
