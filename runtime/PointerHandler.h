// PointerHandler: the interface a component implements to take pointer input (a card view
// taking a tap, a button, a scroll view's drag). The router calls the nearest handler at or
// above the topmost raycast target under the pointer.
//
// Down and up go to the handler pressed; click follows an up over the same handler; a move
// beyond the drag threshold hands the gesture to the nearest handler that wants drags
// (wantsDrag) and cancels the click. Positions are screen pixels, y down. Main thread only.
#pragma once

#include "runtime/Math.h"

namespace rt {

struct PointerEvent {
  int pointerId = 0;
  Vec2 position;       // screen pixels, y down
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the previous event of this pointer
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
  virtual bool wantsDrag() const { return false; }
  virtual void onBeginDrag(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  virtual void onEndDrag(const PointerEvent&) {}
  // The mouse wheel over it (notches > 0 towards the user); true when it used the turn, else
  // the handler above it is offered it.
  virtual bool onWheel(const PointerEvent&, float /*notches*/) { return false; }
};

}  // namespace rt
