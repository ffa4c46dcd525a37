// The layer stack: panels, the dialog's layers and a full-screen ad come and go on it with the
// timings the board's cover and the back key rely on, in the order they came up; the keyboard
// focus takes its top layer from it.
#include <gtest/gtest.h>

#include <string>

#include "runtime/AlphaGroup.h"
#include "runtime/Button.h"
#include "runtime/Image.h"
#include "runtime/Input.h"
#include "tests/ui/UiWorld.h"
#include "ui/BoardCover.h"
#include "ui/Dialog.h"
#include "ui/DialogBox.h"
#include "ui/KeyboardFocus.h"
#include "ui/UILayerStack.h"
#include "ui/UIScreen.h"
#include "ui/UIWindow.h"
#include "ui/panels/DialogTemplate.h"

namespace {

using Kind = UILayerStack::Kind;

// The cover gets its stack by assignment, while the panels are handed none, so the tests with
// panels also check that these reach the stack on the canvas by themselves.
struct StackWorld : uitest::UiWorld {
  UILayerStack* stack = nullptr;
  BoardCover* cover = nullptr;
  StackWorld() {
    stack = &canvas->addComponent<UILayerStack>();
    cover = &canvas->createChild("Board").addComponent<BoardCover>();
    cover->layers = stack;
  }
  template <class Panel, class Id>
  Panel& panel(Id id) {
    // The panel starts inactive and with nothing pushed, so a test has to call ShowScreen or
    // ShowWindow and then run frames before it expects a layer.
    rt::SceneObject& o = canvas->createChild(toString(id));
    o.addComponent<rt::AlphaGroup>();
    auto& p = o.addComponent<Panel>(id);
    o.setActive(false);
    return p;
  }
  // A full-screen layer holding one button, as the focus sees it.
  rt::SceneObject& layer(const std::string& name) {
    auto& o = canvas->createChild(name);
    // The full stretch matters: the focus passes over a layer that does not cover the screen,
    // which a test below uses by shrinking one.
    o.rect().stretchToParent();
    o.addComponent<rt::AlphaGroup>();
    auto& b = o.createChild(name + "Button");
    b.rect().setSizeDelta({200, 120});
    b.addComponent<rt::Image>();
    b.addComponent<rt::Button>();
    return o;
  }
  // Pointing `layers` at the stack makes the focus choose among pushed layers. No ring is set, so
  // these tests look only at reachable() and focusName().
  KeyboardFocus& focus() {
    auto& o = runtime.scenes().keptScene().createObject("KeyboardFocus");
    o.addComponent<rt::UIScaler>(rt::Vec2{1080, 1920}, 0.5f).setSortOrder(2000);
    auto& f = o.addComponent<KeyboardFocus>();
    f.layers = stack;
    return f;
  }
  // A missing layer reads as "none", so a failed comparison prints a name instead of dereferencing
  // null.
  static std::string nameOf(const rt::SceneObject* o) { return o ? o->name() : "none"; }
};

}  // namespace

TEST(UILayerStack, APanelIsALayerFromItsFirstFadeStepToTheEndOfItsFadeOut) {
  StackWorld w;
  auto& game = w.panel<UIScreen>(UIScreens::GamePlayScreen);
  auto& pause = w.panel<UIWindow>(UIWindows::PauseWindow);
  EXPECT_TRUE(w.stack->layers().empty()) << "hidden panels are not on it";

  game.ShowScreen();
  pause.ShowWindow();
  // No frame has run since ShowWindow, and it is the first fade step, not the call, that pushes
  // the layer.
  EXPECT_FALSE(w.stack->has(Kind::Window)) << "a requested fade has not begun";
  w.frames(1);
  ASSERT_EQ(w.stack->layers().size(), 2u);
  EXPECT_EQ(w.stack->top()->object.get(), &pause.sceneObject());
  EXPECT_TRUE(w.stack->coversBoard());
  w.seconds(0.3);
  EXPECT_TRUE(w.cover->covered());

  pause.CloseWindow(false);
  w.seconds(0.2);
  EXPECT_TRUE(w.stack->has(Kind::Window, pause.sceneObject())) << "still fading out";
  // Together with the 0.2 s above this makes 0.3 s since the close, so the fade-out must end
  // somewhere between the two checks.
  w.seconds(0.1);
  EXPECT_FALSE(w.stack->has(Kind::Window));
  EXPECT_FALSE(w.stack->coversBoard()) << "a screen does not cover the board";
  // The stack is already clear here; the cover follows it in its own update, so it gets one more
  // frame.
  w.frames(1);
  EXPECT_FALSE(w.cover->covered());

  pause.ShowWindow();
  w.frames(1);
  pause.sceneObject().destroy();
  // Checked without a frame in between, so has() must not wait for an update to notice the lost
  // object.
  EXPECT_FALSE(w.stack->has(Kind::Window)) << "a destroyed panel is gone at once";
}

