// ListNavigation: what the keyboard focus asks of a recycling list, whatever its item type:
// how many items it has, which item a live cell shows, and bringing an item's cell into view.
// A list recycles its cells as it scrolls, so a focus that follows a row keeps the item's
// index, not the cell's object. Main thread only.
#pragma once

#include <vector>

namespace rt {
class SceneObject;
}

namespace ReuseScroller {

class ListNavigation {
 public:
  virtual ~ListNavigation() = default;
  virtual int itemCount() const = 0;
  // Rows run top to bottom (else left to right).
  virtual bool verticalList() const = 0;
  // The item shown by the live cell that is `object` or holds it; -1 when none.
  virtual int itemOf(const rt::SceneObject& object) const = 0;
  // Scrolls the least that shows item `index` whole (at once, cells recycled) and returns its
  // cell's object; null when `index` is out of range.
  virtual rt::SceneObject* showItem(int index) = 0;
  // The live cell of item `index` where it lies now, without scrolling; null when none.
  virtual rt::SceneObject* cellOf(int index) const = 0;
  // The items whose cells lie at least half inside the viewport, head to tail.
  virtual std::vector<int> visibleItems() const = 0;
  // How many items fit in the viewport at once (at least 1).
  virtual int itemsPerPage() const = 0;
};

}  // namespace ReuseScroller
