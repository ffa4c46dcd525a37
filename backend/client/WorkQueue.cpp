/*
 * Runs queued jobs on a fixed set of threads, which take them in order under one mutex and run
 * them outside it. push() wakes one thread, the destructor wakes them all. Each thread holds its
 * own reference to the shared state, so one detached at destruction can still lock the mutex and
 * leave its loop after the queue object is gone.
 */
#include "backend/client/WorkQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace backend {

struct WorkQueue::State {
  std::mutex mutex;
  std::condition_variable cv;      // jobs or stop
  std::condition_variable exited;  // a worker left its loop
  std::deque<Job> jobs;
  bool stopping = false;
  int running = 0;  // workers still in their loop
};

WorkQueue::WorkQueue(int workers, std::optional<std::chrono::milliseconds> joinLimit)
    : state_(std::make_shared<State>()), joinLimit_(joinLimit) {
  state_->running = workers;
  for (int i = 0; i < workers; ++i) threads_.emplace_back([state = state_, i] { loop(state, i); });
}

WorkQueue::~WorkQueue() {
  std::deque<Job> dropped;  // destroyed outside the lock: a job's captures may be heavy
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  dropped.swap(state_->jobs);
  state_->cv.notify_all();
  bool allOut = true;
  if (joinLimit_) allOut = state_->exited.wait_for(lock, *joinLimit_, [this] { return state_->running == 0; });
  lock.unlock();
  // Without a limit allOut stays true and join waits as long as the running jobs take. With one, a
  // single late worker gets all the threads detached.
  for (auto& t : threads_) allOut ? t.join() : t.detach();
}

void WorkQueue::push(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->jobs.push_back(std::move(job));
  }
  state_->cv.notify_one();
}

void WorkQueue::loop(const std::shared_ptr<State>& state, int index) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(state->mutex);
      state->cv.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
      if (state->stopping) {
        --state->running;
        state->exited.notify_all();
        return;
      }
      job = std::move(state->jobs.front());
      state->jobs.pop_front();
    }
    job(index);
  }
}

}  // namespace backend
