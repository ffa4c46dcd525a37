// Where a thing lies on the screen, and what the draw tree shows as a layer of the interface:
// for the layout report, and for a keyboard focus that has no layer stack to ask. A layer is a
// screen or window (a UIFadePanel); an AlphaGroup that is not part of one (the dialog, the
// loading overlay, the toast); or a picture drawn straight on a root (an ad's banner or
// full-screen panel). Main thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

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

// Sorts things on the screen in reading order: by top edge, then each row (what lies level with
// its first thing) by left edge. `boxOf` gives a thing's ScreenBox.
template <class T, class BoxOf>
void sortInReadingOrder(std::vector<T>& things, BoxOf boxOf) {
  std::sort(things.begin(), things.end(), [&](const T& a, const T& b) {
    const ScreenBox &p = boxOf(a), &q = boxOf(b);
    return p.y0 != q.y0 ? p.y0 < q.y0 : p.x0 < q.x0;
  });
  for (std::size_t i = 0; i < things.size();) {
    std::size_t end = i + 1;
    while (end < things.size() && (boxOf(things[end]).y0 + boxOf(things[end]).y1) / 2 < boxOf(things[i]).y1) ++end;
    std::sort(things.begin() + static_cast<std::ptrdiff_t>(i), things.begin() + static_cast<std::ptrdiff_t>(end),
              [&](const T& a, const T& b) { return boxOf(a).x0 < boxOf(b).x0; });
    i = end;
  }
}

bool isUILayer(const rt::SceneObject& object);
// The nearest layer at or above `object` (a root is never one), else the root it lives under.
const rt::SceneObject& layerOf(const rt::SceneObject& object);
