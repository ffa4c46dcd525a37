// UIWalk: the one top-down walk of the UI tree that drawing and hit testing share, so both
// agree on what is where. It lays out each active rect once from its parent, in paint order
// (roots by sort order, parents before children, earlier siblings first) and hands the visitor
// the node's state: world transform, local rect, multiplied alpha, clip, and whether pointer
// hits and interaction reach it. Allocation-free apart from the roots list the caller reuses.
// Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "runtime/AlphaGroup.h"
#include "runtime/DrawList.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "runtime/UIScaler.h"

namespace rt {

struct UINode {
  SceneObject* object = nullptr;
  Affine2 world;          // local -> root UI space
  RectF local;            // the rect in its own local space
  float scaleFactor = 1;  // screen pixels per UI unit of this root
  float screenHeight = 0;
  float alpha = 1;          // product of enclosing alpha groups
  ClipRect clip;            // screen-pixel clip of enclosing scroll views
  bool raycastable = true;  // no enclosing group with blocksRaycasts false
  bool interactable = true; // no enclosing group with interactable false

  Vec2 toScreen(Vec2 world) const { return {world.x * scaleFactor, screenHeight - world.y * scaleFactor}; }
  std::array<Vec2, 4> screenCorners() const {
    std::array<Vec2, 4> c{Vec2{local.x, local.y}, Vec2{local.x, local.y + local.h},
                          Vec2{local.x + local.w, local.y + local.h}, Vec2{local.x + local.w, local.y}};
    for (auto& p : c) p = toScreen(world.apply(p));
    return c;
  }
};

inline ClipRect intersectClip(const ClipRect& a, const ClipRect& b) {
  if (!a.enabled) return b;
  if (!b.enabled) return a;
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0), true};
}

namespace detail {
template <class Visit>
void walkNode(SceneObject& o, const UINode& parent, const RectF& parentRect, Visit& visit) {
  if (!o.activeSelf() || o.destroyRequested()) return;
  const Rect& r = o.rect();
  UINode n = parent;
  n.object = &o;
  Vec2 size = r.sizeIn(parentRect);
  n.local = {-r.laidOutPivot().x * size.x, -r.pivot().y * size.y, size.x, size.y};
  n.world = parent.world * r.toParentIn(parentRect);
  ClipRect childClip = n.clip;
  for (auto& c : o.components()) {
    if (!c->enabled() || !c->alive()) continue;
    if (auto* g = dynamic_cast<AlphaGroup*>(c.get())) {
      n.alpha *= g->alpha();
      n.raycastable = n.raycastable && g->blocksRaycasts();
      n.interactable = n.interactable && g->interactable();
    } else if (dynamic_cast<ScrollView*>(c.get())) {
      auto sc = n.screenCorners();
      float x0 = sc[0].x, x1 = sc[0].x, y0 = sc[0].y, y1 = sc[0].y;
      for (auto& p : sc) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
      }
      childClip = intersectClip(n.clip, ClipRect{x0, y0, x1 - x0, y1 - y0, true});
    }
  }
  visit(n);
  UINode forChildren = n;
  forChildren.clip = childClip;
  for (std::size_t i = 0; i < o.children().size(); ++i)
    walkNode(*o.children()[i], forChildren, n.local, visit);
}
}  // namespace detail

// REQUIRES: roots is scratch space owned by the caller (reused to avoid allocation).
template <class Visit>
void walkUI(Runtime& runtime, std::vector<SceneObject*>& roots, Visit&& visit) {
  runtime.roots(roots);
  for (SceneObject* root : roots) {
    if (!root->activeSelf() || root->destroyRequested()) continue;
    auto* scaler = root->getComponent<UIScaler>();
    float sf = scaler && scaler->enabled()
                   ? scaler->scaleFactor(static_cast<float>(runtime.screenWidth()),
                                         static_cast<float>(runtime.screenHeight()), runtime.density())
                   : 1.0f;
    UINode base;
    base.scaleFactor = sf;
    base.screenHeight = static_cast<float>(runtime.screenHeight());
    RectF screen = Rect::rootRect(sf);
    // A root is pinned to the screen: its rect is the whole screen whatever its own values.
    UINode n = base;
    n.object = root;
    Vec2 pos = root->rect().localPosition();
    n.local = {-root->rect().laidOutPivot().x * screen.w, -root->rect().pivot().y * screen.h, screen.w, screen.h};
    n.world = Affine2{1, 0, 0, 1, pos.x, pos.y};
    for (auto& c : root->components())
      if (auto* g = dynamic_cast<AlphaGroup*>(c.get()); g && g->enabled()) {
        n.alpha *= g->alpha();
        n.raycastable = n.raycastable && g->blocksRaycasts();
        n.interactable = n.interactable && g->interactable();
      }
    visit(n);
    for (std::size_t i = 0; i < root->children().size(); ++i)
      detail::walkNode(*root->children()[i], n, n.local, visit);
  }
}

}  // namespace rt
