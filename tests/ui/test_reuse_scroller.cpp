// Recycling list geometry on the real scroll view: which items the live cells show, where they
// sit and how long the content is, after resets, scrolls both ways, reloads and reversal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "ui/ReuseScroller/BaseController.h"

using namespace ReuseScroller;

namespace {

// Drives a recycling list through a real scroll view and checks the result as plain numbers. A
// world is built for one axis and head side, filled with items equal to their own index, then
// moved by shifting the content or by asking the list for an item. Each such shift or refill is
// followed by one runtime step before the cells are read. Positions are measured from the
// content's head along the scroll axis, so the same expected figures serve all four orientations.
struct NumberCell : BaseCell<int> {
  int shown = -1;
  void UpdateContent(const int& item) override { shown = item; }
};

// Items of index i are 100 + 50 * (i % 3) long when `varying` is set.
struct NumberList : BaseController<int> {
  bool varying = false;
  float GetCellSize(int index) override {
    return varying ? 100.0f + 50.0f * static_cast<float>(index % 3) : defaultCellSize;
  }
};

// The window is 1000 units long on both axes. With 200-unit cells and 20-unit gaps, items start
// 220 apart, so five cells are needed to cover it from the head.
struct ListWorld {
  rt::Runtime runtime;
  rt::ScrollView* scroll = nullptr;
  NumberList* list = nullptr;

  explicit ListWorld(Direction direction = Direction::Vertical, bool reverse = false) {
    auto& canvas = runtime.scenes().keptScene().createObject("Canvas");
    auto& view = canvas.createChild("List");
    // The view stays inactive while it is wired up and is switched on last, so the list first
    // becomes active with its content, direction and cell prefab already in place.
    view.setActive(false);
    view.rect().setSizeDelta({1000, 1000});
    auto& content = view.createChild("Content");
    content.rect().setPivot({0, 1});
    scroll = &view.addComponent<rt::ScrollView>();
    scroll->setContent(&content.rect());
    scroll->setVertical(direction == Direction::Vertical);
    scroll->setHorizontal(direction == Direction::Horizontal);
    list = &view.addComponent<NumberList>();
    list->scrollDirection = direction;
    list->scrollReverse = reverse;
    list->cellObject = rt::Prefab("Cell", [](rt::SceneObject& root) {
      root.rect().setSizeDelta({200, 200});
      root.addComponent<NumberCell>();
    });
    view.setActive(true);
  }

  // Each item's value is its index, so a cell's shown number can be compared directly with its
  // position in the data.
  void setItems(int n) {
    std::vector<int> items;
    for (int i = 0; i < n; ++i) items.push_back(i);
    list->CellData(items);
    settle();
  }
  // Call this after changing data or moving the content by hand, before reading cells.
  void settle() { runtime.step(1.0f / 60.0f); }
  // Moves the content along the axis by `units` towards the tail, as a drag would.
  void scrollBy(float units) {
    auto& c = *scroll->content();
    auto p = c.anchoredPosition();
    // The y axis points up, so going towards the tail lifts a top-headed list (+y) and lowers a
    // reversed one (-y). Sideways, a left-headed list moves left (-x) and a reversed one right
    // (+x).
    if (list->scrollDirection == Direction::Vertical) p.y += list->scrollReverse ? -units : units;
    else p.x += list->scrollReverse ? units : -units;
    c.setAnchoredPosition(p);
    settle();
  }
  // Hidden cells are included here, unlike in shown(), so indices beyond the data can appear for a
  // short list.
  std::vector<int> indices() const {
    std::vector<int> out;
    for (auto* c : list->liveCells()) out.push_back(c->dataIndex);
    return out;
  }
  // Shown cells as (item, head edge, tail edge) along the axis, from the content's head.
  std::vector<std::vector<float>> shown() const {
    std::vector<std::vector<float>> out;
    for (auto* c : list->liveCells()) {
      if (!c->sceneObject().activeSelf()) continue;
      auto* cell = static_cast<NumberCell*>(c);
      bool v = list->scrollDirection == Direction::Vertical, r = list->scrollReverse;
      // The signs turn content coordinates into a distance that grows from the head. Item 1 of a
      // top-headed list has Top -220 and Bottom -420, giving 220 and 420; reversed, its Bottom is
      // 220 and its Top 420, giving the same pair.
      float head = v ? (r ? c->Bottom() : -c->Top()) : (r ? -c->Right() : c->Left());
      float tail = v ? (r ? c->Top() : -c->Bottom()) : (r ? -c->Left() : c->Right());
      out.push_back({static_cast<float>(cell->shown), head, tail});
    }
    return out;
  }
  float contentLength() const {
    auto s = scroll->content()->size();
    return list->scrollDirection == Direction::Vertical ? s.y : s.x;
  }
};

using Cells = std::vector<std::vector<float>>;

}  // namespace

