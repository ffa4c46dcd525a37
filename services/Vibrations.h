// Vibrations: the one place the interface asks for haptic feedback. Every trigger reads the
// player's vibration switch at the moment of the call and, when it is on, makes one request
// to the haptics service (or the device's default vibration); TriggerFailure ignores the
// switch. Triggers are fire and forget. Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Haptics.h"

class Vibrations : public rt::Component {
 public:
  // Initialises the haptics service once, on creation; releases it when disabled.
  void awake() override;
  void onDisable() override;

  virtual void TriggerDefault();  // the device's default vibration
  virtual void TriggerVibrate();  // the haptics service's plain vibration
  virtual void TriggerSelection();
  virtual void TriggerSuccess();
  virtual void TriggerWarning();
  virtual void TriggerFailure();  // requested whatever the switch says
  virtual void TriggerLightImpact();
  virtual void TriggerMediumImpact();
  virtual void TriggerHeavyImpact();

 private:
  static bool switchOn();
  static void haptic(haptics::HapticKind kind, bool honourSwitch = true);
};
