// The keyboard focus on a small interface: a screen with a grid of buttons and a text field,
// and a window that can open over it. Reading order, wrapping, the top-layer rule, Enter's
// default button, a field that edits while focused, the ring (drawn where the control is, and
// a new frame when it moves), a pointer press that drops it, and moves in the board's grid.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/AlphaGroup.h"
#include "runtime/Button.h"
#include "runtime/HitTest.h"
#include "runtime/Image.h"
#include "runtime/Input.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "runtime/UIDraw.h"
#include "runtime/UIScaler.h"
#include "tests/ui/UiWorld.h"
#include "ui/DefaultButton.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"
#include "ui/panels/PanelStyle.h"

namespace {

using rt::Key;

struct FocusWorld : uitest::UiWorld {
  rt::SceneObject* screen = nullptr;
  rt::SceneObject* window = nullptr;
  rt::TextInput* field = nullptr;
  KeyboardFocus* focus = nullptr;
  std::map<std::string, int> clicks;
  std::vector<rt::Subscription> subs;

  FocusWorld() {
    runtime.setScreenSize(540, 960);
    screen = &layer("Screen");
    // Laid out out of reading order on purpose: the focus must sort them.
    button(*screen, "BottomRight", {700, 400});
    button(*screen, "TopRight", {700, 1600});
    button(*screen, "TopLeft", {300, 1600});
    button(*screen, "BottomLeft", {300, 400});
    auto& f = node(*screen, "Field", {540, 1000}, {600, 120});
    f.addComponent<rt::Image>();
    field = &f.addComponent<rt::TextInput>();
    field->setTextLabel(&f.createChild("Text").addComponent<rt::TextLabel>(""));

    window = &layer("Window");
    button(*window, "WindowOK", {540, 800}).addComponent<DefaultButton>();
    button(*window, "WindowOther", {540, 1100});
    window->setActive(false);

    auto& top = runtime.scenes().keptScene().createObject("KeyboardFocus");
    top.addComponent<rt::UIScaler>(rt::Vec2{1080, 1920}, 0.5f).setSortOrder(2000);
    focus = &top.addComponent<KeyboardFocus>();
    PanelStyle style;
    focus->ring = &top.createChild("FocusRing").addComponent<FocusRing>(style.focusDark, style.focusLight);
    frames(2);
  }

  rt::SceneObject& layer(const std::string& name) {
    auto& o = canvas->createChild(name);
    o.rect().stretchToParent();
    o.addComponent<rt::AlphaGroup>();
    return o;
  }
  rt::SceneObject& node(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size) {
    auto& o = parent.createChild(name);
    o.rect().setAnchors({0, 0}, {0, 0});
    o.rect().setAnchoredPosition(pos);
    o.rect().setSizeDelta(size);
    return o;
  }
  rt::SceneObject& button(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos) {
    auto& o = node(parent, name, pos, {200, 120});
    o.addComponent<rt::Image>();
    auto& b = o.addComponent<rt::Button>();
    subs.push_back(b.onClick.add([this, name] { ++clicks[name]; }));
    return o;
  }
  void key(Key k, bool shift = false) {
    runtime.input().keyDown(k, shift);
    frames(1);
  }
  std::vector<std::string> tabs(int n, bool shift = false) {
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) {
      key(Key::Tab, shift);
      seen.push_back(focus->focusName());
    }
    return seen;
  }
  FocusRing& ring() { return *focus->ring; }
};

TEST(KeyboardFocus, TabVisitsTheTopLayersControlsInReadingOrderAndWraps) {
  FocusWorld w;
  EXPECT_EQ(w.focus->focusName(), "");
  EXPECT_FALSE(w.ring().shown());
  EXPECT_EQ(w.tabs(6), (std::vector<std::string>{"TopLeft", "TopRight", "Field", "BottomLeft", "BottomRight",
                                                 "TopLeft"}));
  EXPECT_EQ(w.tabs(2, true), (std::vector<std::string>{"BottomRight", "BottomLeft"}));
  // Arrows off the board step the same way: down / right forward, up / left back.
  w.key(Key::Up);
  EXPECT_EQ(w.focus->focusName(), "Field");
  w.key(Key::Right);  // the field edits: it moves its cursor
  EXPECT_EQ(w.focus->focusName(), "Field");
  w.key(Key::Down);
  EXPECT_EQ(w.focus->focusName(), "BottomLeft");

  // A control that stops taking taps leaves the order.
  w.screen->findChild("TopRight")->getComponent<rt::Button>()->setInteractable(false);
  EXPECT_EQ(w.tabs(3), (std::vector<std::string>{"BottomRight", "TopLeft", "Field"}));
}

