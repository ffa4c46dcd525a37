// Clock: the one game clock, advanced by the frame loop.
//
// time() is seconds of game time since the runtime started, deltaTime() the length of the
// current frame, frameCount() the frames begun so far. now() is the local date and time game
// code may read: the system clock in a window (real-time mode), and the start time plus the
// game clock in headless runs and tests, so durations measured with it stay meaningful.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>

namespace rt {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  explicit Clock(bool realTime = false, TimePoint start = std::chrono::system_clock::now())
      : realTime_(realTime), start_(start) {}

  double time() const { return time_; }
  float deltaTime() const { return delta_; }
  std::uint64_t frameCount() const { return frames_; }
  bool realTime() const { return realTime_; }

  TimePoint now() const {
    if (realTime_) return std::chrono::system_clock::now();
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(time_));
  }
  void setStartTime(TimePoint start) { start_ = start; }

  // Frame loop only: begins a frame of dt seconds. REQUIRES: dt >= 0.
  void beginFrame(float dt) {
    delta_ = dt < 0 ? 0 : dt;
    time_ += delta_;
    ++frames_;
  }

 private:
  bool realTime_;
  TimePoint start_;
  double time_ = 0;
  float delta_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace rt
