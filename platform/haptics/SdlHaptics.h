// Haptics through SDL's rumble: the first haptic device that supports rumble plays a short pulse
// per request, its strength and length chosen per kind. Without such a device every request is
// recorded and ignored, like the headless service. Main thread only; owns the SDL device.
#pragma once

#include <cstdint>

#include "runtime/Haptics.h"

struct _SDL_Haptic;

namespace platform {

class SdlHaptics : public haptics::RecordingHaptics {
 public:
  SdlHaptics() = default;
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void initialise() override;
  void release() override;
  void vibrate() override;
  void haptic(haptics::HapticKind kind) override;

  bool hasDevice() const { return device_ != nullptr; }

 private:
  // Opens the device on first need: a request before initialise() still plays.
  bool ensureDevice();
  void pulse(float strength, std::uint32_t milliseconds);

  _SDL_Haptic* device_ = nullptr;
  bool subsystemStarted_ = false;
  bool triedOpen_ = false;
};

}  // namespace platform
