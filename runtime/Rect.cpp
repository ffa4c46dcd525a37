/*
 * Turns anchors, pivot and size delta into sizes, positions and affine maps. Queries climb the
 * parent chain: size() needs the parent's rect(), which needs that parent's size(), up to the
 * root, whose size comes from the screen and its scale factor. The methods ending in "In" do one
 * level against a parent rect handed to them, and the others fetch that rect and call them.
 * localToWorld() multiplies the maps of all levels, and the screen methods scale its result to
 * pixels and flip y.
 */
#include "runtime/Rect.h"

#include <cmath>
#include <numbers>

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/UIScaler.h"

namespace rt {

Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
  float det = a * d - b * c;
  // A zero scale on one axis makes det 0, and the division below would give infinities. Tiny
  // scales land here too: 1e-7 on both axes gives a det of 1e-14.
  if (std::fabs(det) < 1e-12f) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect* Rect::parent() const {
  auto* p = owner_->parent();
  return p ? &p->rect() : nullptr;
}

Vec2 Rect::offsetMin() const {
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x,
          anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vec2 Rect::offsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
          anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Shrinks the size by the shift and moves the pivot by the share that keeps offsetMax() fixed.
// With size 100, pivot 0.5 and position 0, moving x from -50 to -30 shifts by 20: size 80,
// position 10, so the edges are -30 and 50.
void Rect::setOffsetMin(Vec2 v) {
  Vec2 shift = v - offsetMin();
  sizeDelta_ -= shift;
  anchoredPosition_ += Vec2{shift.x * (1 - pivot_.x), shift.y * (1 - pivot_.y)};
}

void Rect::setOffsetMax(Vec2 v) {
  Vec2 shift = v - offsetMax();
  sizeDelta_ += shift;
  anchoredPosition_ += Vec2{shift.x * pivot_.x, shift.y * pivot_.y};
}

void Rect::stretchToParent() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  anchoredPosition_ = {};
  sizeDelta_ = {};
}

float Rect::scaleFactor() const {
  const SceneObject* o = owner_;
  while (o->parent()) o = o->parent();
  auto* rt = Runtime::currentOrNull();
  // Only a scaler on the topmost object counts; one further down the tree is not consulted.
  if (auto* scaler = o->getComponent<UIScaler>(); scaler && scaler->enabled() && rt)
    return scaler->scaleFactor(static_cast<float>(rt->screenWidth()),
                               static_cast<float>(rt->screenHeight()), rt->density());
  return 1.0f;
}

RectF Rect::rootRect(float scaleFactor) {
  auto* rt = Runtime::currentOrNull();
  float w = rt ? static_cast<float>(rt->screenWidth()) : 0;
  float h = rt ? static_cast<float>(rt->screenHeight()) : 0;
  return {0, 0, w / scaleFactor, h / scaleFactor};
}

// The set anchors serve mirrored rects too: reflection swaps min and max but keeps the span
// between them.
Vec2 Rect::sizeIn(const RectF& p) const {
  return {(anchorMax_.x - anchorMin_.x) * p.w + sizeDelta_.x,
          (anchorMax_.y - anchorMin_.y) * p.h + sizeDelta_.y};
}

// In a parent 200 wide starting at x 0, anchors 0, pivot 0 and x 10 put the pivot at 10. Mirrored,
// anchors and pivot read as 1 and x as -10, so it lands at 190.
Vec2 Rect::positionIn(const RectF& p) const {
  float minX = p.x + anchorMinX() * p.w, maxX = p.x + anchorMaxX() * p.w;
  float minY = p.y + anchorMin_.y * p.h, maxY = p.y + anchorMax_.y * p.h;
  return {lerp(minX, maxX, pivotX()) + positionX(), lerp(minY, maxY, pivot_.y) + anchoredPosition_.y};
}

void Rect::setMirrored(bool on) {
  mirrored_ = on;
  for (std::size_t i = 0; i < owner_->childCount(); ++i) owner_->child(i).rect().setMirrored(on);
}

Affine2 Rect::toParentIn(const RectF& p) const {
  Vec2 pos = positionIn(p);
  constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
  float rz = (mirrored_ ? -euler_.z : euler_.z) * kRad;
  // Tilts about x and y, seen head-on without perspective, shorten the other axis.
  float sx = localScale_.x * std::cos(euler_.y * kRad);
  float sy = localScale_.y * std::cos(euler_.x * kRad);
  float cs = std::cos(rz), sn = std::sin(rz);
  // Scale applies before rotation, and the translation is the pivot's position, so neither moves
  // the pivot.
  return {cs * sx, sn * sx, -sn * sy, cs * sy, pos.x, pos.y};
}

Vec2 Rect::size() const {
  if (auto* p = parent()) return sizeIn(p->rect());
  RectF r = rootRect(scaleFactor());
  return {r.w, r.h};
}

RectF Rect::rect() const {
  Vec2 s = size();
  return {-pivotX() * s.x, -pivot_.y * s.y, s.x, s.y};
}

std::array<Vec2, 4> Rect::localCorners() const {
  RectF r = rect();
  return {Vec2{r.x, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}, Vec2{r.x + r.w, r.y}};
}

Vec2 Rect::localPosition() const {
  if (auto* p = parent()) return positionIn(p->rect());
  Vec2 s = size();
  return {pivotX() * s.x, pivot_.y * s.y};
}

Affine2 Rect::localToParent() const {
  if (auto* p = parent()) return toParentIn(p->rect());
  Vec2 pos = localPosition();
  return {1, 0, 0, 1, pos.x, pos.y};  // roots are pinned to the screen
}

// Each level also works out its parent's rect by climbing to the root, so the cost grows with the
// square of the depth.
Affine2 Rect::localToWorld() const {
  if (auto* p = parent()) return p->localToWorld() * localToParent();
  return localToParent();
}

std::array<Vec2, 4> Rect::worldCorners() const {
  auto corners = localCorners();
  Affine2 m = localToWorld();
  for (auto& c : corners) c = m.apply(c);
  return corners;
}

Vec2 Rect::worldPosition() const { return localToWorld().apply({0, 0}); }

void Rect::setWorldPosition(Vec2 world) {
  Vec2 inParent = world;
  if (auto* p = parent()) inParent = p->localToWorld().inverse().apply(world);
  // The difference is in laid-out terms, so it goes through shiftLaidOut(), which negates x for a
  // mirrored rect.
  shiftLaidOut(inParent - localPosition());
}

std::array<Vec2, 4> Rect::screenCorners() const {
  auto corners = worldCorners();
  float sf = scaleFactor();
  auto* rt = Runtime::currentOrNull();
  float h = rt ? static_cast<float>(rt->screenHeight()) : 0;
  // With a screen 960 high and a factor of 2, y 100 becomes 960 - 200 = 760.
  for (auto& c : corners) c = {c.x * sf, h - c.y * sf};
  return corners;
}

Vec2 Rect::screenCenter() const {
  auto c = screenCorners();
  // Corners 0 and 2 are opposite, and an affine map keeps their midpoint at the centre whatever
  // the rotation.
  return (c[0] + c[2]) * 0.5f;
}

}  // namespace rt
