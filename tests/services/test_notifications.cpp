// The player's reminder: one pending across runs, at the chosen or usual hour, its text from
// the player's state, none while it is switched off. A "run" here is a fresh runtime and
// notification center over the same data directory (settings file included), with the
// once-per-run flag back at its start value. Local time is UTC here (TZ set in the fixture).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>

#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/SettingsStore.h"
#include "services/LocalNotificationHandler.h"
#include "services/ReminderPlan.h"
#include "services/notifications/NotificationCenter.h"
#include "tests/support/TestDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using notifications::NotificationCenter;
using notifications::TimePoint;

namespace {

const TimePoint kDay = TimePoint(std::chrono::hours(24 * 20000));  // 2024-10-04 00:00 UTC
const TimePoint kFirstStart = kDay + 10h;

struct RecordingScheduler : notifications::SystemScheduler {
  std::vector<std::vector<notifications::Notification>>* syncs;
  explicit RecordingScheduler(std::vector<std::vector<notifications::Notification>>* s) : syncs(s) {}
  void sync(const std::vector<notifications::Notification>& pending) override { syncs->push_back(pending); }
};

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    handler = nullptr;
    runtime.reset();
    NotificationCenter::install(nullptr);
    Game::didInitializeNotification = false;
  }

  // Starts the app at `at`: a new process reads the files afresh and has the flag unset.
  // `before` runs on the new runtime before the handler starts (preferences to set).
  void startRun(TimePoint at, const std::function<void()>& before = {}) {
    handler = nullptr;
    runtime.reset();
    Game::didInitializeNotification = false;
    auto center = std::make_unique<NotificationCenter>(NotificationCenter::defaultPath(dir));
    center->setSystemScheduler(std::make_unique<RecordingScheduler>(&syncs));
    NotificationCenter::install(std::move(center));
    runtime = std::make_unique<rt::Runtime>(rt::RuntimeOptions{.startTime = at});
    runtime->setSettings(std::make_unique<rt::SettingsStore>(rt::SettingsStore::defaultPath(dir.string())));
    if (before) before();
    handler = &addHandler();
    runtime->step(1.0f / 60.0f);
  }
  LocalNotificationHandler& addHandler() {
    auto& object = runtime->scenes().keptScene().createObject("Notifications");
    auto& h = object.addComponent<LocalNotificationHandler>();
    h.logEvent = logEvent;
    h.playerState = [this] { return state; };
    return h;
  }
  std::function<void(GameEvents, const std::string&, const std::string&)> logEvent;
  ReminderState state;
  std::vector<std::vector<notifications::Notification>> syncs;
  const std::vector<notifications::Notification>& pending() { return NotificationCenter::current().pending(); }
  static double lateBy(const notifications::Notification& n, TimePoint expected) {
    return std::chrono::duration<double>(n.fireTime - expected).count();
  }

  testsupport::TestDir dir{"notify"};
  std::unique_ptr<rt::Runtime> runtime;
  LocalNotificationHandler* handler = nullptr;
};

}  // namespace

TEST_F(NotificationsTest, OneReminderAtSixInTheEveningUntilTheUsualHourIsLearned) {
  startRun(kFirstStart);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_NEAR(lateBy(pending()[0], kDay + 18h), 0.0, 0.05) << "today, the hour still ahead";
  EXPECT_EQ(pending()[0].callbackData, "collectnotificationreward");
  const int firstId = pending()[0].id;

  rt::LogCapture log;
  startRun(kDay + 20h);  // after six: tomorrow
  ASSERT_EQ(pending().size(), 1u) << "exactly one reminder stays pending";
  EXPECT_NE(pending()[0].id, firstId);
  EXPECT_NEAR(lateBy(pending()[0], kDay + 24h + 18h), 0.0, 0.05);
  EXPECT_TRUE(log.has("Notification Set 22:00:00"));
  EXPECT_EQ(NotificationCenter(NotificationCenter::defaultPath(dir)).pending().size(), 1u);
  ASSERT_FALSE(syncs.empty());
  EXPECT_EQ(syncs.back().size(), 1u) << "the operating system's scheduler sees the same list";

  // A third start at 20:00: 20:00 is now the usual hour (two of three), so it moves there.
  startRun(kDay + 24h + 20h);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_NEAR(lateBy(pending()[0], kDay + 48h + 20h), 0.0, 0.05);
}

TEST_F(NotificationsTest, OffMeansNoneScheduledAndOnAgainSchedulesOne) {
  startRun(kFirstStart);
  ASSERT_EQ(pending().size(), 1u);
  startRun(kFirstStart + 1h, [] { PlayerPreference::reminderEnabled(false); });
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(NotificationCenter(NotificationCenter::defaultPath(dir)).pending().empty());
  ASSERT_FALSE(syncs.empty());
  EXPECT_TRUE(syncs.back().empty()) << "the system timer is withdrawn too";
  runtime->advance(24 * 3600);
  EXPECT_TRUE(pending().empty());

  PlayerPreference::reminderEnabled(true);
  PlayerPreference::reminderHour(7);
  handler->Reschedule();
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_NEAR(lateBy(pending()[0], kDay + 48h + 7h), 0.0, 0.05) << "the chosen hour, next to come";
}

