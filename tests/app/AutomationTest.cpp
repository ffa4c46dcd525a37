// Script parsing and the run loop, against a host that records what it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "app/Automation.h"

namespace app {
namespace {

TEST(ScriptParseTest, GoodLines) {
  using K = ScriptCommand::Kind;
  // The expectations do not stop the test, so a line that fails to parse yields a default command
  // here instead of dereferencing an empty optional.
  auto ok = [](const std::string& line) {
    auto p = parseScriptLine(line);
    EXPECT_TRUE(p.error.empty()) << line << ": " << p.error;
    EXPECT_TRUE(p.command) << line;
    return p.command.value_or(ScriptCommand{});
  };
  EXPECT_EQ(ok("wait 1.5").seconds, 1.5);
  EXPECT_EQ(ok("  wait   0  ").kind, K::Wait);
  EXPECT_EQ(ok("tap ConfirmButton").arg, "ConfirmButton");
  EXPECT_EQ(ok("tapcell 7").cell, 7);
  EXPECT_EQ(ok("activate cell:7").arg, "cell:7");
  // The blanks inside the text are kept, while the trailing one is dropped.
  EXPECT_EQ(ok("type Anna  Lee ").arg, "Anna  Lee");
  EXPECT_EQ(ok("type").arg, "");
  EXPECT_EQ(ok("key back").kind, K::KeyBack);
  // Two spellings of one command: both give KeyBack, a kind of its own beside Key.
  EXPECT_EQ(ok("key escape").kind, K::KeyBack);
  EXPECT_EQ(ok("key enter").key, rt::Key::Enter);
  EXPECT_EQ(ok("key space").key, rt::Key::Space);
  EXPECT_FALSE(ok("key tab").shift);
  EXPECT_TRUE(ok("key shift+tab").shift);
  EXPECT_EQ(ok("key shift+tab").key, rt::Key::Tab);
  EXPECT_EQ(ok("key delete").kind, K::Key);
  EXPECT_EQ(ok("key pagedown").key, rt::Key::PageDown);
  // A wheel command carries its notches in seconds, and unlike a wait it may be negative.
  auto wheel = ok("wheel LeaderboardList -2.5");
  EXPECT_EQ(wheel.kind, K::Wheel);
  EXPECT_EQ(wheel.arg, "LeaderboardList");
  EXPECT_EQ(wheel.seconds, -2.5);
  auto r = ok("resize 1280x720");
  EXPECT_EQ(r.kind, K::Resize);
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 720);
  EXPECT_EQ(ok("help").kind, K::Help);
  EXPECT_EQ(ok("network offline").network, rt::NetworkReachability::NotReachable);
  EXPECT_EQ(ok("network carrier").network, rt::NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(ok("app background").background);
  EXPECT_FALSE(ok("app foreground").background);
  EXPECT_EQ(ok("dump\r").kind, K::Dump);  // a script saved with Windows line ends
  EXPECT_EQ(ok("screenshot out/shot one.png").arg, "out/shot one.png");
  EXPECT_EQ(ok("quit").kind, K::Quit);
  // A skipped line is a third outcome beside success and failure: no command and no error.
  for (const char* skipped : {"", "   ", "# a comment", "  # indented comment"}) {
    auto p = parseScriptLine(skipped);
    EXPECT_FALSE(p.command);
    EXPECT_TRUE(p.error.empty());
  }
}

// Each line must give no command and an error containing the expected piece, so the rest of the
// wording stays free. The cases include values a plain number conversion would let through: nan,
// 1e9 seconds and a width of 0. "Tap X" shows that command names are case-sensitive.
TEST(ScriptParseTest, BadLinesSayWhatIsWrong) {
  struct Case {
    const char* line;
    const char* mentions;
  } cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Tap X", "unknown command 'Tap'"},
      {"wait", "needs"},
      {"wait soon", "soon"},
      {"wait -1", "-1"},
      {"wait nan", "nan"},
      {"wait 1e9", "1e9"},
      {"tap", "needs an object name"},
      {"tapcell", "cell number"},
      {"activate", "node id"},
      {"tapcell x", "'x'"},
      {"tapcell -2", "-2"},
      {"key", "key name"},
      {"key f5", "unknown key 'f5'"},
      {"resize", "WIDTHxHEIGHT"},
      {"resize 800", "'800'"},
      {"resize 800x", "'800x'"},
      {"resize 0x600", "'0x600'"},
      {"resize 800x600x2", "'800x600x2'"},
      {"help me", "takes no argument"},
      {"network wifi", "wifi"},
      {"app asleep", "'asleep'"},
      {"dump now", "takes no argument"},
      {"quit please", "takes no argument"},
      {"screenshot", "needs a file name"},
      {"wheel", "notches"},
      {"wheel List", "'List'"},
      {"wheel List 0", "'List 0'"},
      {"wheel List down", "'List down'"},
  };
  for (const auto& c : cases) {
    auto p = parseScriptLine(c.line);
    EXPECT_FALSE(p.command) << c.line;
    EXPECT_NE(p.error.find(c.mentions), std::string::npos) << c.line << " -> " << p.error;
  }
}

// Stands in for the game: requests such as taps and keys are noted as text in calls, so a test can
// compare the whole order of events. tapCell, screenshot and quit are not noted there: the first
// two always fail with a reason, and quit has its own counter.
class FakeHost : public AutomationHost {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> present{"PauseButton"};
  int quits = 0;
  bool quitDuringWait = false;

