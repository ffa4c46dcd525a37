// The layers come from the stack; which of them shows, and the controls, are found with the
// walk drawing uses, so the focus goes only to what is drawn and takes taps, and the ring lies
// where the control is drawn. The top is the last layer in draw order that shows and covers
// the screen: the order layers came up in need not be the order they are drawn in.
#include "ui/KeyboardFocus.h"

#include <algorithm>
#include <cstdlib>

#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "runtime/Button.h"
#include "runtime/Input.h"
#include "runtime/Rect.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "runtime/UIWalk.h"
#include "ui/DefaultButton.h"

namespace {

// One enabled, interactable button or text input is enough. A disabled component is passed over,
// so an object whose only button is disabled leaves the Tab order.
bool takesFocus(const rt::SceneObject& o) {
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* b = dynamic_cast<rt::Button*>(c.get()); b && b->interactable()) return true;
    if (auto* t = dynamic_cast<rt::TextInput*>(c.get()); t && t->interactable()) return true;
  }
  return false;
}

// The component a tap on `o` reaches first: its button or its text input.
rt::Component* tapTarget(rt::SceneObject& o) {
  if (auto* b = o.getComponent<rt::Button>()) return b;
  return o.getComponent<rt::TextInput>();
}

// The search starts at the parent and passes over disabled scroll views, so with nested ones the
// nearest enabled one is returned.
rt::ScrollView* scrollOf(const rt::SceneObject& o) {
  for (const rt::SceneObject* p = o.parent(); p; p = p->parent())
    if (auto* s = p->getComponent<rt::ScrollView>(); s && s->enabled()) return s;
  return nullptr;
}


}  // namespace

// On 4 columns by 3 rows, cell 4 is column 1, row 1: Up gives row 2, cell 5, and Right gives
// column 2, cell 7. Up adds to the row because rows count from the bottom. A cell outside the
// grid, or an empty grid, comes back unchanged, which also keeps the division by rows from meeting
// zero.
int KeyboardFocus::moveInGrid(int cell, int columns, int rows, rt::Key key) {
  if (columns <= 0 || rows <= 0 || cell < 0 || cell >= columns * rows) return cell;
  int col = cell / rows, row = cell % rows;
  switch (key) {
    case rt::Key::Left: col = std::max(0, col - 1); break;
    case rt::Key::Right: col = std::min(columns - 1, col + 1); break;
    case rt::Key::Up: row = std::min(rows - 1, row + 1); break;
    case rt::Key::Down: row = std::max(0, row - 1); break;
    default: break;
  }
  return col * rows + row;
}

std::string KeyboardFocus::focusName() const {
  if (!active_) return {};
  if (cell_ >= 0) return "cell:" + std::to_string(cell_);
  if (auto* c = control_.get()) return c->name();
  return {};
}

// Rebuilds everything the other methods read: top_, controls_, the grid's corners and the two
// flags. Call it before find(), boardShows() or follow(), since the raw object pointers it stores
// are only as fresh as the last walk.
void KeyboardFocus::scan() {
  const float w = static_cast<float>(runtime().screenWidth()), h = static_cast<float>(runtime().screenHeight());
  const rt::SceneObject* grid = nullptr;
  if (auto* b = board.get(); b && b->gameGrid) grid = &b->gameGrid->sceneObject();
  all_.clear();
  top_ = nullptr;
  layerShowing_ = false;
  gridShows_ = false;
  rt::walkUI(runtime(), roots_, [&](const rt::UINode& n) {
    if (n.alpha <= 0) return;
    rt::SceneObject* o = n.object;
    if (o == grid) {
      gridShows_ = true;
      gridCorners_ = n.screenCorners();
    }
    if (n.raycastable && isLayer(*o)) {
      const ScreenBox b = boundsOf(n.screenCorners());
      // One pixel of slack absorbs rounding in scaled layouts: on a 1920 wide screen a layer from
      // 0.6 to 1919.4 still covers it. The walk runs in draw order, so each later match replaces
      // top_ and the last one stays.
      if (b.x0 <= 1 && b.y0 <= 1 && b.x1 >= w - 1 && b.y1 >= h - 1) {
        top_ = o;
        // Compared with layer_ as follow() left it, so enterLayer() can tell a layer that was
        // covered from one that has closed.
        if (o == layer_.get()) layerShowing_ = true;
      }
    }
    if (!n.interactable || !n.raycastable || !takesFocus(*o)) return;
    ScreenBox box = boundsOf(n.screenCorners());
    // One scrolled out of sight stays in the order: focusing it scrolls it back in.
    if (clipTo(box, n.clip) || scrollOf(*o)) all_.push_back({o, box});
  });
  // The filter has to wait for the end of the walk: a layer drawn later can still take over as
  // top_, and then the controls gathered before it no longer count.
  controls_.clear();
  for (const auto& c : all_)
    if (top_ && layerAbove(*c.object) == top_) controls_.push_back(c);
  sortInReadingOrder(controls_, [](const Control& c) -> const ScreenBox& { return c.box; });
}

