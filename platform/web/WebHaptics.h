// Haptics in a browser: each request is recorded (as the headless service does, so STATE shows
// it) and played through the page's vibration, one short pattern per kind.
#pragma once

#include "runtime/Haptics.h"

namespace platform {

class WebHaptics : public haptics::RecordingHaptics {
 public:
  void vibrate() override;
  void haptic(haptics::HapticKind kind) override;
};

}  // namespace platform
