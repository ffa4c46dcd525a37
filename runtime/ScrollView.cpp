/*
 * Moves a content rect within a viewport and reports its place as a 0..1 position. Wheel, drag,
 * glide and direct positioning all pass through moveContent(), which clamps the shift to the
 * scroll range. The position is not stored but measured from the current rects, and
 * raiseIfChanged() compares it with the last one reported. update() makes that comparison every
 * frame, so moves that did not report themselves are announced there.
 */
#include "runtime/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace rt {
namespace {
constexpr float kMinRange = 1e-3f;  // content no longer than the viewport along an axis
bool differs(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) > 1e-5f || std::fabs(a.y - b.y) > 1e-5f; }

// The bounds of `r` in the local space of `view`.
RectF boundsIn(const Rect& view, const Rect& r) {
  Affine2 toView = view.localToWorld().inverse() * r.localToWorld();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : r.localCorners()) {
    Vec2 v = toView.apply(p);
    x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void ScrollView::setContent(Rect* content) {
  content_ = Handle<Rect>(content);
  // Makes the next raiseIfChanged() report even if the new content sits at the old position.
  haveLast_ = false;
}

RectF ScrollView::contentBounds() const {
  Rect* c = content_.get();
  if (!c) return viewport().rect();
  return boundsIn(viewport(), *c);
}

void ScrollView::scrollIntoView(const Rect& target) {
  const RectF view = viewport().rect(), t = boundsIn(viewport(), target);
  // The low edge is tested first: in a view of 0..100 a target at 120..150 gives -50, while one at
  // -20..130 sticks out on both sides and gives +20, aligning its low edge.
  auto along = [](float lo, float hi, float viewLo, float viewHi) {
    if (lo < viewLo) return viewLo - lo;
    if (hi > viewHi) return viewHi - hi;
    return 0.0f;
  };
  Vec2 d{horizontal_ ? along(t.x, t.x + t.w, view.x, view.x + view.w) : 0,
         vertical_ ? along(t.y, t.y + t.h, view.y, view.y + view.h) : 0};
  velocity_ = {};
  moveContent(d);
}

Vec2 ScrollView::normalizedPosition() const {
  RectF view = viewport().rect(), cb = contentBounds();
  Vec2 out = lastSet_;
  float rx = cb.w - view.w, ry = cb.h - view.h;
  // A mirrored (right-to-left) list starts at its right: 0 is there.
  if (rx > kMinRange) out.x = (view.x - cb.x) / rx;
  if (rx > kMinRange && viewport().mirrored()) out.x = 1 - out.x;
  if (ry > kMinRange) out.y = (view.y - cb.y) / ry;
  return out;
}

void ScrollView::setNormalizedPosition(Vec2 pos) {
  pos = {std::clamp(pos.x, 0.0f, 1.0f), std::clamp(pos.y, 0.0f, 1.0f)};
  lastSet_ = pos;
  RectF view = viewport().rect(), cb = contentBounds();
  float rx = cb.w - view.w, ry = cb.h - view.h;
  Vec2 delta{};
  const float px = viewport().mirrored() ? 1 - pos.x : pos.x;
  // Inverse of normalizedPosition(): with a view of 100 at 0 and content of 300, 0.25 puts the
  // left edge at -50.
  if (rx > kMinRange) delta.x = (view.x - px * rx) - cb.x;
  if (ry > kMinRange) delta.y = (view.y - pos.y * ry) - cb.y;
  moveContent(delta);
  // Recording the position actually reached keeps the next update() from raising this move.
  lastRaised_ = normalizedPosition();
  haveLast_ = true;
}

void ScrollView::moveContent(Vec2 d) {
  Rect* c = content_.get();
  if (!c) return;
  RectF view = viewport().rect(), cb = contentBounds();
  float rx = cb.w - view.w, ry = cb.h - view.h;
  // View 0..100, content 300 wide at -180, d.x -50: the edge stops at -200, so d.x becomes -20.
  // The range check also keeps the clamp's bounds in order.
  d.x = rx > kMinRange ? std::clamp(cb.x + d.x, view.x - rx, view.x) - cb.x : 0;
  d.y = ry > kMinRange ? std::clamp(cb.y + d.y, view.y - ry, view.y) - cb.y : 0;
  if (d.x == 0 && d.y == 0) return;
  // Viewport space -> the content parent's space (usually the same up to scale).
  Affine2 viewWorld = viewport().localToWorld();
  Affine2 parentWorld = c->parent() ? c->parent()->localToWorld() : Affine2{};
  // d is a displacement, not a point, hence applyLinear rather than apply.
  Vec2 inParent = parentWorld.inverse().applyLinear(viewWorld.applyLinear(d));
  c->shiftLaidOut(inParent);
}

void ScrollView::raiseIfChanged() {
  if (!content_) return;
  Vec2 pos = normalizedPosition();
  if (haveLast_ && !differs(pos, lastRaised_)) return;
  lastRaised_ = pos;
  haveLast_ = true;
  onValueChanged.raise(pos);
}

bool ScrollView::onWheel(const PointerEvent&, float notches) {
  // Refused during a drag, since scrollBy() would clear the velocity the drag is measuring.
  if (!content_ || (!vertical_ && !horizontal_) || dragging_) return false;
  const float d = notches * wheelStep_;
  // Towards the user shows what lies below (vertical) or to the right (horizontal).
  scrollBy(vertical_ ? Vec2{0, d} : Vec2{-d, 0});
  return true;
}

void ScrollView::scrollBy(Vec2 viewDelta) {
  velocity_ = {};
  if (!horizontal_) viewDelta.x = 0;
  if (!vertical_) viewDelta.y = 0;
  moveContent(viewDelta);
  raiseIfChanged();
}

void ScrollView::onBeginDrag(const PointerEvent&) {
  dragging_ = true;
  velocity_ = {};
}

void ScrollView::onDrag(const PointerEvent& e) {
  if (!content_) return;
  float sf = rect().scaleFactor();
  Vec2 world{e.delta.x / sf, -e.delta.y / sf};  // screen is y down, UI space y up
  Vec2 d = viewport().localToWorld().inverse().applyLinear(world);
  if (!horizontal_) d.x = 0;
  if (!vertical_) d.y = 0;
  RectF before = contentBounds();
  moveContent(d);
  RectF after = contentBounds();
  float dt = runtime().clock().deltaTime();
  // Measured from the clamped movement, so pushing against the end of the range yields no speed. 8
  // units in 0.016 s give 500 per second.
  if (dt > 0) velocity_ = Vec2{after.x - before.x, after.y - before.y} / dt;
  raiseIfChanged();
}

void ScrollView::onEndDrag(const PointerEvent&) {
  dragging_ = false;
  if (!inertia_) velocity_ = {};
}

void ScrollView::update() {
  float dt = runtime().clock().deltaTime();
  if (!dragging_ && inertia_ && velocity_.length() > 1.0f && dt > 0) {
    RectF before = contentBounds();
    moveContent(velocity_ * dt);
    RectF after = contentBounds();
    // The exponent makes the decay independent of frame rate: at 0.135, a speed of 1000 falls to
    // 135 after one second, however many frames that took.
    float k = std::pow(deceleration_, dt);
    velocity_ *= k;
    // Stopped by the end of the range: no more speed along that axis.
    if (std::fabs(after.x - before.x) < 1e-4f) velocity_.x = 0;
    if (std::fabs(after.y - before.y) < 1e-4f) velocity_.y = 0;
  }
  raiseIfChanged();
}

}  // namespace rt
