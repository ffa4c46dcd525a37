// Screens and windows on the headless runtime: overlapping fades, forced and instant closes,
// dropped requests, the Game::tweeningUI copy, lookups and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/AlphaGroup.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "tests/ui/UiWorld.h"
#include "ui/UIController.h"

namespace {

using uitest::UiWorld;

// Checks the order and timing of panel fades by recording callbacks and sampling state at chosen
// moments. PanelWorld makes two screens and two windows, hands them to a controller that counts
// back-key calls, and runs one frame to start it. The tests then call the controller or a panel
// directly, move time on and compare alpha, activity, tweening flags and the list of recorded
// calls. A fade lasts about a quarter of a second, so 0.3 seconds is used to let one finish.
// Game::tweeningUI is shared static state that the fades write to.
class CountingController : public UIController {
 public:
  int backs = 0;
  void HandleBack() override { ++backs; }
};

// A controller over two screens and two windows, started (so InitApp has hidden them all).
struct PanelWorld : UiWorld {
  CountingController* controller = nullptr;
  UIScreen* splash = nullptr;
  UIScreen* gamePlay = nullptr;
  UIWindow* pause = nullptr;
  UIWindow* rateUs = nullptr;
  // Callbacks append here as they fire, so comparing the whole vector checks their order and also
  // that nothing else fired.
  std::vector<std::string> calls;

