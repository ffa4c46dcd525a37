// The desktop's user timer, as written into a temporary configuration folder with stand-ins for
// the notification command and the service manager (a script that records its arguments), so
// no service manager needs to run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "services/notifications/NotificationCenter.h"
#include "services/notifications/UserTimerScheduler.h"
#include "tests/support/TestDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using notifications::Notification;
using notifications::UserTimerScheduler;

namespace {

// Counted in whole days from 1970: 57 years of 365 days plus 14 leap days make 20819, which is 1
// January 2027, and three more days give the 4th. A fixed UTC date lets the tests compare the
// calendar line as exact text.
const notifications::TimePoint kJan4{std::chrono::hours(24 * 20822)};  // 2027-01-04 00:00 UTC

// A file that cannot be opened reads as an empty string, so a check on its contents fails instead
// of throwing.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The service manager's reading of one quoted command-line word (quotes, C escapes for '\\' and
// '"', "%%" and "$$"), to check the text arrives unchanged.
std::vector<std::string> unitWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
    // value.
    EXPECT_EQ(line[i], '"') << "every word is quoted: " << line.substr(i);
    std::string w;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      // Taking the character after a backslash at once keeps an escaped quote from ending the
      // word. A doubled % or $ adds one character, with i moved once in its branch and once by the
      // loop.
      if (line[i] == '\\' && i + 1 < line.size()) w += line[++i];
      else if ((line[i] == '%' || line[i] == '$') && i + 1 < line.size() && line[i + 1] == line[i]) w += line[i++];
      else {
        EXPECT_TRUE(line[i] != '%' && line[i] != '$' && line[i] != '\\') << "unescaped in " << line;
        w += line[i];
      }
    }
    ++i;
    words.push_back(w);
  }
  return words;
}

class UserTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeSystemctl = dir / "systemctl";
    // Each run appends its arguments as one line, so the order and number of requests can be
    // checked. The temporary stream closes at the end of the statement, before anything can run
    // the script.
    std::ofstream(fakeSystemctl) << "#!/bin/sh\necho \"$@\" >> '" << (dir / "calls").string() << "'\n";
    fs::permissions(fakeSystemctl, fs::perms::owner_all);
    // The space in the folder name checks that the command's own path is quoted as one word.
    fakeNotify = dir / "bin dir" / "notify";
    fs::create_directories(fakeNotify.parent_path());
    std::ofstream(fakeNotify) << "#!/bin/sh\n";
    fs::permissions(fakeNotify, fs::perms::owner_all);
  }
  UserTimerScheduler::Options options() {
    // The configuration folder is only named here, not created, so the scheduler has to make it.
    return {.configHome = dir / "home" / ".config", .notifyCommand = fakeNotify.string(),
            .systemctl = fakeSystemctl.string()};
  }
  std::string calls() { return readFile(dir / "calls"); }

  testsupport::TestDir dir{"usertimer"};
  fs::path fakeSystemctl, fakeNotify;
};

}  // namespace

