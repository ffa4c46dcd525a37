// The main-thread dispatcher: the only door from other threads into game code.
//
// Worker threads post() work; the frame loop calls drain() on the main thread before each frame
// update, so every posted callback runs on the main thread, between frames, and never inside the
// call that started the request. Posting is thread-safe; drain() is main thread only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace rt {

class Dispatcher {
 public:
  using Task = std::function<void()>;

  Dispatcher() = default;
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Any thread.
  void post(Task task);

  // Announced work: a caller that starts work on another thread calls expect() first, and that
  // work hands its result back with postExpected(). Headless runs use outstanding() to wait for
  // answers instead of racing the game clock ahead of them.
  void expect();
  void postExpected(Task task);
  int outstanding() const;

  // Main thread: runs every task queued before the call (tasks posted while draining wait for
  // the next drain). Returns how many ran.
  int drain();

  // Blocks until a task is queued or `timeout` passes; true when one is queued. For tests and
  // for headless runs that must wait for a worker without burning frames.
  bool waitForWork(std::chrono::milliseconds timeout);
  // Blocks until a task is queued or no announced work is outstanding, or `timeout` passes;
  // true unless the time ran out.
  bool waitForOutstanding(std::chrono::milliseconds timeout);

  std::size_t pending() const;

  // Called (on the posting thread, outside the lock) after every post, so a loop that sleeps
  // until its next event can wake up for the work. Any thread may post while it is set.
  void setWakeHook(std::function<void()> hook);

 private:
  void wake();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Task> queue_;
  int outstanding_ = 0;
  std::function<void()> wake_;
};

}  // namespace rt
