// Hit testing: the topmost raycast target under a screen point (pixels, y down).
//
// Candidates are active, enabled Graphics with raycastTarget whose rect (scale and rotation
// applied) contains the point, inside every enclosing scroll view's clip, with no enclosing
// alpha group that has blocksRaycasts false. Later in paint order wins (later siblings on top).
// Main thread only.
#pragma once

#include <array>

#include "runtime/Math.h"

namespace rt {

class Runtime;
class SceneObject;

struct HitResult {
  SceneObject* object = nullptr;  // null: nothing under the point
  bool interactable = true;       // false when an enclosing alpha group is not interactable
};

HitResult hitTest(Runtime& runtime, Vec2 screenPoint);

// The point lies in the convex quad (corners in order, either winding).
bool quadContains(const std::array<Vec2, 4>& quad, Vec2 p);

}  // namespace rt
