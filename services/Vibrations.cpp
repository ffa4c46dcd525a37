// The switch is read through the preferences on every trigger (no cache), so a change made
// anywhere takes effect on the next trigger.
#include "services/Vibrations.h"

#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"

using haptics::HapticKind;

// Passes each trigger through one switch check to the haptics service or the device, then records
// it in a count and a last name. While the component is enabled, a registered closure hands those
// two fields out as the state record.
void Vibrations::awake() { runtime().haptics().initialise(); }

void to_json(nlohmann::json& out, const HapticsState& h) { out = {{"last", h.last}, {"count", h.count}}; }

void Vibrations::onEnable() {
  // The closure builds a new snapshot from the fields on each call. It captures this, so onDisable
  // drops the registration.
  if (stateRegistry) stateSection_ = stateRegistry->provide([this] { return HapticsState{last_, count_}; });
}

void Vibrations::onDisable() {
  stateSection_.reset();
  runtime().haptics().release();
}

bool Vibrations::switchOn() { return PlayerPreference::vibrationEnabled(); }

// Callers get here only after the switch check, so a muted trigger leaves both fields as they
// were. The assignment copies the characters, so the view need not outlive the call.
void Vibrations::made(std::string_view what) {
  ++count_;
  last_ = what;
}

void Vibrations::haptic(HapticKind kind) {
  if (!switchOn()) return;
  runtime().haptics().haptic(kind);
  made(haptics::name(kind));
}

void Vibrations::TriggerDefault() {
  if (!switchOn()) return;
  // Only the vibration depends on a device being present; the request is counted either way.
  if (runtime().hasDevice()) runtime().device().vibrate();
  made("Default");
}

void Vibrations::TriggerVibrate() {
  if (!switchOn()) return;
  runtime().haptics().vibrate();
  made("Vibrate");
}

void Vibrations::TriggerSelection() { haptic(HapticKind::Selection); }
void Vibrations::TriggerSuccess() { haptic(HapticKind::Success); }
void Vibrations::TriggerWarning() { haptic(HapticKind::Warning); }
void Vibrations::TriggerFailure() { haptic(HapticKind::Failure); }
void Vibrations::TriggerLightImpact() { haptic(HapticKind::LightImpact); }
void Vibrations::TriggerMediumImpact() { haptic(HapticKind::MediumImpact); }
void Vibrations::TriggerHeavyImpact() { haptic(HapticKind::HeavyImpact); }
