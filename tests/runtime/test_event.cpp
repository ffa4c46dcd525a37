/*
 * Checks the rules that event handlers and callbacks from other threads rely on. The Event tests
 * raise through a small owner type and let handlers remove themselves, each other or the owner in
 * the middle of a raise. The Dispatcher tests post work and then step the runtime or drain by
 * hand, to see when and on which thread it runs. Posting and running are separate steps
 * throughout: posted work has no effect until the main thread drains it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

#include "runtime/Event.h"
#include "runtime/Runtime.h"

using namespace rt;

namespace {
// Stands for an event's owner: only it may raise.
template <class... Args>
struct Publisher {
  // The event's first type argument is its owner, here the enclosing Publisher, which may
  // therefore call raise(); outside code has to go through the public method below.
  Event<Publisher, Args...> ev;
  void raise(Args... args) { ev.raise(args...); }
};

template <class E>
concept RaisableFromOutside = requires(E& e) { e.raise(); };
}  // namespace

// The positive case shows that the concept can be met at all; without it the negative check below
// could hold for a wrong reason.
static_assert(RaisableFromOutside<Publisher<>>);
static_assert(!RaisableFromOutside<Event<Publisher<>>>, "only the owner raises");
static_assert(std::is_base_of_v<Sink<int>, Event<Publisher<int>, int>>, "listeners see a sink");

TEST(Event, RaiseWalksASnapshotSoHandlersMayRemoveThemselvesAndOthers) {
  Publisher<int> owner;
  Sink<int>& ev = owner.ev;
  std::vector<std::string> calls;
  // Declared before the handlers are added, because the first handler captures a and c by
  // reference and resets them while the event is being raised.
  Subscription a, b, c;
  a = ev.add([&](int v) {
    calls.push_back("a" + std::to_string(v));
    a.reset();  // itself
    c.reset();  // one later in the list: skipped in this raise already
  });
  b = ev.add([&](int v) {
    calls.push_back("b" + std::to_string(v));
    // The returned subscription is discarded and disconnects on the spot, so "new" does not appear
    // even in the second raise.
    static_cast<void>(ev.add([&](int) { calls.push_back("new"); }));  // dropped at once
  });
  c = ev.add([&](int v) { calls.push_back("c" + std::to_string(v)); });
  owner.raise(1);
  owner.raise(2);
  // In the first raise a runs and removes itself and c, then b runs and c is skipped; in the
  // second only b is left.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_FALSE(a.connected());
  EXPECT_TRUE(b.connected());
}

TEST(Event, SubscriptionDisconnectsOnDestructionAndMoveAndRaisingEmptyIsANoOp) {
  Publisher<> owner;
  Sink<>& ev = owner.ev;
  owner.raise();  // no subscriber: nothing happens
  int n = 0;
  {
    Subscription s = ev.add([&] { ++n; });
    Subscription moved = std::move(s);
    // Moving hands the connection over, so the handler runs once per raise and not twice; it ends
    // with the inner scope, and n stays 1.
    EXPECT_FALSE(s.connected());
    EXPECT_TRUE(moved.connected());
    owner.raise();
  }
  owner.raise();
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(ev.empty());
}

TEST(Event, AHandlerMayDestroyTheEventsOwner) {
  auto owner = std::make_unique<Publisher<>>();
  int after = 0;
  // This handler destroys the event while it is being raised. The second still runs, because its
  // own subscription has not been reset.
  auto s1 = owner->ev.add([&] { owner.reset(); });
  auto s2 = owner->ev.add([&] { ++after; });
  owner->raise();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(after, 1) << "the raise finishes its snapshot without touching the gone owner";
  EXPECT_FALSE(s2.connected());
  s1.reset();  // the slots are gone: resetting is harmless
}

TEST(Dispatcher, CallbacksFromOtherThreadsRunOnlyBetweenFramesOnTheMainThread) {
  Runtime rt;
  auto mainId = std::this_thread::get_id();
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  bool inFrame = true;
  std::thread worker([&] {
    rt.dispatcher().post([&] {
      ranOn = std::this_thread::get_id();
      inFrame = rt.loop().inFrame();
      ran = true;
    });
  });
  // Joining first makes sure the post has happened, so the checks below see queued work and not a
  // thread that is still starting.
  worker.join();
  EXPECT_FALSE(ran) << "posting never runs the callback";
  EXPECT_EQ(rt.dispatcher().pending(), 1u);
  rt.step(1 / 60.0f);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, mainId);
  // The callback overwrites this flag when step() drains the queue; the loop already counts as in
  // a frame at that point.
  EXPECT_TRUE(inFrame) << "drained by the frame loop, before its updates";
}

TEST(Dispatcher, RunsBeforeTheFrameUpdateAndWorkPostedWhileDrainingWaitsAFrame) {
  struct Probe : Component {
    std::vector<std::string>* journal = nullptr;
    void update() override { journal->push_back("update"); }
  };
  std::vector<std::string> journal;
  Runtime rt;
  rt.scenes().registerScene(0, "S", [&](Scene& s) {
    s.createObject("P").addComponent<Probe>().journal = &journal;
  });
  rt.scenes().loadScene(0);
  rt.dispatcher().post([&] {
    journal.push_back("posted");
    // Posted from inside a drain, this goes to the next one: the first step gives "posted",
    // "update", the second "re-posted", "update".
    rt.dispatcher().post([&] { journal.push_back("re-posted"); });
  });
  rt.step(1 / 60.0f);
  rt.step(1 / 60.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"posted", "update", "re-posted", "update"}));
}

TEST(Dispatcher, AnnouncedWorkIsOutstandingUntilItsAnswerIsPosted) {
  rt::Dispatcher dispatcher;
  EXPECT_TRUE(dispatcher.waitForOutstanding(std::chrono::milliseconds(0)))
      << "nothing announced: no wait";
  // Announced before the worker starts, so a wait cannot slip through between starting the work
  // and the arrival of its answer.
  dispatcher.expect();
  EXPECT_EQ(dispatcher.outstanding(), 1);
  EXPECT_FALSE(dispatcher.waitForOutstanding(std::chrono::milliseconds(10)));

  bool ran = false;
  std::thread worker([&] { dispatcher.postExpected([&] { ran = true; }); });
  // Returns as soon as the answer is queued; the ten seconds are just an upper limit for a run in
  // which it does not come.
  EXPECT_TRUE(dispatcher.waitForOutstanding(std::chrono::seconds(10)));
  worker.join();
  EXPECT_EQ(dispatcher.outstanding(), 0);
  EXPECT_FALSE(ran) << "the answer waits for the main thread's drain";
  // drain() returns how many callbacks it ran, here the single answer.
  EXPECT_EQ(dispatcher.drain(), 1);
  EXPECT_TRUE(ran);
}
