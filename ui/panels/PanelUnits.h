// PanelUnits: keeps its rect laid exactly over its parent while giving it units of its own:
// with scale s, one unit inside is s parent units. The panels are designed on the 1080 x 1920
// reference; under a canvas of another reference they sit in a PanelUnits of the ratio, and
// the board holder inside the game-play screen undoes it, so the board keeps the canvas's
// units. Refits every frame (and at once), so a resized window needs nothing else.
// Main thread only.
#pragma once

#include <cassert>

#include "runtime/Component.h"

class PanelUnits : public rt::Component {
 public:
  // REQUIRES: scale > 0.
  explicit PanelUnits(float scale) : scale_(scale) { assert(scale > 0); }

  float scale() const { return scale_; }
  // Centre anchors and pivot, local scale s, size = the parent's size / s.
  void fit();

  void awake() override { fit(); }
  void update() override { fit(); }

 private:
  float scale_;
};
