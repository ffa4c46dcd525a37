// The reminder scheduler: once per run, one reminder pending across runs, due hoursDelay after
// the latest start. A "run" here is a fresh runtime and notification center over the same
// data directory, with the once-per-run flag back at its start value.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/Game.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "services/LocalNotificationHandler.h"
#include "services/notifications/NotificationCenter.h"
#include "tests/support/TestDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using notifications::NotificationCenter;
using notifications::TimePoint;

namespace {

const TimePoint kFirstStart = TimePoint(std::chrono::hours(24 * 20000));

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
  }
  void TearDown() override {
    NotificationCenter::install(nullptr);
    Game::didInitializeNotification = false;
  }

  // Starts the app at `at`: a new process would read the file afresh and have the flag unset.
  void startRun(TimePoint at, double hoursDelay = 24) {
    handler = nullptr;
    runtime.reset();
    Game::didInitializeNotification = false;
    NotificationCenter::install(std::make_unique<NotificationCenter>(NotificationCenter::defaultPath(dir)));
    runtime = std::make_unique<rt::Runtime>(rt::RuntimeOptions{.startTime = at});
    handler = &addHandler(hoursDelay);
    runtime->step(1.0f / 60.0f);
  }
  LocalNotificationHandler& addHandler(double hoursDelay) {
    auto& object = runtime->scenes().keptScene().createObject("Notifications");
    auto& h = object.addComponent<LocalNotificationHandler>();
    h.hoursDelay(hoursDelay);
    h.logEvent = logEvent;
    return h;
  }
  // Wired into every handler the fixture adds.
  std::function<void(GameEvents, const std::string&, const std::string&)> logEvent;
  const std::vector<notifications::Notification>& pending() { return NotificationCenter::current().pending(); }
  // Seconds from `expected` to the reminder's due time; the start step runs in the first frame.
  static double lateBy(const notifications::Notification& n, TimePoint expected) {
    return std::chrono::duration<double>(n.fireTime - expected).count();
  }

  testsupport::TestDir dir{"notify", false};
  std::unique_ptr<rt::Runtime> runtime;
  LocalNotificationHandler* handler = nullptr;
};

}  // namespace

TEST_F(NotificationsTest, SecondStartReplacesTheReminderDueADayLater) {
  startRun(kFirstStart);
  ASSERT_EQ(pending().size(), 1u);
  int firstId = pending()[0].id;

  rt::LogCapture log;
  startRun(kFirstStart + 10h);
  ASSERT_EQ(pending().size(), 1u) << "exactly one reminder stays pending";
  const auto& n = pending()[0];
  EXPECT_NE(n.id, firstId);
  EXPECT_NEAR(lateBy(n, kFirstStart + 10h + 24h), 0.0, 0.05);
  EXPECT_EQ(n.callbackData, "collectnotificationreward");
  EXPECT_EQ(n.vibratePattern, (std::vector<int>{500, 500, 500, 500, 500, 500}));
  EXPECT_TRUE(log.has("Notification Set 1.00:00:00"));
  // What the next process sees on disk.
  EXPECT_EQ(NotificationCenter(NotificationCenter::defaultPath(dir)).pending().size(), 1u);
}

TEST_F(NotificationsTest, HalfAnHourDelayIsDueThirtyMinutesAfterStart) {
  rt::LogCapture log;
  startRun(kFirstStart, 0.5);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_NEAR(lateBy(pending()[0], kFirstStart + 30min), 0.0, 0.05);
  EXPECT_TRUE(log.has("Notification Set 00:30:00"));
}

TEST_F(NotificationsTest, SchedulesOncePerRunEvenWhenCreatedAgain) {
  int events = 0;
  logEvent = [&](GameEvents e, const std::string& key, const std::string& value) {
    EXPECT_EQ(e, GameEvents::LocalNotificationFired);
    EXPECT_EQ(key, "LocalNotificationFired");
    EXPECT_EQ(value, "true");
    ++events;
  };
  startRun(kFirstStart);
  int id = pending().at(0).id;
  runtime->advance(60);  // the scene loads again a minute later
  addHandler(24);
  runtime->step(1.0f / 60.0f);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_EQ(pending()[0].id, id) << "nothing cancelled or scheduled a second time";
  EXPECT_NEAR(lateBy(pending()[0], kFirstStart + 24h), 0.0, 0.05);
  EXPECT_EQ(events, 1);
}

TEST_F(NotificationsTest, ReminderDueWhileRunningIsShownAndRemoved) {
  startRun(kFirstStart, 0.5);
  rt::LogCapture log;
  runtime->advance(29 * 60);
  EXPECT_EQ(pending().size(), 1u);
  runtime->advance(2 * 60);
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(log.contains("Notification Memory"));
}

TEST(NotificationHandler, NegativeDelayIsRefusedAndKeepsTheOldValue) {
  rt::Runtime runtime;
  auto& object = runtime.scenes().keptScene().createObject("Notifications");
  object.setActive(false);
  auto& h = object.addComponent<LocalNotificationHandler>();
  h.hoursDelay(-1);
  EXPECT_EQ(h.hoursDelay(), 24);
}
