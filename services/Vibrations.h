// Vibrations: the one place the interface asks for haptic feedback. Every trigger reads the
// player's vibration switch at the moment of the call and, when it is on, makes one request
// to the haptics service (or the device's default vibration). With the switch off nothing is
// requested, a failure included. Triggers are fire and forget; the component counts the
// requests it made and names the last (STATE "haptics", provided while it is enabled). Main
// thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Haptics.h"

// STATE "haptics": the requests made so far and the last one's name.
struct HapticsState {
  static constexpr const char* kName = "haptics";
  std::string last;
  int count = 0;
};
void to_json(nlohmann::json& out, const HapticsState& h);

class Vibrations : public rt::Component {
 public:
  // Set-up: the STATE record this provides "haptics" to while enabled; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // Initialises the haptics service once, on creation; releases it when disabled.
  void awake() override;
  void onEnable() override;
  void onDisable() override;

  virtual void TriggerDefault();  // the device's default vibration
  virtual void TriggerVibrate();  // the haptics service's plain vibration
  virtual void TriggerSelection();
  virtual void TriggerSuccess();
  virtual void TriggerWarning();
  virtual void TriggerFailure();
  virtual void TriggerLightImpact();
  virtual void TriggerMediumImpact();
  virtual void TriggerHeavyImpact();

  // Requests made so far, and the name of the last ("Success", "Vibrate", "Default"; empty
  // before the first).
  int count() const { return count_; }
  const std::string& last() const { return last_; }

 private:
  static bool switchOn();
  void haptic(haptics::HapticKind kind);
  void made(std::string_view what);

  int count_ = 0;
  std::string last_;
  state::Registration stateSection_;
};
