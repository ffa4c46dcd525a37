// The reminder file outlives the run, survives a bad file and never hands out an id twice;
// the desktop command gets reminder texts as plain arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/Log.h"
#include "services/notifications/DesktopPresenter.h"
#include "services/notifications/NotificationCenter.h"

namespace fs = std::filesystem;
using namespace notifications;
using namespace std::chrono_literals;

#include "tests/support/TestDir.h"

namespace {


// Checks that a NotificationCenter keeps its state in a file and that a DesktopPresenter hands
// texts on unchanged. Each center test works in its own scratch folder and schedules reminders
// built by this helper. State is judged by opening another center on the same path, so the values
// compared have been through the disk. The presenter is pointed at a script that writes down its
// arguments, or at a command that does not resolve.
Notification reminder(int id, TimePoint at, std::string message = "Come back") {
  Notification n;
  n.id = id;
  n.fireTime = at;
  n.title = "Memory";
  n.message = std::move(message);
  n.vibratePattern = {500, 500};
  n.timing = Timing::Inexact;
  n.importance = Importance::Max;
  n.callbackData = "data";
  return n;
}

}  // namespace

TEST(NotificationCenter, PendingListAndIdSourcePersistAcrossInstances) {
  testsupport::TestDir dir("notif");
  auto file = NotificationCenter::defaultPath(dir.path());
  // The 123 ms tail catches lost precision: a file that kept whole seconds would give back
  // 1'700'000'000'000 and fail the fireTime comparison.
  TimePoint at = TimePoint(std::chrono::milliseconds(1'700'000'000'123));
  int first = 0;
  {
    // The inner scope destroys this center before the next one opens, so the reminder and the used
    // id can only come from the file.
    NotificationCenter center(file);
    first = center.nextId();
    center.schedule(reminder(first, at));
  }
  NotificationCenter again(file);
  ASSERT_EQ(again.pending().size(), 1u);
  const auto& n = again.pending()[0];
  EXPECT_EQ(n.id, first);
  EXPECT_EQ(n.fireTime, at);
  EXPECT_EQ(n.message, "Come back");
  EXPECT_EQ(n.vibratePattern, (std::vector<int>{500, 500}));
  EXPECT_EQ(n.timing, Timing::Inexact);
  EXPECT_EQ(n.importance, Importance::Max);
  EXPECT_EQ(n.callbackData, "data");
  EXPECT_GT(again.nextId(), first);

  again.cancelAll();
  EXPECT_TRUE(NotificationCenter(file).pending().empty());
}

TEST(NotificationCenter, UnreadableFileIsKeptAsideAndTreatedAsEmpty) {
  testsupport::TestDir dir("notif");
  auto file = NotificationCenter::defaultPath(dir.path());
  // The temporary stream closes at the end of this statement, so the bad text is on disk before
  // the center opens it.
  std::ofstream(file) << "{ not json";
  rt::LogCapture log;
  NotificationCenter center(file);
  EXPECT_TRUE(center.pending().empty());
  EXPECT_TRUE(log.contains("cannot read"));
  EXPECT_TRUE(fs::exists(fs::path(file.string() + ".corrupt")));
  EXPECT_EQ(center.schedule(reminder(center.nextId(), TimePoint{})), SaveStatus::Ok);
  EXPECT_EQ(NotificationCenter(file).pending().size(), 1u);
}

TEST(NotificationCenter, DeliversOnlyDueRemindersOnce) {
  testsupport::TestDir dir("notif");
  struct Recorder : Presenter {
    std::vector<int>* shown;
    explicit Recorder(std::vector<int>* s) : shown(s) {}
    void present(const Notification& n) override { shown->push_back(n.id); }
  };
  // Declared before the center, so it outlives the presenter the center owns, which writes through
  // a raw pointer to it.
  std::vector<int> shown;
  NotificationCenter center(NotificationCenter::defaultPath(dir.path()), std::make_unique<Recorder>(&shown));
  TimePoint t0 = Clock::now();
  center.schedule(reminder(1, t0 + 1h));
  center.schedule(reminder(2, t0 + 2h));
  EXPECT_EQ(center.deliverDue(t0 + 59min), 0);
  // Due includes the exact moment: 59 minutes gives 0 and one hour gives 1. The repeat with the
  // same time gives 0 because a delivered reminder leaves the pending list, where only id 2
  // remains.
  EXPECT_EQ(center.deliverDue(t0 + 1h), 1);
  EXPECT_EQ(center.deliverDue(t0 + 1h), 0);
  EXPECT_EQ(shown, std::vector<int>{1});
  EXPECT_EQ(center.pending().size(), 1u);
}

TEST(DesktopPresenter, PassesTextsAsArgumentsWithoutAShell) {
  testsupport::TestDir dir("notif");
  auto out = dir / "args.txt";
  auto script = dir / "fake-notify";
  {
    // The block closes the script before it runs; Linux refuses to execute a file that is still
    // open for writing.
    std::ofstream s(script);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  DesktopPresenter presenter(script.string());
  ASSERT_EQ(presenter.resolved(), script.string());
  auto n = reminder(1, TimePoint{}, "$(touch hacked); `id` & 'quote'");
  presenter.present(n);
  std::string text;
  for (int i = 0; i < 200 && text.find("quote") == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);  // the child runs on its own; bounded wait for its output
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  // A shell would have replaced the $(...) and backtick parts, so finding them unchanged on one
  // line shows the message travelled as a single argument.
  EXPECT_NE(text.find("$(touch hacked); `id` & 'quote'\n"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(fs::current_path() / "hacked"));
}

TEST(DesktopPresenter, MissingCommandLogsTheReminder) {
  DesktopPresenter presenter("no-such-notifier-command");
  EXPECT_TRUE(presenter.resolved().empty());
  rt::LogCapture log;
  presenter.present(reminder(1, TimePoint{}));
  EXPECT_TRUE(log.has("Notification Memory: Come back"));
}
