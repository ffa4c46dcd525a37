/*
 * Turns haptic requests into browser vibration patterns. Each override lets RecordingHaptics take
 * the request first, then ignores what WebPage::vibrate returns, so the recording happens whether
 * or not the browser can vibrate.
 */
#include "platform/web/WebHaptics.h"

#include "platform/web/WebPage.h"

namespace platform {

void WebHaptics::vibrate() {
  RecordingHaptics::vibrate();
  WebPage::vibrate({400});
}

void WebHaptics::haptic(haptics::HapticKind kind) {
  RecordingHaptics::haptic(kind);
  using K = haptics::HapticKind;
  switch (kind) {
    case K::Selection: WebPage::vibrate({8}); break;
    case K::LightImpact: WebPage::vibrate({15}); break;
    case K::MediumImpact: WebPage::vibrate({25}); break;
    case K::HeavyImpact: WebPage::vibrate({40}); break;
    // Pulse, pause, pulse: 120 ms in all.
    case K::Success: WebPage::vibrate({30, 60, 30}); break;
    case K::Warning: WebPage::vibrate({40, 80, 40}); break;
    case K::Failure: WebPage::vibrate({60, 80, 60, 80, 60}); break;
  }
}

}  // namespace platform
