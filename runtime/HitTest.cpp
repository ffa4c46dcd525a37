/*
 * Finds what lies under a point in one walk over the UI nodes, with the flag and clip checks ahead
 * of the component scan and corner test.
 */
#include "runtime/HitTest.h"

#include "runtime/Graphic.h"
#include "runtime/UIWalk.h"

namespace rt {

bool quadContains(const std::array<Vec2, 4>& q, Vec2 p) {
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    Vec2 a = q[i], b = q[(i + 1) % 4];
    // The sign tells the side of the edge. For a 10 by 10 square at the origin, (15,5) gives 50,
    // then -50, so it is outside; a point on an edge gives 0 and stays inside.
    float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cr > 0) pos = true;
    if (cr < 0) neg = true;
    if (pos && neg) return false;
  }
  return true;
}

HitResult hitTest(Runtime& runtime, Vec2 p) {
  HitResult best;
  walkUI(runtime, runtime.scratchRoots(), [&](const UINode& n) {
    if (!n.raycastable) return;
    if (n.clip.enabled && !(p.x >= n.clip.x && p.x <= n.clip.x + n.clip.w && p.y >= n.clip.y &&
                            p.y <= n.clip.y + n.clip.h))
      return;
    bool target = false;
    for (auto& c : n.object->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get());
          g && g->raycastTarget() && g->enabled() && g->alive()) {
        target = true;
        break;
      }
    if (!target || !quadContains(n.screenCorners(), p)) return;
    best = {n.object, n.interactable};
  });
  return best;
}

}  // namespace rt
