// A fixed set of worker threads taking jobs in order; the transports' engine. Destruction
// stops the workers after their current job and drops the jobs still queued. With a join
// limit, destruction waits at most that long for a job still running (one blocked in the
// network, say) and leaves that thread to end on its own: such jobs must then hold what they
// use through shared ownership.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace backend {

class WorkQueue {
 public:
  // Each worker gets its index (0-based), so it can keep per-thread state such as a connection.
  using Job = std::function<void(int worker)>;
  explicit WorkQueue(int workers, std::optional<std::chrono::milliseconds> joinLimit = std::nullopt);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void push(Job job);

 private:
  struct State;
  static void loop(const std::shared_ptr<State>& state, int index);
  std::shared_ptr<State> state_;
  std::optional<std::chrono::milliseconds> joinLimit_;
  std::vector<std::thread> threads_;
};

}  // namespace backend