bool KeyboardFocus::isLayer(const rt::SceneObject& object) const {
  if (const UILayerStack* stack = layers.get()) return stack->holds(object);
  return isUILayer(object);
}

const rt::SceneObject* KeyboardFocus::layerAbove(const rt::SceneObject& object) const {
  if (const UILayerStack* stack = layers.get()) return stack->layerOf(object);
  return &layerOf(object);
}

// Brings the focus in line with the last scan. The row goes first: a recycled cell may still show
// a control that find() accepts although it now belongs to another item.
void KeyboardFocus::follow() {
  followRow();
  if (top_ != layer_.get()) {
    enterLayer();
  } else if (control_ && !find(control_.get())) {
    control_.reset();  // it went or stopped taking taps
    if (rt::SceneObject* d = defaultButton()) focusControl(d);
  }
  // A board that went away or shrank takes its focus along: cell 11 of 12 is dropped when only 8
  // cells remain.
  if (cell_ >= 0 && (!boardShows() || cell_ >= cellCount())) cell_ = -1;
}

// Saves the focus of the layer being left, then restores what top_ had. With a dialog over a
// window, the window's focus is stored when the dialog opens and found again when it closes; the
// dialog's own is not kept, since it no longer shows.
void KeyboardFocus::enterLayer() {
  // Entries of destroyed layers go, and so does an older entry of the layer being left, so each
  // layer has at most one memory.
  std::erase_if(covered_, [this](const Memory& m) { return !m.layer || m.layer == layer_.get(); });
  // A layer still showing under the new one gets its focus back when it comes up again.
  if (layer_ && layerShowing_) covered_.push_back({layer_, control_, cell_});
  layer_ = top_;
  control_.reset();
  cell_ = -1;
  auto back = std::find_if(covered_.begin(), covered_.end(), [this](const Memory& m) { return m.layer == top_; });
  if (back != covered_.end()) {
    // Copied before the erase, which would leave the iterator dangling. The remembered control
    // counts only if the current scan still finds it; otherwise the default button gets the focus.
    const Memory m = *back;
    covered_.erase(back);
    if (m.control && find(m.control.get())) return focusControl(m.control.get());
    if (m.cell >= 0 && boardShows() && m.cell < cellCount()) return focusCell(m.cell);
  }
  if (rt::SceneObject* d = defaultButton()) focusControl(d);
}

const KeyboardFocus::Control* KeyboardFocus::find(const rt::SceneObject* object) const {
  if (!object) return nullptr;
  for (const auto& c : controls_)
    if (c.object == object) return &c;
  return nullptr;
}

rt::SceneObject* KeyboardFocus::defaultButton() const {
  for (const auto& c : controls_)
    if (auto* d = c.object->getComponent<DefaultButton>(); d && d->enabled()) return c.object;
  return nullptr;
}

// Guards the code that dereferences board: moveOnBoard() and placeRing()'s use of cellBox() rely
// on it. The grid must lie inside the top layer, so a board under a dialog gets no arrows.
bool KeyboardFocus::boardShows() const {
  auto* b = board.get();
  return b && gridShows_ && top_ && b->gameGrid && b->gameGrid->sceneObject().isDescendantOf(*top_) && cellCount() > 0;
}

