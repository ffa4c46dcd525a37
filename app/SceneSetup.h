// The app's scenes, registered by build index (0 = the first scene loaded at start-up), and the
// STATE sections and script hooks that go with them.
#pragma once

#include "app/StateDump.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace app {

// Registers every scene with the runtime's scene manager and the app's own STATE sections.
void setUpScenes(rt::Runtime& runtime, AppHooks& hooks);

// The build index loaded at start-up.
constexpr int kFirstScene = 0;

// Makes `canvas` a scene's UI root: a scaler matching width and height halfway, the main UI
// camera, a root scaler that keeps the reference height for every aspect class (the layouts
// are made for it; the scaler's match absorbs other shapes), and a backdrop that takes no taps.
// Returns the camera.
rt::Camera& setUpCanvas(rt::SceneObject& canvas, rt::Vec2 referenceResolution, rt::Color backdrop);

}  // namespace app
