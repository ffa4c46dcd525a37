// The boot scene (build index 0): a title and a spinning wheel for a second, then the game
// scene (index 1). It also starts the long-lived device services that outlive it: the ads
// controller (kept across scenes), the reminder scheduler with the notification center in the
// data directory, and the haptics device (SDL rumble in a window, recorded when headless).
// The ads controller provides the STATE section "ads". Main thread only.
#pragma once

#include "app/AppHooks.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"

namespace app {

constexpr int kBootSceneIndex = 0;

// Builds the boot scene's objects into `scene`; the ads controller provides its STATE section to
// `stateRecord` (none: no STATE).
void buildBootScene(rt::Scene& scene, state::Registry* stateRecord = nullptr);

// Installs the device services for this runtime and registers the boot scene under
// kBootSceneIndex (replacing any earlier registration of that index).
void registerBootScene(rt::Runtime& runtime, AppHooks& hooks);

}  // namespace app