TEST_F(UserTimerTest, WritesPrivateUnitsWithTheTextPassedThroughUnchanged) {
  UserTimerScheduler timer(options());
  Notification n;
  n.id = 3;
  n.fireTime = kJan4 + 17h + 30s;
  n.title = "Memory";
  // The newline is the one character that does not survive: the expected text has a space there,
  // since a raw newline would end the ExecStart line.
  n.message = "50% off $HOME \"quoted\" \\ back;\nrm -rf ~ %h `id` $(id)";
  timer.sync({n});

  ASSERT_TRUE(fs::exists(timer.timerFile()));
  for (const auto& f : {timer.timerFile(), timer.serviceFile()}) {
    struct stat st{};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  struct stat st{};
  ASSERT_EQ(::stat(timer.timerFile().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const std::string t = readFile(timer.timerFile());
  EXPECT_NE(t.find("\nOnCalendar=2027-01-04 17:00:30 UTC\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\nUnit=memory-game-reminder.service\n"), std::string::npos) << t;

  const std::string s = readFile(timer.serviceFile());
  auto at = s.find("\nExecStart=");
  ASSERT_NE(at, std::string::npos) << s;
  // The pattern is 11 characters long with its leading newline. With at = 100 the value starts at
  // 111, and a line end at 150 gives a length of 150 - 100 - 11 = 39. Searching from at + 1 passes
  // over the newline the pattern begins with.
  const std::string line = s.substr(at + 11, s.find('\n', at + 1) - at - 11);
  const auto words = unitWords(line);
  // By convention "--" ends the options, so a title or message that begins with a dash is still
  // read as text.
  const std::vector<std::string> expected = {fakeNotify.string(), "--app-name=Memory", "--", "Memory",
                                             "50% off $HOME \"quoted\" \\ back; rm -rf ~ %h `id` $(id)"};
  EXPECT_EQ(words, expected) << line;
  EXPECT_EQ(calls(), "--user daemon-reload\n--user enable memory-game-reminder.timer\n"
                     "--user restart memory-game-reminder.timer\n");

  // The same reminder again changes nothing and asks nothing.
  timer.sync({n});
  const std::string after = calls();
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 3);
}

TEST_F(UserTimerTest, EarliestPendingIsWrittenAndNothingPendingRemovesTheTimer) {
  UserTimerScheduler timer(options());
  Notification late, early;
  late.id = 1;
  late.fireTime = (kJan4 + 24h) + 18h;
  early.id = 2;
  early.fireTime = kJan4 + 18h;
  early.message = "early";
  // The later reminder comes first in the list, so taking the first entry would write 5 January
  // and fail.
  timer.sync({late, early});
  EXPECT_NE(readFile(timer.timerFile()).find("OnCalendar=2027-01-04 18:00:00 UTC"), std::string::npos);

  timer.sync({});
  EXPECT_FALSE(fs::exists(timer.timerFile()));
  EXPECT_FALSE(fs::exists(timer.serviceFile()));
  // Searched for and not compared whole, because the log still begins with the requests of the
  // first sync.
  EXPECT_NE(calls().find("--user disable --now memory-game-reminder.timer\n--user daemon-reload\n"),
            std::string::npos)
      << calls();
}

TEST_F(UserTimerTest, WithoutAServiceManagerOrCommandNothingIsWritten) {
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and the list would not compile.
  for (auto change : {+[](UserTimerScheduler::Options& o) { o.systemctl = "/nonexistent/systemctl"; },
                      +[](UserTimerScheduler::Options& o) { o.notifyCommand = "no-such-notify-command"; },
                      +[](UserTimerScheduler::Options& o) { o.configHome.clear(); }}) {
    auto o = options();
    change(o);
    UserTimerScheduler timer(o);
    Notification n;
    n.fireTime = std::chrono::system_clock::now() + 1h;
    timer.sync({n});
    EXPECT_FALSE(fs::exists(dir / "home" / ".config" / "systemd"));
  }
  EXPECT_FALSE(fs::exists(dir / "calls"));
}

TEST_F(UserTimerTest, TheNotificationCenterHandsItEveryChange) {
  auto center = notifications::NotificationCenter(dir / "notifications.json");
  center.setSystemScheduler(std::make_unique<UserTimerScheduler>(options()));
  // The center owns the scheduler after the move, so this pointer is borrowed and must not outlive
  // it.
  auto* timer = static_cast<UserTimerScheduler*>(center.systemScheduler());
  Notification n;
  n.id = center.nextId();
  n.fireTime = std::chrono::system_clock::now() + 1h;
  n.message = "hello";
  center.replaceAll(n);
  EXPECT_NE(readFile(timer->serviceFile()).find("\"hello\""), std::string::npos);
  // One second past the fire time makes the reminder due. Its delivery leaves nothing pending,
  // which takes the timer file away without a direct sync from the test.
  EXPECT_EQ(center.deliverDue(n.fireTime + 1s), 1);
  EXPECT_FALSE(fs::exists(timer->timerFile())) << "shown by the game: the timer is withdrawn";
}

TEST(UserTimerScheduler, ConfigHomeFollowsTheEnvironment) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Kept as copies, since a later setenv may invalidate what getenv returned. From here oldXdg
  // only tells whether the variable was set.
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(UserTimerScheduler::defaultConfigHome(), fs::path("/tmp/xdg"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(UserTimerScheduler::defaultConfigHome(), fs::path("/home/p/.config"));
  if (oldXdg) setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", keepHome.c_str(), 1);
}
