// The app's scenes, registered by build index (0 = the first scene loaded at start-up), and the
// STATE sections and script hooks that go with them.
#pragma once

#include "app/StateDump.h"
#include "runtime/Runtime.h"

namespace app {

// Registers every scene with the runtime's scene manager and the app's own STATE sections.
void setUpScenes(rt::Runtime& runtime, AppHooks& hooks);

// The build index loaded at start-up.
constexpr int kFirstScene = 0;

}  // namespace app
