// Haptic triggers: the vibration switch gates every one of them, and is read from the settings
// store at each call.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/SettingsStore.h"
#include "services/Vibrations.h"

using haptics::HapticKind;
using haptics::HapticRequest;
using Type = HapticRequest::Type;

namespace {

// The runtime owns the recorder, the fake device and the component; the raw pointers only look
// into it and are valid as long as this struct lives.
struct VibrationsWorld {
  rt::Runtime runtime;
  haptics::RecordingHaptics* device = nullptr;
  rt::FakeDevice* fakeDevice = nullptr;
  Vibrations* vibrations = nullptr;

  VibrationsWorld() {
    auto recording = std::make_unique<haptics::RecordingHaptics>();
    // The address is taken before the move, which leaves the local pointer empty.
    device = recording.get();
    runtime.setHaptics(std::move(recording));
    auto fake = std::make_unique<rt::FakeDevice>();
    fakeDevice = fake.get();
    runtime.setDevice(std::move(fake));
    vibrations = &runtime.scenes().keptScene().createObject("Vibrations").addComponent<Vibrations>();
    // Creating the component on an active object already asks for Initialise; dropping that
    // request lets each test start from an empty list.
    device->clear();
  }

  // Every trigger, with the request it makes (Default goes to the device's own vibration).
  std::vector<std::pair<std::function<void()>, HapticRequest>> triggers() {
    // The lambdas copy this pointer and do not capture the struct, but they still need its runtime
    // to be alive when called.
    auto* v = vibrations;
    return {
        {[v] { v->TriggerVibrate(); }, {Type::Vibrate}},
        {[v] { v->TriggerSelection(); }, {Type::Haptic, HapticKind::Selection}},
        {[v] { v->TriggerSuccess(); }, {Type::Haptic, HapticKind::Success}},
        {[v] { v->TriggerWarning(); }, {Type::Haptic, HapticKind::Warning}},
        {[v] { v->TriggerFailure(); }, {Type::Haptic, HapticKind::Failure}},
        {[v] { v->TriggerLightImpact(); }, {Type::Haptic, HapticKind::LightImpact}},
        {[v] { v->TriggerMediumImpact(); }, {Type::Haptic, HapticKind::MediumImpact}},
        {[v] { v->TriggerHeavyImpact(); }, {Type::Haptic, HapticKind::HeavyImpact}},
    };
  }
};

}  // namespace

TEST(Vibrations, SwitchOnMakesOneRequestPerTrigger) {
  VibrationsWorld w;
  PlayerPreference::vibrationEnabled(true);
  int made = 0;
  for (auto& [trigger, request] : w.triggers()) {
    // Only the recorder is emptied on each pass. The component's own count runs on, from 1 to 8
    // over the eight triggers.
    w.device->clear();
    trigger();
    EXPECT_EQ(w.device->requests(), std::vector<HapticRequest>{request});
    EXPECT_EQ(w.vibrations->count(), ++made);
  }
  // Depends on HeavyImpact being the last entry of triggers(); a new entry after it changes the
  // expected name.
  EXPECT_EQ(w.vibrations->last(), "HeavyImpact");
  w.vibrations->TriggerDefault();
  // A count of exactly 1 also shows that none of the eight triggers before, Vibrate included,
  // reached the device's own vibration.
  EXPECT_EQ(w.fakeDevice->vibrateCount(), 1);
  EXPECT_EQ(w.vibrations->last(), "Default");
}

// A player who turned vibration off feels nothing, not even a failure.
TEST(Vibrations, SwitchOffOrMissingSilencesEveryTrigger) {
  // A stored false and an absent key must act alike, so a missing setting counts as off. Each pass
  // builds its own world, so the deleted key does not carry over.
  for (bool keyPresent : {true, false}) {
    SCOPED_TRACE(keyPresent ? "switch off" : "key missing");
    VibrationsWorld w;
    if (keyPresent) PlayerPreference::vibrationEnabled(false);
    else w.runtime.settings().deleteKey(PlayerPreference::KEY_VIBRATION);
    for (auto& [trigger, request] : w.triggers()) trigger();
    w.vibrations->TriggerDefault();
    EXPECT_TRUE(w.device->requests().empty());
    EXPECT_EQ(w.fakeDevice->vibrateCount(), 0);
    EXPECT_EQ(w.vibrations->count(), 0);
  }
}

TEST(Vibrations, InitialisesOnCreationReleasesOnDisableAndReadsTheSwitchEachCall) {
  VibrationsWorld w;
  PlayerPreference::vibrationEnabled(false);
  w.vibrations->TriggerSuccess();
  PlayerPreference::vibrationEnabled(true);
  w.vibrations->TriggerSuccess();
  // Deactivating the object makes the component ask for Release. The list then holds one Success
  // and not two, because the first trigger ran while the switch was off.
  w.vibrations->sceneObject().setActive(false);
  EXPECT_EQ(w.device->requests(),
            (std::vector<HapticRequest>{{Type::Haptic, HapticKind::Success}, {Type::Release}}));

  // Creation asks for initialise; a trigger on a component that never woke still passes on.
  w.device->clear();
  auto& object = w.runtime.scenes().keptScene().createObject("Later");
  // Switched off before the component is added, so nothing wakes yet. The HeavyImpact request
  // therefore comes ahead of Initialise, which is made only when the object is activated.
  object.setActive(false);
  auto& sleeping = object.addComponent<Vibrations>();
  sleeping.TriggerHeavyImpact();
  object.setActive(true);
  EXPECT_EQ(w.device->requests(),
            (std::vector<HapticRequest>{{Type::Haptic, HapticKind::HeavyImpact}, {Type::Initialise}}));
}