TEST(ReuseScroller, FillsTheWindowAndRecyclesBothWaysOnEveryOrientation) {
  const struct {
    Direction direction;
    bool reverse;
  } cases[] = {{Direction::Vertical, false}, {Direction::Vertical, true},
               {Direction::Horizontal, false}, {Direction::Horizontal, true}};
  for (auto [direction, reverse] : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(direction)) + (reverse ? " reversed" : ""));
    ListWorld w(direction, reverse);
    w.setItems(50);
    // Gaps lie only between items, none after the last: 10000 + 980 = 10980.
    EXPECT_FLOAT_EQ(w.contentLength(), 50 * 200 + 49 * 20);
    EXPECT_EQ(w.indices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(w.shown(), (Cells{{0, 0, 200}, {1, 220, 420}, {2, 440, 640}, {3, 660, 860}, {4, 880, 1080}}));

    // The window now spans 250 to 1250. Item 0 ends at 200 and is out, while item 4 ends at 1080,
    // so item 5 at 1100 is needed.
    w.scrollBy(250);
    EXPECT_EQ(w.indices(), (std::vector<int>{1, 2, 3, 4, 5})) << "cell 0 went to the end as item 5";
    EXPECT_EQ(w.shown().back(), (std::vector<float>{5, 1100, 1300}));
    // The pointer is kept so that the scroll back can prove identity: the object that showed item
    // 5 has to be the one showing item 0 again.
    auto* recycled = w.list->liveCells().back();

    w.scrollBy(-250);
    EXPECT_EQ(w.indices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(w.list->liveCells().front(), recycled) << "moved back, not re-created";
    EXPECT_EQ(w.shown().front(), (std::vector<float>{0, 0, 200}));
  }
}

