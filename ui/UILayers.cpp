/*
 * Finds the layer an interface object belongs to by climbing its parents, and reduces drawn
 * corners to boxes that can be cut to a clip. layerOf asks isUILayer at each step below the root,
 * and isUILayer uses underPanel to keep a fading group inside a window from counting as a layer of
 * its own. Nothing here keeps state.
 */
#include "ui/UILayers.h"

#include <algorithm>

#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "ui/UIFadePanel.h"

namespace {

bool underPanel(const rt::SceneObject& o) {
  for (const rt::SceneObject* p = o.parent(); p; p = p->parent())
    if (p->getComponent<UIFadePanel>()) return true;
  return false;
}

}  // namespace

ScreenBox boundsOf(const std::array<rt::Vec2, 4>& c) {
  ScreenBox b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const auto& p : c) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

bool clipTo(ScreenBox& box, const rt::ClipRect& clip) {
  if (!clip.enabled) return true;
  box = {std::max(box.x0, clip.x), std::max(box.y0, clip.y), std::min(box.x1, clip.x + clip.w),
         std::min(box.y1, clip.y + clip.h)};
  // Touching edges count as nothing left: a box from 0 to 10 against a clip starting at 10 ends up
  // with no width. On false the box may even be inverted, so callers must not use it.
  return box.x1 > box.x0 && box.y1 > box.y0;
}

bool isUILayer(const rt::SceneObject& o) {
  if (o.getComponent<UIFadePanel>()) return true;
  if (o.getComponent<rt::AlphaGroup>() && o.parent() && !underPanel(o)) return true;
  // A parent without a parent of its own means the object sits directly under a root.
  return o.parent() && !o.parent()->parent() && o.getComponent<rt::Image>();
}

const rt::SceneObject& layerOf(const rt::SceneObject& o) {
  const rt::SceneObject* p = &o;
  for (; p->parent(); p = p->parent())
    if (isUILayer(*p)) return *p;
  return *p;
}
