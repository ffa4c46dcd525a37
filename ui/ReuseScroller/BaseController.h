// BaseController<T>: a scrolling list that keeps only as many cells as cover the visible
// window (its own rect, widened by activePadding on both sides) and recycles cells that leave
// one end to the other end instead of creating and destroying them.
//
// It sits on the scroll view object: the scroll view's rect is the window, its content rect
// the parent of every cell. The head is where the list starts: top (vertical), bottom
// (vertical, reversed), left (horizontal) or right (horizontal, reversed). Edge values are
// distances along the axis from the content's head edge. The scene set-up gives the content
// its pivot at the top-left corner. Cells past the data are hidden but still fill the window.
// Items are never read outside 0..count-1. It answers the keyboard focus through
// ListNavigation. Main thread only.
#pragma once

#include <list>
#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Prefab.h"
#include "runtime/Rect.h"
#include "runtime/ScrollView.h"
#include "runtime/SceneObject.h"
#include "ui/ReuseScroller/BaseCell.h"
#include "ui/ReuseScroller/Direction.h"
#include "ui/ReuseScroller/ListNavigation.h"

namespace ReuseScroller {

struct Padding {
  int left = 0, right = 0, top = 0, bottom = 0;
};

template <class T>
class BaseController : public rt::Component, public ListNavigation {
 public:
  using Cell = BaseCell<T>;

  Direction scrollDirection = Direction::Vertical;
  bool scrollReverse = false;
  rt::Prefab cellObject;  // must carry a BaseCell<T>
  float defaultCellSize = 200;
  float spacing = 20;
  Padding contentPadding;
  float activePadding = 0;
  rt::Vec2 scrollPosition{0, 0};

  // The items themselves: a caller may append to them and then ReloadData(false).
  std::vector<T>& CellData() { return cellData_; }
  const std::vector<T>& CellData() const { return cellData_; }
  // Replaces the items and reloads from the head.
  void CellData(std::vector<T> items) {
    cellData_ = std::move(items);
    ReloadData(true);
  }

  // Recomputes the content length; with isReset rebuilds the cells from the head, otherwise
  // re-binds the live cells where they are and fills any gap.
  void ReloadData(bool isReset) {
    if (!fetch()) return;
    float total = 0;
    for (int i = 0; i < count(); ++i) total += GetCellSize(i) + (i > 0 ? spacing : 0);
    total += vertical() ? contentPadding.top + contentPadding.bottom : contentPadding.left + contentPadding.right;
    auto& content = *contentRect();
    rt::Vec2 size = content.sizeDelta();
    float view = vertical() ? rect().size().y : rect().size().x;
    (vertical() ? size.y : size.x) = total > view ? total : view;
    content.setSizeDelta(size);
    if (isReset) {
      for (auto& c : cells_)
        if (auto* cell = c.get()) cell->sceneObject().destroy();
      cells_.clear();
      scrollView_->setNormalizedPosition(content.anchorMin());
      scrollView_->announcePosition();
    } else {
      UpdateCells();
      FillCells();
    }
  }

  virtual float GetCellSize(int /*index*/) { return defaultCellSize; }

  // Live cells from head to tail (tests and derived lists read them).
  std::vector<Cell*> liveCells() const {
    std::vector<Cell*> out;
    for (const auto& c : cells_)
      if (auto* cell = c.get()) out.push_back(cell);
    return out;
  }

  // --- ListNavigation ---
  int itemCount() const override { return count(); }
  bool verticalList() const override { return vertical(); }
  int itemOf(const rt::SceneObject& object) const override {
    for (const auto& h : cells_)
      if (Cell* c = h.get(); c && c->dataIndex >= 0 && c->dataIndex < count() && c->sceneObject().activeSelf() &&
                             (&object == &c->sceneObject() || object.isDescendantOf(c->sceneObject())))
        return c->dataIndex;
    return -1;
  }
  rt::SceneObject* showItem(int index) override {
    if (index < 0 || index >= count() || !fetch()) return nullptr;
    const float head = ItemHead(index), tail = head + GetCellSize(index);
    const float from = ScrolledFromHead(), to = from + ViewLength();
    if (head < from) ScrollTowardsTail(head - from);
    else if (tail > to) ScrollTowardsTail(tail - to);
    return cellOf(index);
  }
  rt::SceneObject* cellOf(int index) const override {
    for (const auto& h : cells_)
      if (Cell* c = h.get(); c && c->dataIndex == index && index >= 0 && index < count()) return &c->sceneObject();
    return nullptr;
  }
  // Scrolls so that item `index` sits in the middle of the viewport, as far as the range
  // allows, and returns its cell's object (null when out of range).
  rt::SceneObject* centreItem(int index) {
    if (index < 0 || index >= count() || !fetch()) return nullptr;
    const float middle = ItemHead(index) + GetCellSize(index) / 2;
    ScrollTowardsTail(middle - (ScrolledFromHead() + ViewLength() / 2));
    return cellOf(index);
  }
  std::vector<int> visibleItems() const override {
    std::vector<int> out;
    if (!scrollView_ || !contentRect()) return out;
    const float from = ScrolledFromHead(), to = from + ViewLength();
    for (const auto& h : cells_) {
      Cell* c = h.get();
      if (!c || c->dataIndex < 0 || c->dataIndex >= count() || !c->sceneObject().activeSelf()) continue;
      const auto [a, b] = Span(*c);
      if (std::min(b, to) - std::max(a, from) >= (b - a) / 2) out.push_back(c->dataIndex);
    }
    return out;
  }
  int itemsPerPage() const override {
    const float pitch = defaultCellSize + spacing;
    const int n = pitch > 0 && scrollView_ ? static_cast<int>((ViewLength() + spacing) / pitch) : 1;
    return n < 1 ? 1 : n;
  }

