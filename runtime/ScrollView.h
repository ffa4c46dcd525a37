// ScrollView: a viewport (its own rect) that shows a movable content rect, clipped to the
// viewport. normalizedPosition is 0..1 per axis: x 0 = content's left edge at the viewport's
// left, y 1 = content's top edge at the viewport's top (an axis whose content is not longer
// than the viewport reads the value last set, at first (0, 1)). Dragging moves the content along the enabled axes, kept inside
// its scroll range, with optional inertia after release. onValueChanged carries the new
// normalized position whenever the content moved: at once while dragging or wheeling, otherwise in the
// scroll view's frame update after any change. setNormalizedPosition() moves silently.
// The content is expected to be a child of the viewport (or of a child aligned with it).
// Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/PointerHandler.h"
#include "runtime/Rect.h"

namespace rt {

class ScrollView : public Component, public PointerHandler {
 public:
  Event<ScrollView, Vec2> onValueChanged;

  Rect* content() const { return content_.get(); }
  void setContent(Rect* content);
  Rect& viewport() const { return rect(); }
  bool horizontal() const { return horizontal_; }
  bool vertical() const { return vertical_; }
  void setHorizontal(bool on) { horizontal_ = on; }
  void setVertical(bool on) { vertical_ = on; }
  bool inertia() const { return inertia_; }
  void setInertia(bool on) { inertia_ = on; }
  // Fraction of the velocity kept per second after release (0..1).
  void setDecelerationRate(float rate) { deceleration_ = rate; }
  Vec2 velocity() const { return velocity_; }

  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 position);
  // Raises onValueChanged with the current position, moved or not (a list that rebuilt its
  // content lays its cells out again).
  void announcePosition() { onValueChanged.raise(normalizedPosition()); }
  // Content bounds in the viewport's local space.
  RectF contentBounds() const;
  // Moves the content the least that brings `target` (a rect inside it) wholly into the
  // viewport along the enabled axes, within the scroll range (keyboard focus moving onto it).
  void scrollIntoView(const Rect& target);
  // Moves the content by a viewport-space delta within the scroll range and reports the move
  // at once (a list behind it recycles its cells before this returns).
  void scrollBy(Vec2 viewDelta);
  // How far one notch of the mouse wheel moves the content, in viewport units.
  void setWheelStep(float units) { wheelStep_ = units; }
  float wheelStep() const { return wheelStep_; }

  void update() override;
  bool wantsDrag() const override { return true; }
  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;
  void onPointerDown(const PointerEvent&) override { velocity_ = {}; }
  // Scrolls along the vertical axis (else the horizontal one) and reports it at once, so a
  // list behind it fills the rows that come into view in the same frame.
  bool onWheel(const PointerEvent& e, float notches) override;

 private:
  // Moves the content by a viewport-space delta along enabled axes, clamped to the range.
  void moveContent(Vec2 viewDelta);
  void raiseIfChanged();

  Handle<Rect> content_;
  bool horizontal_ = false;
  bool vertical_ = true;
  bool inertia_ = true;
  float deceleration_ = 0.135f;
  float wheelStep_ = 120;
  bool dragging_ = false;
  Vec2 velocity_;      // viewport units per second
  Vec2 lastRaised_{};  // last position reported through onValueChanged
  Vec2 lastSet_{0, 1};  // reported along axes that cannot scroll
  bool haveLast_ = false;
};

}  // namespace rt
