// Triangles for one draw-list quad: the visible part of a rect under its fill method, with the
// texture coordinates that go with it. Pure geometry, no SDL, so it is cheap to reason about.
//
// Corners follow the draw list: bottom-left, top-left, top-right, bottom-right. Texture space is
// u left to right, v top to bottom. Radial fills sweep clockwise on screen from their origin
// (Top = 12 o'clock, Right = 3, Bottom = 6, Left = 9) around the rect's centre.
#pragma once

#include <array>
#include <vector>

#include "runtime/DrawList.h"

namespace platform {

struct FillVertex {
  float x = 0, y = 0;  // screen pixels
  float u = 0, v = 0;  // 0..1 over the sprite
};

// Three vertices per triangle; empty when nothing is visible (fill amount 0).
std::vector<FillVertex> fillTriangles(const std::array<rt::PointF, 4>& corners, rt::FillMethod fill,
                                      rt::FillOrigin origin, float amount);

// The corners shrunk about their centre so a sprite of aspect spriteW:spriteH fits inside
// without stretching.
std::array<rt::PointF, 4> fitAspect(const std::array<rt::PointF, 4>& corners, float spriteW,
                                    float spriteH);

}  // namespace platform