  void awake() override {
    if (!fetch()) return;
    auto& content = *contentRect();
    content.setAnchors(anchorMinFor(), anchorMaxFor());
    content.setAnchoredPosition({0, 0});
    content.setSizeDelta({0, 0});
    scrolled_ = scrollView_->onValueChanged.add([this](rt::Vec2 p) { OnScrolled(p); });
  }

 protected:
  void OnScrolled(rt::Vec2 position) {
    ReuseCells(position - scrollPosition);
    FillCells();
    scrollPosition = position;
  }

 private:
  bool vertical() const { return scrollDirection == Direction::Vertical; }
  int count() const { return static_cast<int>(cellData_.size()); }
  rt::Rect* contentRect() const { return scrollView_ ? scrollView_->content() : nullptr; }

  bool fetch() {
    if (!scrollView_) scrollView_ = sceneObject().template getComponent<rt::ScrollView>();
    return scrollView_ && contentRect();
  }

  rt::Vec2 anchorMinFor() const {
    if (vertical()) return scrollReverse ? rt::Vec2{0, 0} : rt::Vec2{0, 1};
    return scrollReverse ? rt::Vec2{1, 0} : rt::Vec2{0, 0};
  }
  rt::Vec2 anchorMaxFor() const {
    if (vertical()) return scrollReverse ? rt::Vec2{1, 0} : rt::Vec2{1, 1};
    return scrollReverse ? rt::Vec2{1, 1} : rt::Vec2{0, 1};
  }

  // --- item positions: distances from the content's head edge ---
  float ViewLength() const { return vertical() ? rect().size().y : rect().size().x; }
  float ScrolledFromHead() const { return ActiveHeadEdge() + activePadding; }
  float ItemHead(int index) {
    float at = static_cast<float>(vertical() ? (scrollReverse ? contentPadding.bottom : contentPadding.top)
                                             : (scrollReverse ? contentPadding.right : contentPadding.left));
    for (int i = 0; i < index; ++i) at += GetCellSize(i) + spacing;
    return at;
  }
  // A cell's head and tail edges.
  std::pair<float, float> Span(const Cell& c) const {
    if (vertical()) return scrollReverse ? std::pair{c.Bottom(), c.Top()} : std::pair{-c.Top(), -c.Bottom()};
    return scrollReverse ? std::pair{-c.Right(), -c.Left()} : std::pair{c.Left(), c.Right()};
  }
  // Moves the view `distance` towards the tail (negative: the head), through the scroll view
  // so the move is clamped and the cells recycle at once.
  void ScrollTowardsTail(float distance) {
    if (distance == 0) return;
    rt::Vec2 d{0, 0};
    if (vertical()) d.y = scrollReverse ? -distance : distance;
    else d.x = scrollReverse ? distance : -distance;
    scrollView_->scrollBy(d);
  }

  Cell* first() const { return cells_.empty() ? nullptr : cells_.front().get(); }
  Cell* last() const { return cells_.empty() ? nullptr : cells_.back().get(); }

  // --- edges ---
  float ActiveHeadEdge() const {
    rt::Vec2 pos = contentRect()->anchoredPosition(), content = contentRect()->size();
    if (vertical()) return scrollReverse ? content.y - pos.y - activePadding : pos.y - activePadding;
    return scrollReverse ? content.x + pos.x - activePadding : -pos.x - activePadding;
  }
  float ActiveTailEdge() const {
    rt::Vec2 pos = contentRect()->anchoredPosition(), content = contentRect()->size(), view = rect().size();
    if (vertical())
      return scrollReverse ? content.y - pos.y + view.y + activePadding : pos.y + view.y + activePadding;
    return scrollReverse ? content.x + pos.x + view.x + activePadding : view.x - pos.x + activePadding;
  }
  float CellsHeadEdge() const {
    const auto& p = contentPadding;
    Cell* f = first();
    if (vertical()) return scrollReverse ? (f ? f->Bottom() : p.bottom) : (f ? -f->Top() : p.top);
    return scrollReverse ? (f ? -f->Right() : p.right) : (f ? f->Left() : p.left);
  }
  float CellsTailEdge() const {
    const auto& p = contentPadding;
    Cell* l = last();
    if (vertical()) return scrollReverse ? (l ? l->Top() : p.top) : (l ? -l->Bottom() : p.bottom);
    return scrollReverse ? (l ? -l->Left() : p.left) : (l ? l->Right() : p.right);
  }

