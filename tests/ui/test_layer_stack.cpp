// The layer stack: panels, the dialog's layers and a full-screen ad come and go on it with the
// timings the board's cover and the back key rely on, in the order they came up.
#include <gtest/gtest.h>

#include "runtime/AlphaGroup.h"
#include "tests/ui/UiWorld.h"
#include "ui/BoardCover.h"
#include "ui/DialogBox.h"
#include "ui/UILayerStack.h"
#include "ui/UIScreen.h"
#include "ui/UIWindow.h"
#include "ui/panels/DialogTemplate.h"

namespace {

using Kind = UILayerStack::Kind;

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
    rt::SceneObject& o = canvas->createChild(toString(id));
    o.addComponent<rt::AlphaGroup>();
    auto& p = o.addComponent<Panel>(id);
    o.setActive(false);
    return p;
  }
};

}  // namespace

TEST(UILayerStack, APanelIsALayerFromItsFirstFadeStepToTheEndOfItsFadeOut) {
  StackWorld w;
  auto& game = w.panel<UIScreen>(UIScreens::GamePlayScreen);
  auto& pause = w.panel<UIWindow>(UIWindows::PauseWindow);
  EXPECT_TRUE(w.stack->layers().empty()) << "hidden panels are not on it";

  game.ShowScreen();
  pause.ShowWindow();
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
  w.seconds(0.1);
  EXPECT_FALSE(w.stack->has(Kind::Window));
  EXPECT_FALSE(w.stack->coversBoard()) << "a screen does not cover the board";
  w.frames(1);
  EXPECT_FALSE(w.cover->covered());

  pause.ShowWindow();
  w.frames(1);
  pause.sceneObject().destroy();
  EXPECT_FALSE(w.stack->has(Kind::Window)) << "a destroyed panel is gone at once";
}

TEST(UILayerStack, TheDialogsLayersCountFromTheRequestUntilHidden) {
  StackWorld w;
  auto& o = w.canvas->createChild("DialogBox");
  auto& box = o.addComponent<DialogBox>(makeDialogTemplate());
  box.setLayers(w.stack);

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
  w.stack->push(Kind::Window, &a);
  ASSERT_EQ(w.stack->layers().size(), 3u);
  EXPECT_EQ(w.stack->layers()[1].object.get(), &b);
  EXPECT_EQ(w.stack->top()->object.get(), &a);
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
  pause.CloseWindow(false);
  w.seconds(0.25);
  EXPECT_TRUE(w.runtime.pauseState().pausedByPlayer()) << "until the end of its fade-out";
  w.frames(1);
  EXPECT_FALSE(w.runtime.pauseState().pausedByPlayer());
}