  bool advance(double s) override {
    // Whole milliseconds, so wait 0.5 is noted as advance 500 and no fraction has to be compared.
    // A false result stands for a game that ended during the wait.
    calls.push_back("advance " + std::to_string(int(s * 1000)));
    return !quitDuringWait;
  }
  bool tap(const std::string& name, std::string& why) override {
    calls.push_back("tap " + name);
    if (std::find(present.begin(), present.end(), name) != present.end()) return true;
    why = "no active, visible object named '" + name + "'";
    return false;
  }
  bool tapCell(int cell, std::string& why) override {
    why = "no card at cell " + std::to_string(cell);
    return false;
  }
  bool activate(const std::string& id, std::string& why) override {
    calls.push_back("activate " + id);
    // The reason is set even for cell:3, which succeeds, so a caller has to go by the result and
    // not by the text.
    why = "nothing to activate";
    return id == "cell:3";
  }
  bool type(const std::string& text, std::string&) override {
    calls.push_back("type " + text);
    return true;
  }
  void backKey() override { calls.push_back("back"); }
  void key(rt::Key k, bool shift) override {
    calls.push_back("key " + std::to_string(int(k)) + (shift ? " shift" : ""));
  }
  bool wheel(const std::string& name, double notches, std::string&) override {
    calls.push_back("wheel " + name + " " + std::to_string(int(notches)));
    return true;
  }
  bool resize(int w, int h, std::string&) override {
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    return true;
  }
  std::string namedControls() override { return "PauseButton NameInput"; }
  void setNetwork(rt::NetworkReachability n) override { calls.push_back("network " + std::to_string(int(n))); }
  void setBackground(bool b) override { calls.push_back(b ? "background" : "foreground"); }
  // The count of calls so far shows when a dump ran: n is 8 after eight noted calls. Dumping adds
  // none itself.
  std::string stateJson() override { return R"({"n":)" + std::to_string(calls.size()) + "}"; }
  bool screenshot(const std::string& path, std::string& why) override {
    why = "could not write screenshot " + path;
    return false;
  }
  void quit() override { ++quits; }
};

// The blank line and the # line reach the host as nothing, so the eight commands before dump give
// eight calls. The script has no quit; the single quit comes from reaching its end.
TEST(ScriptRunTest, CommandsRunInOrderAndTheEndRunsTheQuitSteps) {
  FakeHost host;
  std::istringstream in(
      "wait 0.5\n\ntap PauseButton\n# note\ntype Zoë\nkey back\nkey shift+tab\nresize 900x700\nnetwork offline\napp background\ndump\n");
  std::ostringstream out;
  auto r = runScript(in, host, out, true);
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(host.calls, (std::vector<std::string>{"advance 500", "tap PauseButton", "type Zoë", "back",
                                                  "key " + std::to_string(int(rt::Key::Tab)) + " shift",
                                                  "resize 900x700", "network 0", "background"}));
  EXPECT_EQ(out.str(), "STATE {\"n\":8}\n");
  EXPECT_EQ(host.quits, 1);
}

TEST(ScriptRunTest, HelpListsTheCommandsAndTheControlsAndTheRunGoesOn) {
  FakeHost host;
  std::istringstream in("help\ndump\n");
  std::ostringstream out;
  auto r = runScript(in, host, out, false);
  EXPECT_EQ(r.exitCode, 0) << r.error;
  // The last entry is what namedControls() returns, so help has to ask the host as well as print
  // its own text.
  for (const char* word : {"wait S", "tapcell K", "key KEY", "shift+tab", "resize WxH", "screenshot FILE", "quit",
                           "PauseButton NameInput"})
    EXPECT_NE(out.str().find(word), std::string::npos) << word;
  EXPECT_NE(out.str().find("STATE "), std::string::npos) << "help does not end the run";
}

TEST(ScriptRunTest, AMissingTargetStopsWithCode2NamingTheLine) {
  // Every line parses, so checking a file beforehand finds nothing and the failure comes at run
  // time either way.
  for (bool fromFile : {true, false}) {
    FakeHost host;
    std::istringstream in("dump\ntap PauseButton\ntap NoSuchButton\ndump\n");
    std::ostringstream out;
    auto r = runScript(in, host, out, fromFile);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.error, "script line 3 (tap NoSuchButton): no active, visible object named 'NoSuchButton'");
    EXPECT_EQ(out.str(), "STATE {\"n\":0}\n");  // the line after the failure never ran
    EXPECT_EQ(host.quits, 0);
  }
  FakeHost host;
  std::istringstream in("tapcell 4\n");
  std::ostringstream out;
  EXPECT_EQ(runScript(in, host, out, true).error, "script line 1 (tapcell 4): no card at cell 4");
  std::istringstream reader("activate cell:3\nactivate Gone\n");
  EXPECT_EQ(runScript(reader, host, out, true).error, "script line 2 (activate Gone): nothing to activate");
}