  PanelWorld() {
    splash = &screen(UIScreens::SplashScreen);
    gamePlay = &screen(UIScreens::GamePlayScreen);
    pause = &window(UIWindows::PauseWindow);
    rateUs = &window(UIWindows::RateUsWindow);
    auto& object = canvas->createChild("Controller");
    // Kept inactive until the panel lists are filled, because the hiding at start-up works from
    // those lists.
    object.setActive(false);
    controller = &object.addComponent<CountingController>();
    controller->screens = {splash, gamePlay};
    controller->windows = {pause, rateUs};
    object.setActive(true);
    frames(1);
  }
  // Passing false for withAlpha leaves out the AlphaGroup, the component a fade works on.
  UIScreen& screen(UIScreens name, bool withAlpha = true) {
    auto& o = canvas->createChild(toString(name));
    if (withAlpha) o.addComponent<rt::AlphaGroup>();
    return o.addComponent<UIScreen>(name);
  }
  UIWindow& window(UIWindows type, bool withAlpha = true) {
    auto& o = canvas->createChild(toString(type));
    if (withAlpha) o.addComponent<rt::AlphaGroup>();
    return o.addComponent<UIWindow>(type);
  }
  UIController::WindowTweenCallback recordWindow(const std::string& tag) {
    // The tag is captured by copy but the world by pointer, so the world must outlive the
    // callback. An entry reads like begin:RateUsWindow, its second half coming from the window
    // passed in.
    return [this, tag](UIWindow& w) { calls.push_back(tag + ":" + toString(w.type())); };
  }
  UIController::ScreenTweenCallback record(const std::string& tag) {
    return [this, tag] { calls.push_back(tag); };
  }
  // Only for panels that have an AlphaGroup, as the component is dereferenced directly.
  static float alpha(const rt::Component& c) { return c.sceneObject().getComponent<rt::AlphaGroup>()->alpha(); }
};

TEST(UIController, InitAppHidesEveryPanelAtOnce) {
  PanelWorld w;
  // Screens and windows are put in one list through their common Component base.
  for (rt::Component* c : std::vector<rt::Component*>{w.splash, w.gamePlay, w.pause, w.rateUs})
    EXPECT_FALSE(c->sceneObject().activeSelf()) << c->sceneObject().name();
  EXPECT_FALSE(Game::tweeningUI);
}

TEST(UIController, WindowReplacingAnotherFadesBothTogetherAndLeavesOnlyTheNewOne) {
  PanelWorld w;
  w.controller->ShowWindow(UIWindows::PauseWindow);
  w.seconds(0.3);
  ASSERT_TRUE(w.pause->IsActive());
  ASSERT_FLOAT_EQ(PanelWorld::alpha(*w.pause), 1.0f);

  w.controller->ShowWindow(UIWindows::RateUsWindow, w.recordWindow("begin"), w.recordWindow("end"));
  w.frames(1);
  EXPECT_TRUE(w.pause->tweening());
  EXPECT_TRUE(w.rateUs->tweening());
  EXPECT_TRUE(w.rateUs->IsActive());
  // The callbacks belong to the incoming window alone: the outgoing one adds no entry, and the end
  // callback waits for the fade-in to finish.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"begin:RateUsWindow"}));
  w.seconds(0.125);  // half way: one fading out, the other in
  // Alpha should be near 0.5 for both panels; the wide 0.3 to 0.7 band leaves room for frame
  // rounding and easing.
  EXPECT_GT(PanelWorld::alpha(*w.pause), 0.3f);
  EXPECT_LT(PanelWorld::alpha(*w.pause), 0.7f);
  EXPECT_GT(PanelWorld::alpha(*w.rateUs), 0.3f);
  EXPECT_LT(PanelWorld::alpha(*w.rateUs), 0.7f);
  w.seconds(0.15);
  EXPECT_FALSE(w.pause->IsActive());
  EXPECT_TRUE(w.rateUs->IsActive());
  EXPECT_FLOAT_EQ(PanelWorld::alpha(*w.rateUs), 1.0f);
  EXPECT_FLOAT_EQ(PanelWorld::alpha(*w.pause), 0.0f);  // reset when it was disabled
  EXPECT_FALSE(w.controller->GetWindow(UIWindows::PauseWindow)->tweening());
  EXPECT_EQ(w.calls, (std::vector<std::string>{"begin:RateUsWindow", "end:RateUsWindow"}));
}

TEST(UIController, ForcedShowClosesTheOpenWindowAtOnceAndStillFadesTheNewOneIn) {
  PanelWorld w;
  w.controller->ShowWindow(UIWindows::PauseWindow);
  w.seconds(0.3);
  // The fourth argument forces the open window shut inside the call; it does not skip the new
  // window's own fade.
  w.controller->ShowWindow(UIWindows::RateUsWindow, {}, {}, true);
  EXPECT_FALSE(w.pause->IsActive());  // before any frame
  w.frames(1);
  EXPECT_TRUE(w.rateUs->IsActive());
  // One frame into the fade-in the alpha is still low, which shows that the window did not appear
  // at full strength.
  EXPECT_LT(PanelWorld::alpha(*w.rateUs), 0.2f);
  w.seconds(0.25);
  EXPECT_FLOAT_EQ(PanelWorld::alpha(*w.rateUs), 1.0f);
}

TEST(UIController, ClosingAHiddenPanelCompletesBeforeReturning) {
  PanelWorld w;
  w.controller->HideWindow(UIWindows::PauseWindow, w.recordWindow("closed"));
  w.controller->HideScreen(UIScreens::GamePlayScreen, w.record("screen closed"));
  // No frame has run since the two calls, so both callbacks came from inside them. A caller may
  // therefore be called back before the hide returns.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"closed:PauseWindow", "screen closed"}));
  EXPECT_FALSE(w.pause->IsActive());
  EXPECT_FALSE(w.gamePlay->IsActive());
}

TEST(UIController, RequestsDuringAFadeAreDroppedWithoutTheirCallbacks) {
  PanelWorld w;
  w.controller->ShowScreen(UIScreens::GamePlayScreen, w.record("show begin"), w.record("show end"));
  w.frames(1);
  // The screen is still fading in, so this show and the hide after it are ignored, not queued:
  // their callbacks never run, and the screen ends up open. Callers cannot count on a callback for
  // a request made during a fade.
  w.controller->ShowScreen(UIScreens::GamePlayScreen, w.record("dropped begin"), w.record("dropped end"));
  w.controller->HideScreen(UIScreens::GamePlayScreen, w.record("dropped close"));
  w.seconds(0.3);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"show begin", "show end"}));
  ASSERT_TRUE(w.gamePlay->IsActive());

  w.calls.clear();
  w.controller->HideScreen(UIScreens::GamePlayScreen, w.record("first close"));
  w.frames(1);
  // The same rule on the way out: the second close gets no callback, even though the screen does
  // end up closed.
  w.controller->HideScreen(UIScreens::GamePlayScreen, w.record("second close"));
  w.seconds(0.3);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"first close"}));
  EXPECT_FALSE(w.gamePlay->IsActive());
}

TEST(UIController, TweeningUIIsTheLastWriteNotACount) {
  PanelWorld w;
  w.controller->ShowWindow(UIWindows::PauseWindow);
  w.frames(1);
  EXPECT_TRUE(Game::tweeningUI);
  w.seconds(0.1);
  // Starts about 0.1 seconds after the window's fade, so the two overlap and end at different
  // times.
  w.controller->ShowScreen(UIScreens::SplashScreen);
  w.frames(1);
  ASSERT_TRUE(w.pause->tweening());
  ASSERT_TRUE(w.splash->tweening());
  // The window is now about 0.3 seconds into its fade and done, while the screen is under 0.2
  // seconds in. The window's end wrote false to the shared flag, so it reads false with a fade
  // still running; a panel's own tweening() is the exact answer.
  w.seconds(0.17);  // the window's fade has ended, the screen's has not
  EXPECT_FALSE(w.pause->tweening());
  EXPECT_TRUE(w.splash->tweening());
  EXPECT_FALSE(Game::tweeningUI);
  w.seconds(0.1);
  EXPECT_FALSE(w.splash->tweening());
  EXPECT_FALSE(Game::tweeningUI);
}

