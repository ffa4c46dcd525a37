// A stand-in scene that proves the renderer and input until the game scene is set up: a 4 x 5
// grid of card faces from our art and a label. Tapping a card ("Card0" ... "Card19") turns it
// over and updates the label.
#pragma once

#include "runtime/Scene.h"

namespace app {

void buildDemoScene(rt::Scene& scene);

}  // namespace app
