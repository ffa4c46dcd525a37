// What counts as a layer of the interface and where a thing lies on the screen, for the layout
// report and the keyboard focus alike. A layer is a screen or window (a UIFadePanel); an
// AlphaGroup that is not part of one (the dialog, the loading overlay, the toast); or a picture
// drawn straight on a root (an ad's banner or full-screen panel). Main thread only.
#pragma once

#include <array>

#include "runtime/DrawList.h"
#include "runtime/Math.h"
#include "runtime/SceneObject.h"

// An axis-aligned box in screen pixels (top-left origin, y down).
struct ScreenBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool operator==(const ScreenBox&) const = default;
};

// The bounding box of four screen corners (a rect as drawn, scale and rotation applied).
ScreenBox boundsOf(const std::array<rt::Vec2, 4>& corners);
// Cuts `box` to an enabled clip (a scroll view's viewport); false when nothing of it is left.
bool clipTo(ScreenBox& box, const rt::ClipRect& clip);

bool isUILayer(const rt::SceneObject& object);
// The nearest layer at or above `object` (a root is never one), else the root it lives under.
const rt::SceneObject& layerOf(const rt::SceneObject& object);