TEST(UIScreen, WithoutAnimationsShowAndCloseCompleteBeforeReturning) {
  PanelWorld w;
  w.splash->setHasEntryAnimation(false);
  w.splash->setHasExitAnimation(false);
  // Moved off its place on purpose, to show that the immediate path also brings the screen back to
  // the origin.
  w.splash->rect().setAnchoredPosition({300, 40});
  w.splash->ShowScreen(w.record("begin"), w.record("end"));
  // Both callbacks have run, in order, without a frame being stepped.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_TRUE(w.splash->IsActive());
  EXPECT_FLOAT_EQ(PanelWorld::alpha(*w.splash), 1.0f);
  EXPECT_EQ(w.splash->rect().anchoredPosition(), (rt::Vec2{0, 0}));
  EXPECT_FALSE(Game::tweeningUI);

  w.splash->CloseScreen(false, w.record("closed"));
  EXPECT_EQ(w.calls.back(), "closed");
  EXPECT_FALSE(w.splash->IsActive());
  EXPECT_FLOAT_EQ(PanelWorld::alpha(*w.splash), 0.0f);
}

TEST(UIScreen, AnimatedShowPinsTheScreenHomeAndActivatesOnTheFirstStep) {
  PanelWorld w;
  w.gamePlay->rect().setAnchoredPosition({-500, 0});
  w.controller->ShowScreen(UIScreens::GamePlayScreen);
  // The position is corrected inside the call, but activation waits for the first step of the
  // fade, so the screen is already in place when it becomes active.
  EXPECT_EQ(w.gamePlay->rect().anchoredPosition(), (rt::Vec2{0, 0}));
  EXPECT_FALSE(w.gamePlay->IsActive());  // nothing runs inside the call
  w.frames(1);
  EXPECT_TRUE(w.gamePlay->IsActive());
}

TEST(UIController, ShowingAMissingPanelLogsAndStillClosesTheOpenOne) {
  PanelWorld w;
  // Created before the first request, since the messages of the early calls are checked too.
  rt::LogCapture log;
  w.controller->ShowScreen(UIScreens::SplashScreen);
  w.controller->ShowWindow(UIWindows::PauseWindow);
  w.seconds(0.3);
  // Neither MainMenu nor ChatWindow was given to the controller, so both lookups fail. The failure
  // is logged, and the panels already open are closed all the same.
  w.controller->ShowScreen(UIScreens::MainMenu);
  w.controller->ShowWindow(UIWindows::ChatWindow);
  w.seconds(0.3);
  EXPECT_TRUE(log.has("Error: Did not find the screen MainMenu"));
  EXPECT_TRUE(log.has("Error: Did not find the window ChatWindow"));
  EXPECT_TRUE(log.has("ShowWindow PauseWindow time scale 1"));
  // The two spaces matter: the name in this message is empty.
  EXPECT_TRUE(log.has("ShowWindow  time scale 1"));
  EXPECT_TRUE(log.has("CloseWindow PauseWindow"));
  EXPECT_FALSE(w.splash->IsActive());
  EXPECT_FALSE(w.controller->IsAnyWindowOpen());
}

TEST(UIController, APanelWithoutAnAlphaGroupCannotFade) {
  PanelWorld w;
  UIWindow& bare = w.window(UIWindows::TutorialWindow, false);
  // This window was added after start-up and is not in the controller's list, so the test hides it
  // itself and calls it directly.
  bare.sceneObject().setActive(false);
  bare.ShowWindow(w.recordWindow("begin"), w.recordWindow("end"));
  w.seconds(0.3);
  EXPECT_FALSE(bare.IsActive());
  // With nothing to fade, the window is not activated and neither callback runs.
  EXPECT_TRUE(w.calls.empty());
}

TEST(UIController, BackKeyReleaseCallsHandleBackInThatFrameOnly) {
  PanelWorld w;
  w.runtime.input().releaseBackKey();
  w.frames(1);
  EXPECT_EQ(w.controller->backs, 1);
  // Further frames without a new release must leave the count at one.
  w.frames(3);
  EXPECT_EQ(w.controller->backs, 1);
}

}  // namespace