TEST(ReuseScroller, ShortListIsAsLongAsTheWindowWithHiddenCellsBeyondTheData) {
  {
    ListWorld w;
    w.setItems(2);
    // Two items need only 2 * 200 + 20 = 420, so the window's length sets the minimum.
    EXPECT_FLOAT_EQ(w.contentLength(), 1000);
    EXPECT_EQ(w.indices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(w.shown(), (Cells{{0, 0, 200}, {1, 220, 420}})) << "cells 2 to 4 are hidden";
  }
  ListWorld empty;
  empty.setItems(0);
  EXPECT_EQ(empty.indices().size(), 5u) << "an empty list still covers the window";
  EXPECT_TRUE(empty.shown().empty());
}

TEST(ReuseScroller, ReloadKeepsThePlaceOrGoesBackToTheHead) {
  ListWorld w;
  w.setItems(6);
  // Six items make 1300 units, leaving 300 of scroll range, so 250 stays inside it.
  w.scrollBy(250);
  ASSERT_EQ(w.indices(), (std::vector<int>{1, 2, 3, 4, 5}));

  // Appending without a reset: same cells, same place, longer content.
  for (int i = 6; i < 10; ++i) w.list->CellData().push_back(i);
  // The items were appended in place through the reference from CellData(), so the list is told to
  // reload; false asks it to keep the scroll position.
  w.list->ReloadData(false);
  w.settle();
  EXPECT_FLOAT_EQ(w.contentLength(), 10 * 200 + 9 * 20);
  EXPECT_EQ(w.indices(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FLOAT_EQ(w.scroll->content()->anchoredPosition().y, 250);
  // The offset becomes 750 and the window 750 to 1750. Item 2 ends at 640 and is out, item 3 ends
  // at 860 and stays, and item 8 would start at 1760, just past the edge.
  w.scrollBy(500);
  EXPECT_EQ(w.indices(), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(w.shown().back(), (std::vector<float>{7, 1540, 1740})) << "new items appear as the window reaches them";

  w.list->ReloadData(true);
  w.settle();
  EXPECT_FLOAT_EQ(w.scroll->content()->anchoredPosition().y, 0);
  EXPECT_EQ(w.indices(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ReuseScroller, CellsTakeTheirOwnSizesAndTheContentSumsThem) {
  ListWorld w;
  w.list->varying = true;
  w.setItems(7);  // sizes 100 150 200 100 150 200 100
  EXPECT_FLOAT_EQ(w.contentLength(), 1000 + 6 * 20);
  // Item 5 ends exactly at the window's edge, 1000, so item 6, starting at 1020, gets no cell yet.
  EXPECT_EQ(w.shown(), (Cells{{0, 0, 100}, {1, 120, 270}, {2, 290, 490}, {3, 510, 610},
                              {4, 630, 780}, {5, 800, 1000}}));
}

TEST(ReuseScroller, AnItemIsBroughtIntoViewAtOnceOnEveryOrientation) {
  const struct {
    Direction direction;
    bool reverse;
  } cases[] = {{Direction::Vertical, false}, {Direction::Vertical, true},
               {Direction::Horizontal, false}, {Direction::Horizontal, true}};
  // A null cell becomes -1, which matches no item, so a missing cell fails the comparison instead
  // of being dereferenced.
  auto item = [](rt::SceneObject* o) { return o ? o->getComponent<NumberCell>()->shown : -1; };
  for (auto [direction, reverse] : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(direction)) + (reverse ? " reversed" : ""));
    ListWorld w(direction, reverse);
    w.setItems(50);
    // Only whole cells count: four take 860 units, and a fifth would end at 1080.
    EXPECT_EQ(w.list->itemsPerPage(), 4);
    EXPECT_EQ(w.list->visibleItems(), (std::vector<int>{0, 1, 2, 3, 4}));

    // Far down the list: the least scroll that shows it whole puts it at the tail edge.
    rt::SceneObject* cell = w.list->showItem(30);
    ASSERT_EQ(item(cell), 30) << "its cell is there without waiting for a frame";
    EXPECT_EQ(w.list->itemOf(*cell), 30);
    EXPECT_EQ(w.list->visibleItems().back(), 30);
    EXPECT_EQ(w.shown().back()[0], 30);

    EXPECT_EQ(item(w.list->showItem(2)), 2);
    EXPECT_EQ(w.list->visibleItems().front(), 2) << "back towards the head it lands at the head edge";
    EXPECT_EQ(item(w.list->centreItem(20)), 20);
    // Item 20 has its middle at 4500, so the window is 4000 to 5000. Items 18 (to 4160) and 22
    // (from 4840) are cut by its edges but still count as visible.
    EXPECT_EQ(w.list->visibleItems(), (std::vector<int>{18, 19, 20, 21, 22}));
    EXPECT_EQ(item(w.list->showItem(49)), 49);
    // 50 is one past the last index; it yields null.
    EXPECT_EQ(w.list->showItem(50), nullptr);
    EXPECT_EQ(item(w.list->centreItem(0)), 0) << "the scroll range stops it at the head";
    EXPECT_EQ(w.list->visibleItems().front(), 0);

    // Two wheel notches of 220 move two rows on at once (a reversed list has its head where
    // the wheel goes).
    if (reverse) continue;
    w.scroll->setWheelStep(220);
    // The offset goes from 0 to 440, exactly where item 2 starts; item 1 ends at 420 and is out as
    // well.
    EXPECT_TRUE(w.scroll->onWheel({}, 2));
    EXPECT_EQ(w.list->visibleItems().front(), 2);
    EXPECT_EQ(w.list->cellOf(0), nullptr) << "the first row's cell was recycled";
  }
}
