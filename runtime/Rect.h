// Rect: the 2D transform every SceneObject carries (its layout rectangle).
//
// UI space is y up (cell 0 of a grid is the bottom row). A rect is placed inside its parent's
// rect by anchors (fractions of the parent), a pivot (fraction of itself), an anchored position
// (pivot offset from the anchor reference point) and a size delta (size minus the anchor
// span). offsetMin/offsetMax are the same data seen as the lower-left and upper-right edges
// relative to the anchor corners. Local scale and rotation (degrees, z; x and y tilt the rect
// as an orthographic view would) turn about the pivot. A root rect covers the screen in UI
// units (screen pixels divided by the root's UIScaler scale factor), origin at the bottom-left.
// Layout is computed on demand from the current values, so reads are always up to date.
// A mirrored rect (right-to-left layout) is laid out reflected in its parent: its anchors,
// pivot, x position and rotation read from the other side, so "left" means the start of a
// line in any language while the values set stay those of the left-to-right design; content
// (images, text) is not flipped. Children inherit mirroring when made or moved under a parent.
// Main thread only.
#pragma once

#include <array>

#include "runtime/Handle.h"
#include "runtime/Math.h"

namespace rt {

class SceneObject;

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const;  // this after o
  Affine2 inverse() const;                    // identity-safe; a singular map gives identity
};

struct RectF {  // x, y of the lower-left corner, width, height
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool operator==(const RectF&) const = default;
};

class Rect : public Trackable {
 public:
  explicit Rect(SceneObject& owner) : owner_(&owner) {}

  SceneObject& sceneObject() const { return *owner_; }
  Rect* parent() const;

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return euler_; }  // degrees
  float localRotation() const { return euler_.z; }  // degrees about z

  void setAnchorMin(Vec2 v) { anchorMin_ = v; }
  void setAnchorMax(Vec2 v) { anchorMax_ = v; }
  void setAnchors(Vec2 min, Vec2 max) { anchorMin_ = min; anchorMax_ = max; }
  void setPivot(Vec2 v) { pivot_ = v; }
  void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
  void setSizeDelta(Vec2 v) { sizeDelta_ = v; }
  void setLocalScale(Vec3 v) { localScale_ = v; }
  void setLocalEulerAngles(Vec3 degrees) { euler_ = degrees; }
  void setLocalRotation(float degreesZ) { euler_.z = degreesZ; }

  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsetMin(Vec2 v);  // moves the lower-left edge, the upper-right stays
  void setOffsetMax(Vec2 v);  // moves the upper-right edge, the lower-left stays
  // Anchors stretching over the whole parent with zero offsets.
  void stretchToParent();

  Vec2 size() const;  // laid-out width and height
  // Local rectangle relative to the pivot: (-pivot * size, size).
  RectF rect() const;
  // Corners in local space (no scale or rotation): bottom-left, top-left, top-right,
  // bottom-right.
  std::array<Vec2, 4> localCorners() const;
  // Same corners in world (root UI) space, every scale and rotation applied.
  std::array<Vec2, 4> worldCorners() const;
  // Pivot position in the parent's local space.
  Vec2 localPosition() const;
  Vec2 worldPosition() const;
  // Keeps the on-screen pivot at `world` by changing the anchored position.
  void setWorldPosition(Vec2 world);

  // Maps local space to the parent's local space / to world space.
  Affine2 localToParent() const;
  Affine2 localToWorld() const;
  // Corners and centre in screen pixels (y down) as drawn.
  std::array<Vec2, 4> screenCorners() const;
  Vec2 screenCenter() const;

  // Layout inside a given parent rect (its local rect); used by top-down walks that already
  // know the parent, so a frame lays out each rect once.
  Vec2 sizeIn(const RectF& parentRect) const;
  Vec2 positionIn(const RectF& parentRect) const;
  Affine2 toParentIn(const RectF& parentRect) const;
  // The local rect a root rect covers: the screen in UI units.
  static RectF rootRect(float scaleFactor);

  // The screen pixels per UI unit of the root this rect lives under.
  float scaleFactor() const;

  bool mirrored() const { return mirrored_; }
  // The pivot layout uses: pivot(), reflected when mirrored.
  Vec2 laidOutPivot() const { return {pivotX(), pivot_.y}; }
  // Mirrors this rect and everything under it.
  void setMirrored(bool on);
  // Moves the laid-out pivot by `delta` in the parent's space (a mirrored rect's x value moves
  // the other way).
  void shiftLaidOut(Vec2 delta) { anchoredPosition_ += Vec2{mirrored_ ? -delta.x : delta.x, delta.y}; }

 private:
  friend class SceneObject;
  SceneObject* owner_;
  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{}, sizeDelta_{100, 100};
  Vec3 localScale_{1, 1, 1};
  Vec3 euler_{};
  bool mirrored_ = false;

  // The values layout reads: the set ones, reflected when mirrored.
  float anchorMinX() const { return mirrored_ ? 1 - anchorMax_.x : anchorMin_.x; }
  float anchorMaxX() const { return mirrored_ ? 1 - anchorMin_.x : anchorMax_.x; }
  float pivotX() const { return mirrored_ ? 1 - pivot_.x : pivot_.x; }
  float positionX() const { return mirrored_ ? -anchoredPosition_.x : anchoredPosition_.x; }
};

}  // namespace rt
