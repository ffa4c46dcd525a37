// KeyboardFocus: playing with the keyboard alone. It takes the keys no text input used and acts
// only on the topmost layer: the last screen, window, dialog, loading overlay or full-screen ad
// in draw order that shows and covers the screen (a toast or the ad banner does not); nothing
// beneath it reacts.
//   Tab / Shift+Tab   the next / previous control of that layer (buttons, switches, tabs, text
//                     inputs that show and take taps), in reading order (rows top to bottom,
//                     each left to right), wrapping around
//   arrows            on the board's layer: a ring over the board's cells (the first press takes
//                     the top-left cell, or the one focused last), stopping at the edges;
//                     elsewhere the next (down, right) / previous (up, left) control
//   in a recycling list (the focus on one of its rows): the arrows along the list the
//                     previous / next row (the same control of it), across it the row's
//                     controls; Page Up / Down a viewport's worth of rows, Home / End the first /
//                     last row, each scrolled into view at once; past either end the arrows go
//                     on to the controls around the list. Page Up / Down, Home and End reach the
//                     top layer's list with the focus elsewhere too
//   Space             activates the focused control or turns the focused card, as a tap would
//   Enter             the same on a control or card; on a text input, or with nothing focused,
//                     it presses the layer's DefaultButton
// A focused text input edits (it takes the typed text). The focus shows as a FocusRing. When the
// top layer changes, the focus moves into the new one (to what was focused there when it was
// last covered, else its default button, else nothing); a pointer press drops the focus and the
// ring until the next key. Cells stay focusable when their pair has gone; turning them does
// nothing. A focused row is followed by its item: when the list recycles its cell (the wheel or
// a drag scrolled it away), the focus goes to the same item's new cell if it shows, else to the
// nearest row that does. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/StateRegistry.h"
#include "core/StateValue.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/KeyHandler.h"
#include "runtime/SceneObject.h"
#include "ui/FocusRing.h"
#include "ui/ReuseScroller/ListNavigation.h"
#include "ui/UILayerStack.h"
#include "ui/UILayers.h"

class MemoryCardGame;

// STATE "focus", provided while the focus is enabled: what it is on (focusName()), or null.
using FocusState = state::Value<"focus", std::optional<std::string>>;

class KeyboardFocus : public rt::Component, public rt::KeyHandler {
 public:
  rt::Handle<FocusRing> ring;
  rt::Handle<MemoryCardGame> board;  // empty: no card navigation
  // Where the layers come from; empty (an interface without a stack): each screen, window or
  // overlay found in the draw tree counts as one.
  rt::Handle<UILayerStack> layers;
  state::Registry* stateRegistry = nullptr;  // where "focus" goes; none: nowhere

  // Cells are numbered column by column from the bottom-left (the board's order). The cell an
  // arrow key moves to from `cell` on a columns x rows grid, staying put at an edge.
  static int moveInGrid(int cell, int columns, int rows, rt::Key key);

  // What has the focus: a control's object, or a board cell (-1: none).
  rt::SceneObject* focusedControl() const { return control_.get(); }
  int focusedCell() const { return cell_; }
  // The focused control's name, "cell:K" for a cell, empty when nothing has the focus.
  std::string focusName() const;

  // What keys (and a screen reader) reach now, scanned afresh: the top layer's controls in
  // reading order with their boxes, its name, and whether the board's cells are on it.
  struct Reach {
    const rt::SceneObject* layer = nullptr;
    std::vector<std::pair<rt::SceneObject*, ScreenBox>> controls;
    bool board = false;
  };
  Reach reachable();
  // The layer `object` lies on: the nearest layer at or above it (null, or its root, when none).
  const rt::SceneObject* layerAbove(const rt::SceneObject& object) const;
  // A cell's box on the screen; valid after reachable() found the board.
  ScreenBox boxOfCell(int cell) const { return cellBox(cell); }
  // A tap on a control or on the card at a cell, as Space gives the focused one.
  void press(rt::SceneObject* control) { activate(control); }
  void pressCell(int cell);

  void onKey(rt::Key key, bool shift) override;
  void start() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;

 private:
  struct Control {
    rt::SceneObject* object;
    ScreenBox box;
  };
  struct Memory {
    rt::Handle<rt::SceneObject> layer, control;
    int cell = -1;
  };

  // Finds the top layer, its controls in reading order and whether the board's grid shows.
  void scan();
  bool isLayer(const rt::SceneObject& object) const;
  // After scan(): follows a change of top layer, and drops a control that no longer shows.
  void follow();
  void enterLayer();
  const Control* find(const rt::SceneObject* object) const;
  rt::SceneObject* defaultButton() const;
  bool boardShows() const;
  int cellCount() const;
  // Screen box of a cell: the cells tile the board's grid.
  ScreenBox cellBox(int cell) const;
  // With `reveal`, a control in a scroll view is scrolled wholly into view.
  void focusControl(rt::SceneObject* object, bool reveal = true);
  void focusCell(int cell);
  void step(int direction);
  // step() from the focused control; from a list row, past the whole row.
  void stepOut(int direction);
  void moveOnBoard(rt::Key key);
  // A list key (arrow, page, Home, End) on a recycling list; false when it is not one for a list.
  bool moveInList(rt::Key key);
  // The list the focused control is a row of, or else the top layer's first list; with its owner.
  static ReuseScroller::ListNavigation* listOf(const rt::SceneObject& object, rt::SceneObject** owner = nullptr);
  ReuseScroller::ListNavigation* targetList(rt::SceneObject** owner) const;
  // The control to focus in a row's cell: the one at `path` (child indices from the cell, as the
  // control of the row before lay in its cell), else the cell itself or its first control.
  static rt::SceneObject* rowControl(rt::SceneObject* cell, const std::vector<int>& path = {});
  // The child indices from the live cell of `list` that holds `control` down to it.
  static std::vector<int> pathInRow(const ReuseScroller::ListNavigation& list, const rt::SceneObject& control);
  // After scan(): the focused row was recycled or scrolled out of view.
  void followRow();
  void activate(rt::SceneObject* object);
  void activateFocused();
  void placeRing();
  void drop();

  bool active_ = false;  // keys are in use: the focus and its ring show
  rt::Handle<rt::SceneObject> layer_, control_;
  int cell_ = -1;
  int lastCell_ = -1;
  rt::Handle<rt::SceneObject> listOwner_;  // the list the focused row belongs to
  int listItem_ = -1;                      // that row's item
  std::vector<Memory> covered_;  // what had the focus on layers now covered
  std::uint64_t presses_ = 0;    // the input's press count last seen
  // Found by scan(); the vectors are kept to spare allocations.
  std::vector<Control> controls_, all_;
  std::vector<rt::SceneObject*> roots_;
  rt::SceneObject* top_ = nullptr;
  bool layerShowing_ = false;  // layer_ shows and covers the screen (maybe under top_)
  bool gridShows_ = false;
  std::array<rt::Vec2, 4> gridCorners_{};
  state::Registration stateSection_;
};
