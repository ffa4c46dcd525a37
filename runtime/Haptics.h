// The haptics layer: the device requests that the haptic triggers make. The runtime holds the
// interface so that platform/ can implement it without knowing the services above.
//
// The runtime holds one service (the SDL rumble one in a window, the recording one otherwise);
// every request is fire and forget and never fails visibly. The recording service
// keeps what was asked, so headless runs and tests can read it. Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace haptics {

enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

std::string_view name(HapticKind kind);

// What a haptics device offers. Requests before initialise() are passed on unchanged.
class HapticsService {
 public:
  virtual ~HapticsService() = default;
  virtual void initialise() = 0;
  virtual void release() = 0;
  virtual void vibrate() = 0;  // plain vibration
  virtual void haptic(HapticKind kind) = 0;
};

// One recorded request, in call order.
struct HapticRequest {
  enum class Type { Initialise, Release, Vibrate, Haptic } type;
  HapticKind kind = HapticKind::Selection;  // meaningful for Haptic only
  bool operator==(const HapticRequest&) const = default;
};

// A no-op device that records every request.
class RecordingHaptics : public HapticsService {
 public:
  void initialise() override { requests_.push_back({HapticRequest::Type::Initialise}); }
  void release() override { requests_.push_back({HapticRequest::Type::Release}); }
  void vibrate() override { requests_.push_back({HapticRequest::Type::Vibrate}); }
  void haptic(HapticKind kind) override { requests_.push_back({HapticRequest::Type::Haptic, kind}); }

  const std::vector<HapticRequest>& requests() const { return requests_; }
  void clear() { requests_.clear(); }

 private:
  std::vector<HapticRequest> requests_;
};

}  // namespace haptics