TEST(KeyboardFocus, SpaceAndEnterActivateTheFocusedControlAsATapWould) {
  FocusWorld w;
  int tapsSeen = 0;
  auto tapped = w.runtime.input().onClick.add([&](rt::Component&) { ++tapsSeen; });
  w.tabs(2);  // TopRight
  w.key(Key::Space);
  w.key(Key::Enter);
  EXPECT_EQ(w.clicks["TopRight"], 2);
  EXPECT_EQ(tapsSeen, 2);  // what every tap raises (the haptic tick listens to it)
  // A button that takes no taps is not pressed by keys either.
  w.screen->findChild("TopRight")->getComponent<rt::Button>()->setInteractable(false);
  w.key(Key::Space);
  EXPECT_EQ(w.clicks["TopRight"], 2);
}

TEST(KeyboardFocus, OnlyTheTopLayerReactsAndTheFocusComesBackWhenItCloses) {
  FocusWorld w;
  w.tabs(4);  // BottomLeft
  w.window->setActive(true);
  w.frames(1);
  // The window takes the focus on its default button; Tab stays inside it.
  EXPECT_EQ(w.focus->focusName(), "WindowOK");
  EXPECT_EQ(w.tabs(3), (std::vector<std::string>{"WindowOther", "WindowOK", "WindowOther"}));
  w.key(Key::Enter);
  w.key(Key::Down);
  w.key(Key::Space);
  EXPECT_EQ(w.clicks["WindowOther"], 1);
  EXPECT_EQ(w.clicks["WindowOK"], 1);
  EXPECT_EQ(w.clicks["BottomLeft"], 0);

  // A layer that lets taps through (a toast) does not take the focus.
  auto& toast = w.layer("Toast");
  toast.getComponent<rt::AlphaGroup>()->setBlocksRaycasts(false);
  w.button(toast, "ToastButton", {540, 200});
  w.frames(1);
  EXPECT_EQ(w.focus->focusName(), "WindowOK");

  // Closed, the window hands the focus back to what had it beneath.
  w.window->setActive(false);
  w.frames(1);
  EXPECT_EQ(w.focus->focusName(), "BottomLeft");
  // Opened again, it starts from its default button, not where the focus was last time.
  w.key(Key::Tab);  // BottomRight
  w.window->setActive(true);
  w.frames(1);
  w.key(Key::Tab);
  w.window->setActive(false);
  w.frames(1);
  w.window->setActive(true);
  w.frames(1);
  EXPECT_EQ(w.focus->focusName(), "WindowOK");
}

TEST(KeyboardFocus, EnterPressesTheDefaultButtonFromAFieldOrFromNothing) {
  FocusWorld w;
  w.window->setActive(true);
  w.frames(1);
  w.key(Key::Enter);  // nothing focused yet: the default
  EXPECT_EQ(w.clicks["WindowOK"], 1);

  // On the screen, with no default button, Enter with nothing focused does nothing.
  w.window->setActive(false);
  w.frames(1);
  w.runtime.input().tapAt(5, 5);  // a press on nothing drops the focus
  w.frames(1);
  w.key(Key::Enter);
  EXPECT_EQ(w.clicks.size(), 1u);

  // A focused field edits: the text typed goes in, and Enter ends the edit and goes on to the
  // layer's default button.
  w.screen->findChild("BottomRight")->addComponent<DefaultButton>();
  w.tabs(3);
  EXPECT_EQ(w.focus->focusName(), "Field");
  EXPECT_TRUE(w.field->focused());
  w.runtime.input().textEntered("Anna");
  w.key(Key::Enter);
  EXPECT_EQ(w.field->text(), "Anna");
  EXPECT_FALSE(w.field->focused());
  EXPECT_EQ(w.clicks["BottomRight"], 1);
  // A field tapped (not reached by keys) does the same: Enter submits.
  const rt::Vec2 fieldAt = w.field->rect().screenCenter();
  w.runtime.input().tapAt(fieldAt.x, fieldAt.y);
  w.frames(1);
  ASSERT_TRUE(w.field->focused());
  w.key(Key::Enter);
  EXPECT_EQ(w.clicks["BottomRight"], 2);
  // Moving on from the field ends its edit too.
  EXPECT_EQ(w.tabs(3).back(), "Field");
  EXPECT_TRUE(w.field->focused());
  w.key(Key::Down);
  EXPECT_FALSE(w.field->focused());
}