TEST(UILayerStack, TheDialogsLayersCountFromTheRequestUntilHidden) {
  StackWorld w;
  auto& o = w.canvas->createChild("DialogBox");
  auto& box = o.addComponent<DialogBox>(makeDialogTemplate());
  box.setLayers(w.stack);

  // No frame runs from here until the 1.6 s wait, so the checks up to there see what the requests
  // do by themselves.
  DialogBox::ShowToastMessage("Hello", 1.0f);
  EXPECT_TRUE(w.stack->has(Kind::Toast));
  EXPECT_FALSE(w.stack->coversBoard()) << "a toast does not cover the board";

  DialogBox::Show("Title", "Body", "OK", {});
  EXPECT_TRUE(w.stack->has(Kind::Dialog)) << "at the request, before its fade";
  EXPECT_TRUE(w.stack->coversBoard());
  EXPECT_EQ(w.stack->top()->kind, Kind::Dialog);
  DialogBox::ShowLoadingScreen("Wait");
  EXPECT_FALSE(w.stack->has(Kind::Dialog)) << "the overlay replaces the dialog";
  EXPECT_TRUE(w.stack->has(Kind::Loading));
  DialogBox::HideLoadingScreen();
  EXPECT_FALSE(w.stack->coversBoard());
  // 1.6 s is the toast's own 1.0 s plus 0.6 s for its fading.
  w.seconds(1.6);
  EXPECT_TRUE(w.stack->layers().empty()) << "the toast went after its time and its fade";
}

TEST(UILayerStack, ALayerPushedAgainGoesOnTopAndOneWithoutAnObjectIsKnownByItsKind) {
  StackWorld w;
  auto& a = w.canvas->createChild("A");
  auto& b = w.canvas->createChild("B");
  w.stack->push(Kind::Window, &a);
  w.stack->push(Kind::FullScreenAd);
  w.stack->push(Kind::Window, &b);
  // Pushing A a second time moves its entry instead of adding one: A, ad, B becomes ad, B, A, so
  // the size is 3 and B is at index 1.
  w.stack->push(Kind::Window, &a);
  ASSERT_EQ(w.stack->layers().size(), 3u);
  EXPECT_EQ(w.stack->layers()[1].object.get(), &b);
  EXPECT_EQ(w.stack->top()->object.get(), &a);
  // A pop without an object matches only an entry pushed without one, so A and B both stay, though
  // they are windows.
  w.stack->pop(Kind::Window);  // no window without an object is on it
  EXPECT_EQ(w.stack->layers().size(), 3u);
  w.stack->pop(Kind::FullScreenAd);
  EXPECT_FALSE(w.stack->has(Kind::FullScreenAd));
  EXPECT_TRUE(w.stack->has(Kind::Window, b));
}

TEST(UILayerStack, ThePlayersPauseEndsOnceNoWindowIsUp) {
  StackWorld w;
  auto& pause = w.panel<UIWindow>(UIWindows::PauseWindow);
  auto& game = w.panel<UIScreen>(UIScreens::GamePlayScreen);
  game.ShowScreen();
  pause.ShowWindow();
  w.seconds(0.3);
  w.runtime.pauseState().setPaused(true);
  w.seconds(1.0);
  EXPECT_TRUE(w.runtime.pauseState().pausedByPlayer()) << "the window is up";
  // Nothing here calls setPaused(false): the pause must end through the window's leaving. The
  // fade-out therefore has to run while the game is paused, and the game screen still on the stack
  // must not hold the pause.
  pause.CloseWindow(false);
  w.seconds(0.25);
  EXPECT_TRUE(w.runtime.pauseState().pausedByPlayer()) << "until the end of its fade-out";
  w.frames(1);
  EXPECT_FALSE(w.runtime.pauseState().pausedByPlayer());
}

