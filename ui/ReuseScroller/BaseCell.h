// BaseCell<T>: the base of every cell view of a recycling list. A derived cell shows one item
// in UpdateContent; the controller binds it (dataIndex) and places it through the edge
// accessors below. Edges are in the content's units relative to the cell's anchor reference
// point: Left/Right/Top/Bottom read the anchored position plus a local corner, and setting one
// moves the cell along that axis and zeroes the other coordinate of its anchored position.
// Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Rect.h"

namespace ReuseScroller {

template <class T>
class BaseCell : public rt::Component {
 public:
  int dataIndex = -1;  // out of the item range: the cell is hidden

  virtual void UpdateContent(const T& item) = 0;

  rt::Rect& cellRect() const { return rect(); }

  float Width() const { return rect().sizeDelta().x; }
  void Width(float w) { rect().setSizeDelta({w, rect().sizeDelta().y}); }
  float Height() const { return rect().sizeDelta().y; }
  void Height(float h) { rect().setSizeDelta({rect().sizeDelta().x, h}); }

  float Left() const { return rect().anchoredPosition().x + corner(0).x; }
  float Top() const { return rect().anchoredPosition().y + corner(1).y; }
  float Right() const { return rect().anchoredPosition().x + corner(2).x; }
  float Bottom() const { return rect().anchoredPosition().y + corner(3).y; }
  void Left(float v) { rect().setAnchoredPosition({v - corner(0).x, 0}); }
  void Top(float v) { rect().setAnchoredPosition({0, v - corner(1).y}); }
  void Right(float v) { rect().setAnchoredPosition({v - corner(2).x, 0}); }
  void Bottom(float v) { rect().setAnchoredPosition({0, v - corner(3).y}); }

  void SetAnchors(rt::Vec2 min, rt::Vec2 max) { rect().setAnchors(min, max); }
  void SetOffsetVertical(float top, float bottom) {
    auto& r = rect();
    r.setOffsetMin({r.offsetMin().x, bottom});
    r.setOffsetMax({r.offsetMax().x, -top});
  }
  void SetOffsetHorizontal(float left, float right) {
    auto& r = rect();
    r.setOffsetMin({left, r.offsetMin().y});
    r.setOffsetMax({-right, r.offsetMax().y});
  }

 private:
  // Local corners: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
  rt::Vec2 corner(int i) const { return rect().localCorners()[static_cast<std::size_t>(i)]; }
};

}  // namespace ReuseScroller
