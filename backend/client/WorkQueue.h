// A fixed set of worker threads taking jobs in order; the transports' engine. Destruction
// stops the workers after their current job and drops the jobs still queued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backend {

class WorkQueue {
 public:
  // Each worker gets its index (0-based), so it can keep per-thread state such as a connection.
  using Job = std::function<void(int worker)>;
  explicit WorkQueue(int workers);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void push(Job job);

 private:
  void loop(int index);
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace backend