TEST(KeyboardFocus, TheRingSurroundsTheFocusIsRedrawnWhenItMovesAndGoesOnAPointerPress) {
  FocusWorld w;
  rt::DrawList list;
  auto present = [&] {
    rt::buildDrawList(w.runtime, list);
    const bool changed = w.runtime.frames().changed(list);
    if (changed) w.runtime.frames().presented(list);
    return changed;
  };
  present();
  w.frames(1);
  EXPECT_FALSE(present());

  w.key(Key::Tab);
  EXPECT_TRUE(present());
  ASSERT_TRUE(w.ring().shown());
  const ScreenBox control = boundsOf(w.screen->findChild("TopLeft")->rect().screenCorners());
  const ScreenBox r = w.ring().outerBox();
  EXPECT_LT(r.x0, control.x0);
  EXPECT_LT(r.y0, control.y0);
  EXPECT_GT(r.x1, control.x1);
  EXPECT_GT(r.y1, control.y1);
  // It lies around the control, not far off.
  EXPECT_LT(control.x0 - r.x0, 20);
  EXPECT_LT(r.y1 - control.y1, 20);
  w.frames(1);
  EXPECT_FALSE(present());  // a focus that stays still costs no frames
  w.key(Key::Tab);
  EXPECT_TRUE(present());
  EXPECT_GT(w.ring().outerBox().x0, r.x0);  // on TopRight now

  // The two bands: one of them stands out by 3:1 against any colour.
  for (float grey = 0; grey <= 1.0f; grey += 0.02f) {
    const rt::Color bg{grey, grey, grey, 1};
    EXPECT_GE(std::max(contrastRatio(w.ring().dark(), bg), contrastRatio(w.ring().light(), bg)), 3.0f) << grey;
  }

  // The ring's bars take no taps.
  const rt::Vec2 onRing{w.ring().outerBox().x0 + 1, (w.ring().outerBox().y0 + w.ring().outerBox().y1) / 2};
  const rt::SceneObject* hit = rt::hitTest(w.runtime, onRing).object;
  EXPECT_TRUE(hit == nullptr || !hit->isDescendantOf(w.focus->sceneObject())) << hit->name();
  w.runtime.input().tapAt(onRing.x, onRing.y);
  w.frames(1);
  EXPECT_EQ(w.focus->focusName(), "");  // a pointer press drops the focus
  EXPECT_FALSE(w.ring().shown());
  EXPECT_TRUE(present());
  // The next key starts over from the first control.
  w.key(Key::Tab);
  EXPECT_EQ(w.focus->focusName(), "TopLeft");
}

TEST(KeyboardFocus, AControlScrolledOutOfSightIsReachedAndScrolledBackIn) {
  FocusWorld w;
  w.window->setActive(true);
  auto& strip = w.node(*w.window, "Strip", {540, 1500}, {440, 140});
  strip.addComponent<rt::Image>();
  auto& scroll = strip.addComponent<rt::ScrollView>();
  scroll.setHorizontal(true);
  scroll.setVertical(false);
  auto& content = w.node(strip, "Content", {0, 0}, {880, 140});
  content.rect().setPivot({0, 0});
  scroll.setContent(&content.rect());
  for (int i = 0; i < 4; ++i) w.button(content, "Entry" + std::to_string(i), {110.0f + 220 * i, 70});
  w.frames(1);
  auto inView = [&](const std::string& name) {
    const ScreenBox b = boundsOf(content.findChild(name)->rect().screenCorners());
    const ScreenBox v = boundsOf(strip.rect().screenCorners());
    return b.x0 >= v.x0 - 0.5f && b.x1 <= v.x1 + 0.5f;
  };
  ASSERT_FALSE(inView("Entry3"));
  // The strip lies at the top: its entries come first, those out of sight included.
  EXPECT_EQ(w.tabs(3), (std::vector<std::string>{"Entry0", "Entry1", "Entry2"}));
  w.key(Key::Tab);
  EXPECT_EQ(w.focus->focusName(), "Entry3");
  EXPECT_TRUE(inView("Entry3"));
  EXPECT_FALSE(inView("Entry0"));
  // The ring is where the entry is drawn now.
  const ScreenBox entry = boundsOf(content.findChild("Entry3")->rect().screenCorners());
  EXPECT_LT(w.ring().outerBox().x0, entry.x0);
  EXPECT_GT(w.ring().outerBox().x0, entry.x0 - 10);
  w.key(Key::Space);
  EXPECT_EQ(w.clicks["Entry3"], 1);
}

TEST(KeyboardFocus, ArrowsMoveInTheBoardsGridAndStopAtItsEdges) {
  // Cells run column by column from the bottom-left: on 5 x 4, cell 3 is the top-left.
  struct Case {
    int cell;
    Key key;
    int expected;
  };
  const Case cases[] = {
      {3, Key::Up, 3},      {3, Key::Left, 3},     {3, Key::Down, 2},   {3, Key::Right, 7},
      {0, Key::Down, 0},    {0, Key::Left, 0},     {19, Key::Right, 19}, {19, Key::Up, 19},
      {16, Key::Down, 16},  {16, Key::Up, 17},     {10, Key::Left, 6},  {10, Key::Tab, 10},
      {-1, Key::Up, -1},    {20, Key::Up, 20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyboardFocus::moveInGrid(c.cell, 5, 4, c.key), c.expected) << c.cell << " " << static_cast<int>(c.key);
}

}  // namespace
