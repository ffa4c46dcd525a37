// SDL rumble: the haptic subsystem is started on first need and closed on release. A failure to
// open is logged once and turns the service into the recording no-op.
#include "platform/haptics/SdlHaptics.h"

#include <SDL.h>

#include <string>

#include "runtime/Log.h"

namespace platform {

using haptics::HapticKind;

SdlHaptics::~SdlHaptics() { release(); }

bool SdlHaptics::ensureDevice() {
  if (device_) return true;
  if (triedOpen_) return false;
  triedOpen_ = true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    rt::Log::error(std::string("Haptics unavailable: ") + SDL_GetError());
    return false;
  }
  subsystemStarted_ = true;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* device = SDL_HapticOpen(i);
    if (!device) continue;
    if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0) {
      device_ = device;
      return true;
    }
    SDL_HapticClose(device);
  }
  rt::Log::info("Haptics: no rumble device, requests are recorded only");
  return false;
}

void SdlHaptics::pulse(float strength, std::uint32_t milliseconds) {
  if (ensureDevice()) SDL_HapticRumblePlay(device_, strength, milliseconds);
}

void SdlHaptics::initialise() {
  RecordingHaptics::initialise();
  ensureDevice();
}

void SdlHaptics::release() {
  if (device_) {
    SDL_HapticClose(device_);
    device_ = nullptr;
  }
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    subsystemStarted_ = false;
  }
  // A later request may open the device again.
  triedOpen_ = false;
}

void SdlHaptics::vibrate() {
  RecordingHaptics::vibrate();
  pulse(0.8f, 400);
}

void SdlHaptics::haptic(HapticKind kind) {
  RecordingHaptics::haptic(kind);
  switch (kind) {
    case HapticKind::Selection: pulse(0.25f, 20); break;
    case HapticKind::Success: pulse(0.5f, 60); break;
    case HapticKind::Warning: pulse(0.7f, 90); break;
    case HapticKind::Failure: pulse(0.9f, 140); break;
    case HapticKind::LightImpact: pulse(0.3f, 30); break;
    case HapticKind::MediumImpact: pulse(0.6f, 40); break;
    case HapticKind::HeavyImpact: pulse(1.0f, 50); break;
  }
}

}  // namespace platform