int KeyboardFocus::cellCount() const {
  auto* b = board.get();
  return b ? static_cast<int>(b->gridSize.x) * static_cast<int>(b->gridSize.y) : 0;
}

// Shown as 4 columns by 3 rows, a cell at shown index 7 is column 2, row 1, so u runs from 0.5 to
// 0.75 and v from 1/3 to 2/3. The board must exist, and the corners are those of the last scan.
ScreenBox KeyboardFocus::cellBox(int cell) const {
  // The cells tile the grid as it is drawn (a turned grid has its columns as rows).
  const rt::Vec2 shown = board->shownGrid();
  const int rows = std::max(1, static_cast<int>(shown.y));
  const int cols = std::max(1, static_cast<int>(shown.x));
  const int at = board->shownIndexOf(cell);
  const float u0 = static_cast<float>(at / rows) / static_cast<float>(cols);
  const float u1 = static_cast<float>(at / rows + 1) / static_cast<float>(cols);
  const float v0 = static_cast<float>(at % rows) / static_cast<float>(rows);
  const float v1 = static_cast<float>(at % rows + 1) / static_cast<float>(rows);
  // Corners: bottom-left, top-left, top-right, bottom-right; u runs left to right, v bottom up.
  const auto& c = gridCorners_;
  // Works from the bottom and left edges of the grid, so it holds for a rotated or skewed grid
  // too; boundsOf() then turns the four points into an upright box.
  auto at2 = [&c](float u, float v) { return rt::lerp(c[0], c[3], u) + (c[1] - c[0]) * v; };
  return boundsOf(std::array<rt::Vec2, 4>{at2(u0, v0), at2(u0, v1), at2(u1, v1), at2(u1, v0)});
}

// Control and cell exclude each other, so this clears the cell. Null is allowed: it clears the
// focus and the row being followed, and ends any text editing.
void KeyboardFocus::focusControl(rt::SceneObject* object, bool reveal) {
  control_ = object;
  cell_ = -1;
  rt::SceneObject* owner = nullptr;
  ReuseScroller::ListNavigation* list = object ? listOf(*object, &owner) : nullptr;
  // Remembers the row by its item, not only by its object, because a recycled cell keeps the
  // object while its item changes. followRow() compares against this.
  listOwner_ = list ? owner : nullptr;
  listItem_ = list ? list->itemOf(*object) : -1;
  if (rt::ScrollView* scroll = object && reveal ? scrollOf(*object) : nullptr) scroll->scrollIntoView(object->rect());
  rt::Input& input = runtime().input();
  auto* field = object ? object->getComponent<rt::TextInput>() : nullptr;
  // The old field stops editing before the new one starts, so typed text does not go on into a
  // field that lost the focus.
  if (rt::TextInput* editing = input.focused(); editing && editing != field) editing->endEdit();
  // A focused field edits: what is typed goes into it.
  if (field && !field->focused()) field->focus();
}

void KeyboardFocus::focusCell(int cell) {
  // Must come before cell_ is set, because focusControl() resets it to -1.
  focusControl(nullptr);
  cell_ = cell;
  lastCell_ = cell;
}

// With nothing focused, or a control missing from the scan, going on starts at the first control
// and going back at the last. Adding n keeps the remainder from going negative: of 5 controls,
// back from 0 is (0 - 1 + 5) % 5 = 4.
void KeyboardFocus::step(int direction) {
  if (controls_.empty()) return;
  const int n = static_cast<int>(controls_.size());
  int i = -1;
  for (int k = 0; k < n; ++k)
    if (controls_[static_cast<std::size_t>(k)].object == control_.get()) i = k;
  const int next = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
  focusControl(controls_[static_cast<std::size_t>(next)].object);
}

