// The app's scenes, registered by build index (0 = the first scene loaded at start-up), and the
// STATE sections and script hooks that go with them.
#pragma once

#include "app/AppHooks.h"
#include "runtime/Camera.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace app {

// Registers every scene with the runtime's scene manager and the app's own STATE sections.
void setUpScenes(rt::Runtime& runtime, AppHooks& hooks);

// The build index loaded at start-up.
constexpr int kFirstScene = 0;

// Makes `canvas` a scene's UI root, mirrored for a right-to-left language: the main UI camera, a root scaler that picks the reference height by aspect class (referenceHeights),
// a scaler in Expand mode (the reference always fits on the screen, the spare axis gets more
// units), and a backdrop that takes no taps. Returns the camera.
// Reference heights per aspect class for a layout made on a portrait reference of
// `portraitHeight`: portrait and 4:3 keep it; a 16:10 screen gets 5/6 of it and a 16:9 screen
// 3/4, so on a short landscape screen the interface grows into the height the portrait
// reference would leave empty (the width, which Expand mode adds, holds the side panels).
struct ReferenceHeights {
  int tenXNin, tenXSixten, fourXThree;
};
ReferenceHeights referenceHeights(float portraitHeight);

rt::Camera& setUpCanvas(rt::SceneObject& canvas, rt::Vec2 referenceResolution, rt::Color backdrop);

}  // namespace app
