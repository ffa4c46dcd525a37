/*
 * Each tap flips the stored speech preference, flushes it and redraws the tick from it, so the
 * switch keeps no on/off state of its own.
 */
#include "ui/SpeechSwitch.h"

#include "player/PlayerPreference.h"
#include "runtime/Button.h"

void SpeechSwitch::start() {
  if (auto* b = sceneObject().getComponent<rt::Button>())
    subscriptions_.push_back(b->onClick.add([this] {
      PlayerPreference::speechEnabled(!PlayerPreference::speechEnabled());
      PlayerPreference::Flush();
      show();
    }));
  show();
}

// Reads the preference again, since it may have changed while this was disabled.
void SpeechSwitch::onEnable() { show(); }

void SpeechSwitch::onDestroy() { subscriptions_.clear(); }

void SpeechSwitch::show() {
  if (auto* t = tickMark.get()) t->setActive(PlayerPreference::speechEnabled());
}