// Leaves a whole row at once. If the row's controls are 3 to 5 of 7, going on lands on 6 and going
// back on 2. A focus outside any row falls back to step().
void KeyboardFocus::stepOut(int direction) {
  rt::SceneObject* focused = control_.get();
  ReuseScroller::ListNavigation* list = focused ? listOf(*focused) : nullptr;
  const rt::SceneObject* cell = list ? list->cellOf(list->itemOf(*focused)) : nullptr;
  if (!cell) return step(direction);
  const int n = static_cast<int>(controls_.size());
  int edge = -1;  // the row's first control going back, its last going on
  for (int k = 0; k < n; ++k) {
    rt::SceneObject* o = controls_[static_cast<std::size_t>(k)].object;
    if ((o == cell || o->isDescendantOf(*cell)) && (edge < 0 || direction > 0)) edge = k;
  }
  if (edge < 0) return step(direction);
  focusControl(controls_[static_cast<std::size_t>((edge + direction + n) % n)].object);
}

void KeyboardFocus::moveOnBoard(rt::Key key) {
  // Arrows move over the grid as it is drawn.
  const rt::Vec2 shown = board->shownGrid();
  const int cols = static_cast<int>(shown.x), rows = static_cast<int>(shown.y);
  // Cell numbers follow the board's own order while arrows follow the drawn one, so the cell is
  // converted to its shown index, moved, and converted back.
  if (cell_ >= 0)
    focusCell(board->cellShownAt(moveInGrid(board->shownIndexOf(cell_), cols, rows, key)));
  else  // else the top-left
    focusCell(lastCell_ >= 0 && lastCell_ < cellCount() ? lastCell_ : board->cellShownAt(rows - 1));
}

// Only the nearest list above the object is asked. A control inside it but in none of its rows
// gives null, even if an outer list exists.
ReuseScroller::ListNavigation* KeyboardFocus::listOf(const rt::SceneObject& object, rt::SceneObject** owner) {
  for (rt::SceneObject* p = object.parent(); p; p = p->parent())
    if (auto* list = p->getComponent<ReuseScroller::ListNavigation>()) {
      if (list->itemOf(object) < 0) return nullptr;
      if (owner) *owner = p;
      return list;
    }
  return nullptr;
}

ReuseScroller::ListNavigation* KeyboardFocus::targetList(rt::SceneObject** owner) const {
  if (auto* c = control_.get())
    if (auto* list = listOf(*c, owner)) return list;
  for (const auto& c : controls_)
    if (auto* list = listOf(*c.object, owner)) return list;
  return nullptr;
}

// The indices run from the cell down: the first child of the cell's third child gives {2, 0}. The
// path is empty when the control is the cell itself.
std::vector<int> KeyboardFocus::pathInRow(const ReuseScroller::ListNavigation& list, const rt::SceneObject& control) {
  std::vector<int> path;
  const rt::SceneObject* cell = list.cellOf(list.itemOf(control));
  for (const rt::SceneObject* o = &control; cell && o && o != cell; o = o->parent()) path.insert(path.begin(), o->siblingIndex());
  return path;
}

rt::SceneObject* KeyboardFocus::rowControl(rt::SceneObject* cell, const std::vector<int>& path) {
  if (!cell) return nullptr;
  rt::SceneObject* same = cell;
  // An index the new cell does not have turns the result to null, so rows built differently fall
  // through to the searches below.
  for (int i : path)
    same = same && i >= 0 && static_cast<std::size_t>(i) < same->childCount() ? &same->child(static_cast<std::size_t>(i)) : nullptr;
  if (same && same->activeInHierarchy() && takesFocus(*same)) return same;
  if (takesFocus(*cell)) return cell;
  // Depth first over active children. The recursive call passes no path, so each child is tested
  // itself before its own children.
  for (const auto& child : cell->children())
    if (rt::SceneObject* c = child->activeSelf() ? rowControl(child.get()) : nullptr) return c;
  return nullptr;
}