TEST(UILayerStack, TheKeyboardFocusTakesTheLastDrawnLayerOnTheStackThatShowsAndCoversTheScreen) {
  StackWorld w;
  w.runtime.setScreenSize(540, 960);
  auto& lower = w.layer("Lower");
  auto& upper = w.layer("Upper");
  w.layer("Stray");  // drawn over both, never pushed
  auto& toast = w.layer("Toast");
  toast.getComponent<rt::AlphaGroup>()->setBlocksRaycasts(false);
  auto& strip = w.layer("Strip");
  // Only the bottom fifth of the height is left, so this layer is pushed last and drawn last yet
  // cannot be the focus's top layer.
  strip.rect().setAnchors({0, 0}, {1, 0.2f});
  KeyboardFocus& focus = w.focus();
  // Came up out of draw order: the one drawn last is on top all the same.
  w.stack->push(Kind::Window, &upper);
  w.stack->push(Kind::Screen, &lower);
  w.stack->push(Kind::Toast, &toast);
  w.stack->push(Kind::Window, &strip);
  w.frames(1);
  // top() goes by the order of pushing, so it gives the strip, while reachable() below goes by
  // draw order and skips layers that do not qualify.
  EXPECT_EQ(w.stack->top()->object.get(), &strip);

  KeyboardFocus::Reach reach = focus.reachable();
  EXPECT_EQ(StackWorld::nameOf(reach.layer), "Upper") << "a toast, a strip and what is not on the stack are not";
  ASSERT_EQ(reach.controls.size(), 1u);
  EXPECT_EQ(reach.controls[0].first->name(), "UpperButton");
  w.runtime.input().keyDown(rt::Key::Tab, false);
  w.frames(1);
  EXPECT_EQ(focus.focusName(), "UpperButton");

  // Faded out, or off the stack, it gives way to the one beneath.
  upper.getComponent<rt::AlphaGroup>()->setAlpha(0);
  // No frame has run since the alpha changed: reachable() works out its answer at the call.
  EXPECT_EQ(StackWorld::nameOf(focus.reachable().layer), "Lower");
  // Visible again, so that the next check depends on the pop alone.
  upper.getComponent<rt::AlphaGroup>()->setAlpha(1);
  w.stack->pop(Kind::Window, &upper);
  EXPECT_EQ(StackWorld::nameOf(focus.reachable().layer), "Lower");
  // Unlike reachable(), the focused name changes only with a frame; until then it would still be
  // the button on Upper.
  w.frames(1);
  EXPECT_EQ(focus.focusName(), "") << "Lower has no default button";
  w.stack->pop(Kind::Screen, &lower);
  // The toast and the strip are still on the stack, but neither qualifies, so the result is null
  // and not the nearest match.
  EXPECT_EQ(focus.reachable().layer, nullptr);
}

TEST(UILayerStack, TheLoadingOverlayStaysTheFocussTopLayerWhileItFadesOut) {
  StackWorld w;
  w.runtime.setScreenSize(540, 960);
  auto& screen = w.layer("Screen");
  w.stack->push(Kind::Screen, &screen);
  auto& o = w.canvas->createChild("DialogBox");
  // The dialog's layers lie inside this object, so it must fill the screen for the focus to accept
  // them.
  o.rect().stretchToParent();
  auto& box = o.addComponent<DialogBox>(makeDialogTemplate());
  box.setLayers(w.stack);
  KeyboardFocus& focus = w.focus();

  DialogBox::ShowLoadingScreen("Wait");
  w.seconds(0.7);
  ASSERT_TRUE(DialogBox::existingView());
  const rt::SceneObject* overlay = DialogBox::existingView()->layout().loadingScreen.get();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(StackWorld::nameOf(focus.reachable().layer), "LoadingScreen");
  DialogBox::HideLoadingScreen();
  // Two frames start the fade-out but are far from finishing it, so the overlay is still visible
  // in the checks that follow.
  w.frames(2);
  EXPECT_FALSE(w.stack->has(Kind::Loading)) << "hidden at the request";
  EXPECT_FALSE(w.stack->coversBoard());
  EXPECT_EQ(w.stack->top()->object.get(), &screen);
  EXPECT_EQ(StackWorld::nameOf(focus.reachable().layer), "LoadingScreen") << "still drawn over the screen";
  w.seconds(0.7);
  EXPECT_EQ(StackWorld::nameOf(focus.reachable().layer), "Screen");
  // holds() differs from has(): a layer that is fading out no longer counts for has(),
  // coversBoard() or top(), but its entry stays for the focus until the fade ends.
  EXPECT_FALSE(w.stack->holds(*overlay)) << "off the stack once faded out";

  DialogBox::Show("Title", "Body", "OK", {});
  w.seconds(0.7);
  EXPECT_EQ(StackWorld::nameOf(focus.reachable().layer), "DialogPanel");
}
