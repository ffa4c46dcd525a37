// The game scene's STATE sections: "cards", "layout", "access", "focus", "hud", "game",
// "audio", "feedback", "haptics", "pause", "prefs" and the interface's ("screens", "windows",
// "dialog", "loading", "toast"). Each reads the live scene when the record is collected and
// shows its absent form while the scene's objects are not there. Main thread only.
#pragma once

#include "app/AppHooks.h"
#include "runtime/Runtime.h"

namespace app {

// Provides the sections for the whole run (they follow the game scene as it comes and goes).
void provideGameSceneState(rt::Runtime& runtime, AppHooks& hooks);

}  // namespace app