// Returning false lets onKey() step() instead, while true means the key is used up, even if the
// focus could not move.
bool KeyboardFocus::moveInList(rt::Key key) {
  const bool arrow = key == rt::Key::Up || key == rt::Key::Down || key == rt::Key::Left || key == rt::Key::Right;
  rt::SceneObject* owner = nullptr;
  ReuseScroller::ListNavigation* list = targetList(&owner);
  if (!list || list->itemCount() == 0) return false;
  // Across the list the arrows go between the controls of a row.
  const bool along = list->verticalList() ? key == rt::Key::Up || key == rt::Key::Down
                                          : key == rt::Key::Left || key == rt::Key::Right;
  if (arrow && !along) return false;
  rt::SceneObject* focused = control_.get();
  int item = focused ? list->itemOf(*focused) : -1;
  if (arrow && item < 0) return false;  // the focus is not on a row
  const int n = list->itemCount(), page = list->itemsPerPage();
  // Page keys with the focus elsewhere count from the first visible row, or from item 0 when none
  // is visible.
  if (item < 0) {
    const auto shown = list->visibleItems();
    item = shown.empty() ? 0 : shown.front();
  }
  int target = item;
  switch (key) {
    case rt::Key::Up:
    case rt::Key::Left: target = item - 1; break;
    case rt::Key::Down:
    case rt::Key::Right: target = item + 1; break;
    // Page targets are clamped, so only arrows can run past an end below: with 20 items and 6 to a
    // page, Page Down from 17 gives 19, not 23.
    case rt::Key::PageUp: target = std::max(0, item - page); break;
    case rt::Key::PageDown: target = std::min(n - 1, item + page); break;
    case rt::Key::Home: target = 0; break;
    case rt::Key::End: target = n - 1; break;
    default: return false;
  }
  if (target < 0 || target >= n) {
    if (arrow) stepOut(target < 0 ? -1 : 1);  // past an end: on to the controls around the list
    return true;
  }
  // The path is read before showItem(), whose scrolling can recycle the cell that holds the
  // focused control.
  const std::vector<int> path = focused && list->itemOf(*focused) >= 0 ? pathInRow(*list, *focused) : std::vector<int>();
  if (rt::SceneObject* c = rowControl(list->showItem(target), path)) focusControl(c);
  return true;
}

// Keeps the focus on the item instead of on the recycled object. With item 3 focused and rows 7 to
// 12 showing after a scroll, row 7 gets the focus; on equal distance the row listed first wins.
void KeyboardFocus::followRow() {
  if (listItem_ < 0) return;
  rt::SceneObject* owner = listOwner_.get();
  auto* list = owner ? owner->getComponent<ReuseScroller::ListNavigation>() : nullptr;
  rt::SceneObject* c = control_.get();
  // Also clears a leftover row: drop() empties control_ but not listItem_, so the next follow()
  // ends here.
  if (!list || !c || listItem_ >= list->itemCount()) {
    listOwner_.reset();
    listItem_ = -1;
    return;
  }
  const auto shown = list->visibleItems();
  const bool showing = std::find(shown.begin(), shown.end(), listItem_) != shown.end();
  if (showing && list->itemOf(*c) == listItem_) return;
  int best = -1;
  if (showing) best = listItem_;  // its cell changed: the same row in its new cell
  for (int i : shown)
    if (best < 0 || std::abs(i - listItem_) < std::abs(best - listItem_)) best = i;
  // The recycled cell still holds the control where the row's new cell holds its own.
  std::vector<int> path;
  if (const rt::SceneObject* cell = list->cellOf(list->itemOf(*c)))
    for (const rt::SceneObject* o = c; o && o != cell; o = o->parent()) path.insert(path.begin(), o->siblingIndex());
  rt::SceneObject* row = best >= 0 ? rowControl(list->cellOf(best), path) : nullptr;
  // No reveal: scrolling the row into view here would work against the wheel or drag that moved
  // the list.
  if (row) return focusControl(row, false);
  // No visible row has a usable control. With control_ empty, follow() leaves nothing focused on
  // this layer and does not jump to the default button.
  control_.reset();
  listOwner_.reset();
  listItem_ = -1;
}

void KeyboardFocus::activate(rt::SceneObject* object) {
  if (!object) return;
  if (rt::Component* target = tapTarget(*object)) runtime().input().click(*target);
}

// A cell without a card, or with an inactive one, ignores the press, so a focused cell may outlive
// its card.
void KeyboardFocus::pressCell(int cell) {
  UICard* card = board ? board->cardAt(cell) : nullptr;
  if (card && card->sceneObject().activeInHierarchy()) runtime().input().click(*card);
}