  // --- placement ---
  void placeFirst(Cell& c) {
    const auto& p = contentPadding;
    if (vertical()) scrollReverse ? c.Bottom(static_cast<float>(p.bottom)) : c.Top(static_cast<float>(-p.top));
    else scrollReverse ? c.Right(static_cast<float>(-p.right)) : c.Left(static_cast<float>(p.left));
    insets(c);
  }
  void placeAfter(Cell& c, const Cell& prev) {
    if (vertical()) scrollReverse ? c.Bottom(prev.Top() + spacing) : c.Top(prev.Bottom() - spacing);
    else scrollReverse ? c.Right(prev.Left() - spacing) : c.Left(prev.Right() + spacing);
    insets(c);
  }
  void placeBefore(Cell& c, const Cell& next) {
    if (vertical()) scrollReverse ? c.Top(next.Bottom() - spacing) : c.Bottom(next.Top() + spacing);
    else scrollReverse ? c.Left(next.Right() + spacing) : c.Right(next.Left() - spacing);
    insets(c);
  }
  // Last: placing a cell zeroes its cross-axis coordinate.
  void insets(Cell& c) {
    const auto& p = contentPadding;
    if (vertical()) c.SetOffsetHorizontal(static_cast<float>(p.left), static_cast<float>(p.right));
    else c.SetOffsetVertical(static_cast<float>(p.top), static_cast<float>(p.bottom));
  }

  // --- cells ---
  void CreateCell(int index) {
    auto& object = cellObject.instantiate(contentRect()->sceneObject());
    auto* cell = object.template getComponent<Cell>();
    if (!cell) return;  // a template without a cell of this item type: nothing to manage
    cell->SetAnchors(contentRect()->anchorMin(), contentRect()->anchorMax());
    UpdateCell(*cell, index);
    if (Cell* l = last()) placeAfter(*cell, *l);
    else placeFirst(*cell);
    cells_.push_back(cell);
  }

  void UpdateCell(Cell& cell, int index) {
    cell.dataIndex = index;
    if (index >= 0 && index < count()) {
      if (vertical()) cell.Height(GetCellSize(index));
      else cell.Width(GetCellSize(index));
      cell.UpdateContent(cellData_[static_cast<std::size_t>(index)]);
      cell.sceneObject().setActive(true);
    } else {
      cell.sceneObject().setActive(false);
    }
  }

  void UpdateCells() {
    if (cells_.empty()) return;
    Cell* prev = nullptr;
    for (auto& h : cells_) {
      Cell* c = h.get();
      if (!c) continue;
      if (!prev) {
        UpdateCell(*c, c->dataIndex);
      } else {
        UpdateCell(*c, prev->dataIndex + 1);
        placeAfter(*c, *prev);
      }
      prev = c;
    }
  }

  void FillCells() {
    if (cells_.empty()) CreateCell(0);
    // Guarded against a template of zero length, which could never cover the window.
    int guard = 100000;
    while (last() && ActiveTailEdge() >= CellsTailEdge() + spacing && guard-- > 0) {
      std::size_t before = cells_.size();
      CreateCell(last()->dataIndex + 1);
      if (cells_.size() == before) break;
    }
  }

  void ReuseCells(rt::Vec2 delta) {
    if (cells_.empty()) return;
    if (scrollReverse) delta = -delta;
    bool forward = vertical() ? delta.y < 0 : delta.x > 0;
    bool backward = vertical() ? delta.y > 0 : delta.x < 0;
    std::size_t guard = cells_.size() * 1000 + 1000;
    if (forward)
      while (first() && ActiveHeadEdge() >= CellsHeadEdge() + GetCellSize(first()->dataIndex) && guard-- > 0)
        MoveCellFirstToLast();
    if (backward)
      while (last() && ActiveTailEdge() <= CellsTailEdge() - GetCellSize(last()->dataIndex) && guard-- > 0)
        MoveCellLastToFirst();
  }

  void MoveCellFirstToLast() {
    if (cells_.empty()) return;
    Cell* c = first();
    Cell* l = last();
    UpdateCell(*c, l->dataIndex + 1);
    placeAfter(*c, *l);
    cells_.splice(cells_.end(), cells_, cells_.begin());
  }

  void MoveCellLastToFirst() {
    if (cells_.empty()) return;
    Cell* c = last();
    Cell* f = first();
    UpdateCell(*c, f->dataIndex - 1);
    placeBefore(*c, *f);
    cells_.splice(cells_.begin(), cells_, std::prev(cells_.end()));
  }

  std::vector<T> cellData_;
  std::list<rt::Handle<Cell>> cells_;  // the cells' objects are owned by the content
  rt::Handle<rt::ScrollView> scrollView_;
  rt::Subscription scrolled_;
};

}  // namespace ReuseScroller
