/*
 * Carries tasks to the main thread through one queue; a single mutex guards it together with the
 * outstanding count and the wake hook. Posting queues under the lock, then notifies waiters and
 * calls the hook after releasing it.
 */
#include "runtime/Dispatcher.h"

#include <utility>

namespace rt {

void Dispatcher::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  cv_.notify_all();
  wake();
}

void Dispatcher::expect() {
  std::lock_guard lock(mutex_);
  ++outstanding_;
}

void Dispatcher::postExpected(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // Lowered under the same lock as the push, so a waiter never sees the count drop before the
    // task is queued.
    if (outstanding_ > 0) --outstanding_;
  }
  cv_.notify_all();
  wake();
}

void Dispatcher::setWakeHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(hook);
}

void Dispatcher::wake() {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = wake_;
  }
  if (hook) hook();
}

int Dispatcher::outstanding() const {
  std::lock_guard lock(mutex_);
  return outstanding_;
}

bool Dispatcher::waitForOutstanding(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return !queue_.empty() || outstanding_ == 0; });
}

int Dispatcher::drain() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue lets tasks run unlocked, so they can post without deadlock.
    batch.swap(queue_);
  }
  int ran = 0;
  for (auto& task : batch) {
    if (task) task();
    ++ran;
  }
  return ran;
}

bool Dispatcher::waitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

std::size_t Dispatcher::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace rt
