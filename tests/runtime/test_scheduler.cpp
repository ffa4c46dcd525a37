/*
 * Drives delayed calls, repeating calls and step-by-step tasks through a component on a live
 * runtime and checks when they run and when they are dropped. Tests queue a callback on the host
 * and then move time with advance(), which runs frames of 1/60 s, or with step(), which runs a
 * single one. Callbacks write to locals of the test by reference, so none may run after those
 * locals are gone. Pending work depends on the object being active, not on the component being
 * enabled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Log.h"
#include "runtime/Runtime.h"

using namespace rt;

namespace {

struct Host : Component {};

// A runtime with one scene holding one active object with a Host component.
struct SchedulerTest : ::testing::Test {
  Runtime rt;
  Host* host = nullptr;
  void SetUp() override {
    rt.scenes().registerScene(0, "S", [this](Scene& s) {
      host = &s.createObject("Host").addComponent<Host>();
    });
    rt.scenes().loadScene(0);
  }
};

}  // namespace

TEST_F(SchedulerTest, DelayedCallRunsOnceWhenItsTimeHasComeNotBefore) {
  // Both sides of the boundary of a 0.1 s delay.
  struct Case {
    double advance;
    int expected;
  };
  for (Case c : {Case{0.05, 0}, Case{0.1, 1}, Case{0.2, 1}}) {
    int calls = 0;
    host->invoke(0.1f, [&] { ++calls; });
    rt.advance(c.advance);
    EXPECT_EQ(calls, c.expected) << "after " << c.advance << " s";
    // Takes the 0.05 s case past its due time as well, so no round leaves a pending call that
    // refers to a dead counter.
    rt.advance(0.5);
    EXPECT_EQ(calls, 1) << "a delayed call runs once";
  }
}

TEST_F(SchedulerTest, DelayedCallNeverRunsInsideTheCallThatScheduledIt) {
  int calls = 0;
  host->invoke(0.0f, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  rt.step(1 / 60.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, DelayedCallsAreDroppedWhenTheObjectIsDeactivatedOrDestroyed) {
  int calls = 0;
  host->invoke(0.5f, [&] { ++calls; });
  host->invoke("named", 0.5f, [&] { ++calls; });
  rt.advance(0.2);
  host->sceneObject().setActive(false);
  host->sceneObject().setActive(true);
  // The due time of 0.5 s passes here, so a call that survived the toggle would show up in the
  // count.
  rt.advance(1.0);
  EXPECT_EQ(calls, 0) << "deactivation drops pending calls; reactivating does not revive them";

  host->invoke(0.5f, [&] { ++calls; });
  host->sceneObject().destroy();
  rt.advance(1.0);
  EXPECT_EQ(calls, 0);
}

TEST_F(SchedulerTest, DisablingOnlyTheComponentKeepsItsCalls) {
  int calls = 0;
  host->invoke(0.1f, [&] { ++calls; });
  host->setEnabled(false);
  rt.advance(0.2);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, SchedulingOnAnInactiveObjectIsRefusedWithAnError) {
  LogCapture log;
  int calls = 0;
  host->sceneObject().setActive(false);
  host->invoke(0.0f, [&] { ++calls; });
  // The refusal is final: the object is active again well before the clock moves, yet the call
  // must not run.
  host->sceneObject().setActive(true);
  rt.advance(0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.contains("refused"));
}

TEST_F(SchedulerTest, InvokeByNameCanBeCancelledAndIsVisibleWhilePending) {
  int a = 0, b = 0;
  host->invoke("A", 0.3f, [&] { ++a; });
  host->invoke("B", 0.3f, [&] { ++b; });
  EXPECT_TRUE(host->isInvoking("A"));
  host->cancelInvoke("A");
  EXPECT_FALSE(host->isInvoking("A"));
  EXPECT_TRUE(host->isInvoking("B"));
  rt.advance(0.5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(host->isInvoking("B")) << "a finished call is no longer pending";
}

TEST_F(SchedulerTest, RepeatingCallKeepsItsIntervalWithoutDriftUntilCancelled) {
  // 0.375 s is 22.5 frames: each call lands up to a frame late, and a scheduler that counted
  // the next wait from that late frame would fall further behind with every call.
  constexpr double kInterval = 0.375;
  constexpr double kFrame = 1.0 / 60;
  std::vector<double> times;
  host->invokeRepeating("tick", static_cast<float>(kInterval), static_cast<float>(kInterval),
                        [&] { times.push_back(rt.clock().time()); });
  // 80 calls are due by 80 * 0.375 = 30 s and the next at 30.375 s, so 30.2 s lies between them
  // with room for a late frame. Counting from the late frame would take 23 frames per call and
  // reach just 78 calls in these 1812 frames.
  rt.advance(30.2);
  ASSERT_EQ(times.size(), 80u);
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double due = kInterval * static_cast<double>(k + 1);
    EXPECT_GE(times[k], due - 1e-6) << "call " << k + 1;
    EXPECT_LT(times[k], due + kFrame - 1e-6) << "call " << k + 1 << " is more than a frame late";
  }
  host->cancelInvoke("tick");
  rt.advance(3.0);
  EXPECT_EQ(times.size(), 80u);
}

TEST_F(SchedulerTest, NamedTaskRunsItsStepsOnItsOwnTimingAndStopsByName) {
  std::vector<double> times;
  int remaining = 3;
  // A step returns the wait until the next step, or nullopt to finish. The counter goes 3, 2, 1,
  // 0, so two waits of 0.25 s follow the first delay and the runs fall at 0.5, 0.75 and 1.0 s.
  host->startTask("countdown", 0.5f, [&]() -> std::optional<float> {
    times.push_back(rt.clock().time());
    return --remaining > 0 ? std::optional<float>(0.25f) : std::nullopt;
  });
  rt.advance(2.0);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[0], 0.5, 1e-6);
  EXPECT_NEAR(times[1], 0.75, 1e-6);
  EXPECT_NEAR(times[2], 1.0, 1e-6);
  EXPECT_FALSE(host->isInvoking("countdown"));

  int polls = 0;
  host->startTask("poll", 0.0f, [&]() -> std::optional<float> {
    ++polls;
    return 0.0f;  // every frame
  });
  // 0.1 s holds six frames, and a wait of zero means one run per frame.
  rt.advance(0.1);
  EXPECT_EQ(polls, 6);
  host->stopTask("poll");
  rt.advance(0.1);
  EXPECT_EQ(polls, 6);
}

TEST_F(SchedulerTest, TasksStartedDuringATickFirstRunOnALaterTick) {
  int inner = 0;
  // If the inner call ran in the same tick, a zero-delay call that kept rescheduling itself would
  // never let the tick end.
  host->invoke(0.0f, [&] { host->invoke(0.0f, [&] { ++inner; }); });
  rt.step(1 / 60.0f);
  EXPECT_EQ(inner, 0);
  rt.step(1 / 60.0f);
  EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, StepMayStopItselfAndOthers) {
  int other = 0;
  host->invoke("other", 0.5f, [&] { ++other; });
  host->startTask("self", 0.0f, [&]() -> std::optional<float> {
    // Removes the task whose own step is running, together with the other call, which is not yet
    // due.
    host->stopAllTasks();
    return 0.0f;  // ignored: it was stopped while running
  });
  rt.advance(1.0);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(host->isInvoking("self"));
  EXPECT_EQ(rt.scheduler().size(), 0u);
}