void KeyboardFocus::activateFocused() {
  if (cell_ >= 0) return pressCell(cell_);
  activate(control_.get());
}

// Scans but does not follow(), so asking what is reachable leaves the focus where it is. The
// object pointers should be used at once, as nothing here keeps them alive.
KeyboardFocus::Reach KeyboardFocus::reachable() {
  scan();
  Reach reach;
  reach.layer = top_;
  for (const auto& c : controls_) reach.controls.emplace_back(c.object, c.box);
  reach.board = boardShows();
  return reach;
}

// Takes boxes from the latest scan. A focused control that the scan no longer lists hides the
// ring.
void KeyboardFocus::placeRing() {
  FocusRing* r = ring.get();
  if (!r) return;
  if (active_ && cell_ >= 0 && boardShows())
    r->show(cellBox(cell_));
  else if (const Control* c = active_ ? find(control_.get()) : nullptr)
    r->show(c->box);
  else if (r->shown())
    r->hide();
}

void KeyboardFocus::onKey(rt::Key key, bool shift) {
  scan();
  if (!active_) {
    // Keys come back into use: start on the top layer with nothing focused yet.
    active_ = true;
    // Marks the top layer as already entered. Otherwise the next update() would run enterLayer()
    // and replace what this key focused. Skipping follow() also means that no default button is
    // focused first, so a first Tab goes to the first control.
    covered_.clear();
    layer_ = top_;
    control_.reset();
    cell_ = -1;
  } else {
    follow();
  }
  switch (key) {
    case rt::Key::Tab: step(shift ? -1 : 1); break;
    case rt::Key::Up:
    case rt::Key::Down:
    case rt::Key::Left:
    case rt::Key::Right:
      // The board takes the arrows before any list, and step() is the last resort, for arrows a
      // list does not use.
      if (boardShows())
        moveOnBoard(key);
      else if (!moveInList(key))
        step(key == rt::Key::Down || key == rt::Key::Right ? 1 : -1);
      break;
    case rt::Key::PageUp:
    case rt::Key::PageDown:
    case rt::Key::Home:
    // The result is ignored: without a list these keys do nothing.
    case rt::Key::End: moveInList(key); break;
    case rt::Key::Space: activateFocused(); break;
    case rt::Key::Enter:
      if (cell_ >= 0 || (control_ && !control_->getComponent<rt::TextInput>()))
        activateFocused();
      else
        activate(defaultButton());
      break;
    default: break;
  }
  // If the key opened a new layer, the old control is not in this scan and the ring hides until
  // the next update() moves the focus.
  scan();  // what the key did: a list scrolled, a layer opened
  placeRing();
}

// Takes the current count as the baseline, so presses made before the start do not count as new.
void KeyboardFocus::start() { presses_ = runtime().input().pressCount(); }

void KeyboardFocus::update() {
  const std::uint64_t presses = runtime().input().pressCount();
  // Checked before the scan, so a press drops the focus in the same update and the walk is skipped
  // while keys are out of use.
  if (presses != presses_) {
    presses_ = presses;
    drop();
  }
  if (active_) {
    scan();
    follow();
  }
  placeRing();
}

// Keeps lastCell_, so after a pointer press the next arrow returns to the cell focused last, if
// the board still has it.
void KeyboardFocus::drop() {
  active_ = false;
  layer_.reset();
  control_.reset();
  cell_ = -1;
  covered_.clear();
}

void KeyboardFocus::onEnable() {
  if (!stateRegistry) return;
  // The callback captures this, so the registration must not outlive the component's enabled time;
  // onDisable() releases it. An empty name is reported as null.
  stateSection_ = stateRegistry->provide([this] {
    std::string name = focusName();
    return FocusState{name.empty() ? std::nullopt : std::optional<std::string>(std::move(name))};
  });
}

void KeyboardFocus::onDisable() {
  stateSection_.reset();
  drop();
  // drop() only clears the state, so the ring has to be hidden here.
  if (auto* r = ring.get()) r->hide();
}
