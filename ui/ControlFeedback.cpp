#include "ui/ControlFeedback.h"

#include "runtime/Button.h"
#include "runtime/Input.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "services/SoundManager.h"
#include "services/Vibrations.h"
#include "ui/SwitchControl.h"

void ControlFeedback::onEnable() {
  tapped_ = runtime().input().onClick.add([this](rt::Component& c) {
    auto* button = dynamic_cast<rt::Button*>(&c);
    // Asked after the click: a refused one (not interactable) gives nothing, while a taken
    // one counts even when it closed the window it sat on.
    if (!button || !button->lastClickTaken()) return;
    const bool isSwitch = button->sceneObject().getComponent<SwitchControl>() != nullptr;
    if (auto* s = sound.get())
      s->PlayOneShot(isSwitch ? AudioClips::Switch : AudioClips::ButtonTap, 1.0f);
    if (auto* v = vibrations.get()) v->TriggerSelection();
  });
}

void ControlFeedback::onDisable() { tapped_.reset(); }