TEST_F(NotificationsTest, TextFollowsThePlayersStateAndIsShownWhenDue) {
  const std::string today = reminders::utcDay(kDay), yesterday = reminders::utcDay(kDay - 24h),
                    before = reminders::utcDay(kDay - 48h);
  state.coins = 1000;
  startRun(kDay + 17h + 30min);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_EQ(pending()[0].message, "You have 1000 coins waiting. Come back for a quick game!");

  // A daily player with a two-day streak: today's deal not played yet, the streak at risk.
  state.dailyDays = {yesterday, before};
  handler->Reschedule();
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_NEAR(lateBy(pending()[0], kDay + 18h), 0.0, 0.05);
  EXPECT_EQ(pending()[0].message, "Your 2-day streak is at risk: play today's deal to keep it!");

  // Today's deal played: tomorrow's reminder, for a streak of three.
  state.dailyDays.push_back(today);
  handler->Reschedule();
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_NEAR(lateBy(pending()[0], kDay + 24h + 18h), 0.0, 0.05);
  EXPECT_EQ(pending()[0].message, "Your 3-day streak is at risk: play today's deal to keep it!");

  // Left running into the next evening, the reminder shows once and is gone.
  rt::LogCapture log;
  runtime->advance(24 * 3600 + 29 * 60);
  EXPECT_EQ(pending().size(), 1u);
  runtime->advance(2 * 60);
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(log.contains("Notification Memory: Your 3-day streak"));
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
  addHandler();
  runtime->step(1.0f / 60.0f);
  ASSERT_EQ(pending().size(), 1u);
  EXPECT_EQ(pending()[0].id, id) << "nothing cancelled or scheduled a second time";
  EXPECT_EQ(events, 1);
  EXPECT_EQ(PlayerPreference::startHours(), std::vector<int>{10}) << "one start recorded";
}

TEST(ReminderPlan, HourDayAndText) {
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::string today = reminders::utcDay(kDay), yesterday = reminders::utcDay(kDay - 24h);
  const std::string lastWeek = reminders::utcDay(kDay - 6 * 24h), longAgo = reminders::utcDay(kDay - 30 * 24h);
  struct Case {
    const char* what;
    TimePoint now;
    int chosen;
    std::vector<int> starts;
    ReminderState state;
    TimePoint fire;
    const char* message;
  };
  const char* generic = "Your cards are waiting! Come back for a quick game.";
  const char* daily = "Today's deal is waiting. Can you clear it before the clock runs out?";
  const Case cases[] = {
      {"default hour, still ahead", kDay + 9h, -1, {}, {}, kDay + 18h, generic},
      {"at the hour itself: tomorrow", kDay + 18h, -1, {}, {}, kDay + 42h, generic},
      {"two starts teach nothing", kDay + 9h, -1, {7, 7}, {}, kDay + 18h, generic},
      {"the most frequent start hour", kDay + 1h, -1, {7, 21, 7, 21, 7}, {}, kDay + 7h, generic},
      {"a tie goes to the latest", kDay + 1h, -1, {7, 21, 21, 7}, {}, kDay + 7h, generic},
      {"the chosen hour wins", kDay + 1h, 23, {7, 7, 7}, {}, kDay + 23h, generic},
      {"daily played today: tomorrow", kDay + 9h, -1, {}, {{today}, 0}, kDay + 42h, daily},
      {"a daily player this week", kDay + 9h, -1, {}, {{lastWeek}, 0}, kDay + 18h, daily},
      {"a daily player long ago has coins", kDay + 9h, -1, {}, {{longAgo}, 5}, kDay + 18h,
       "You have 5 coins waiting. Come back for a quick game!"},
      {"one day is no streak", kDay + 9h, -1, {}, {{yesterday}, 5}, kDay + 18h, daily},
  };
  for (const auto& c : cases) {
    const ReminderPlan p = reminders::plan(c.now, c.chosen, c.starts, c.state);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(p.fireTime - c.fire).count(), 0) << c.what;
    EXPECT_EQ(p.message, c.message) << c.what;
  }
}

TEST(ReminderPlan, LocalHourAcrossADaylightSavingChange) {
  // Central Europe moves to summer time on 2024-03-31 at 01:00 UTC: 18:00 local is 16:00 UTC.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const TimePoint saturdayNoonUtc = TimePoint(std::chrono::hours(24 * 19812))  /* 2024-03-30 */ + 12h;
  const ReminderPlan p = reminders::plan(saturdayNoonUtc + 8h, -1, {}, {});  // 21:00 local on Saturday
  EXPECT_EQ(p.fireTime, saturdayNoonUtc + 24h + 4h);
  setenv("TZ", "UTC0", 1);
  tzset();
}