TEST(ScriptRunTest, AFileIsCheckedWholeButStandardInputRunsAsItComes) {
  const char* script = "dump\nwait 1\nexplode\n";
  FakeHost fileHost, stdinHost;
  std::istringstream a(script), b(script);
  std::ostringstream outA, outB;
  // Both runs get the same script with a bad third line. Read as a file, it is rejected before
  // dump or wait runs; read as standard input, the first two lines have already taken effect, with
  // the same error at the end.
  auto ra = runScript(a, fileHost, outA, true);
  auto rb = runScript(b, stdinHost, outB, false);
  EXPECT_EQ(ra.exitCode, 2);
  EXPECT_EQ(ra.error, "script line 3 (explode): unknown command 'explode'");
  EXPECT_TRUE(fileHost.calls.empty());
  EXPECT_EQ(outA.str(), "");
  EXPECT_EQ(rb.exitCode, 2);
  EXPECT_EQ(rb.error, ra.error);
  EXPECT_EQ(stdinHost.calls, std::vector<std::string>{"advance 1000"});
  EXPECT_EQ(outB.str(), "STATE {\"n\":0}\n");
}

TEST(ScriptRunTest, QuitEndsTheRunAndAFailedScreenshotIsCode1) {
  FakeHost host;
  std::istringstream in("quit\ndump\n");
  std::ostringstream out;
  EXPECT_EQ(runScript(in, host, out, true).exitCode, 0);
  EXPECT_EQ(out.str(), "");
  // One, not two: an explicit quit is not followed by another for the end of the script.
  EXPECT_EQ(host.quits, 1);

  FakeHost quitter;
  quitter.quitDuringWait = true;  // the game quit itself (quit dialog)
  std::istringstream in2("wait 5\ndump\n");
  // The wait reports the end of the game, which counts as success, and dump is not reached. out is
  // shared with the run above and must still be empty.
  EXPECT_EQ(runScript(in2, quitter, out, true).exitCode, 0);
  EXPECT_EQ(out.str(), "");

  FakeHost shooter;
  std::istringstream in3("screenshot /nowhere/x.png\n");
  auto r = runScript(in3, shooter, out, true);
  // 1 marks a screenshot that could not be written, against 2 for a bad line or a missing target.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.error.find("script line 1"), std::string::npos);
}

}  // namespace
}  // namespace app
