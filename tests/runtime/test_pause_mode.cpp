/*
 * Checks what stands still and what runs on when the game pauses. An object's mode, resolved
 * through its parents, says whether it can be stopped; the runtime's pause state says whether it
 * is stopped now. Delayed calls, repeating tasks and tweens follow their owner's mode unless given
 * one of their own. Each test moves the fixed-step clock by hand, so the expected values follow
 * from adding up the unpaused time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/Tweener.h"

using namespace rt;

namespace {

// An empty component, needed only as an owner for calls, tasks and tweens.
struct Host : Component {};

// A scene with a Pausable "Game" object (a child "Card" inheriting, a grandchild "Hud" marked
// Always) and a root "Ui" object that keeps the default mode.
struct PauseModeTest : ::testing::Test {
  Runtime rt;
  // Set by the scene's build callback, so they are valid only once SetUp has loaded the scene.
  Host *game = nullptr, *card = nullptr, *hud = nullptr, *ui = nullptr;
  void SetUp() override {
    rt.scenes().registerScene(0, "S", [this](Scene& s) {
      auto& g = s.createObject("Game");
      g.setPauseMode(PauseMode::Pausable);
      game = &g.addComponent<Host>();
      auto& c = g.createChild("Card");
      card = &c.addComponent<Host>();
      auto& h = c.createChild("Hud");
      h.setPauseMode(PauseMode::Always);
      hud = &h.addComponent<Host>();
      ui = &s.createObject("Ui").addComponent<Host>();
    });
    rt.scenes().loadScene(0);
  }
};

}  // namespace

TEST_F(PauseModeTest, ModesResolveThroughTheParents) {
  EXPECT_TRUE(game->sceneObject().pausable());
  EXPECT_TRUE(card->sceneObject().pausable()) << "inherits from its parent";
  EXPECT_FALSE(hud->sceneObject().pausable()) << "Always under a Pausable parent runs on";
  EXPECT_FALSE(ui->sceneObject().pausable()) << "Inherit at the root runs on";
  EXPECT_FALSE(rt.pauseState().stops(card->sceneObject())) << "nothing stops until the game pauses";
  rt.pauseState().setPaused(true);
  EXPECT_TRUE(rt.pauseState().stops(card->sceneObject()));
  EXPECT_FALSE(rt.pauseState().stops(ui->sceneObject()));
}

// The game's calls get 0.2 s before the pause and 0.25 s after it, 0.45 s in all, so they are
// still waiting. The last 0.1 s takes them to 0.55 s, past their 0.5 s delay. The 1.0 s spent
// paused counts only for the others.
TEST_F(PauseModeTest, PausedCallsWaitAndCountOnlyUnpausedTime) {
  std::vector<std::string> ran;
  auto record = [&ran](const char* what) { return [&ran, what] { ran.push_back(what); }; };
  game->invoke("game", 0.5f, record("game"));
  card->invoke("card", 0.5f, record("card"));
  hud->invoke("hud", 0.5f, record("hud"));
  ui->invoke("ui", 0.5f, record("ui"));
  // A mode given with the call wins over the owner's: "game" has the same owner and waits, this
  // one runs on.
  game->invoke("flow", 0.5f, record("flow"), PauseMode::Always);
  rt.advance(0.2);
  rt.pauseState().setPaused(true);
  rt.advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"hud", "ui", "flow"})) << "the game's calls stand still";
  EXPECT_TRUE(game->isInvoking("game")) << "paused, not dropped";
  rt.pauseState().setPaused(false);
  rt.advance(0.25);
  EXPECT_EQ(ran.size(), 3u) << "0.45 s of the 0.5 s wait have passed unpaused";
  rt.advance(0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"hud", "ui", "flow", "game", "card"}));
}

TEST_F(PauseModeTest, ACoverPausesAsThePlayerDoes) {
  bool covered = false;
  // The query is asked again as time goes on, so flipping the captured flag pauses and resumes
  // without any call to setPaused().
  rt.pauseState().setCoverQuery([&] { return covered; });
  int ticks = 0;
  // Returning 0 asks to run again on the next frame, so ticks counts the unpaused frames.
  card->startTask("tick", 0.0f, [&]() -> std::optional<float> {
    ++ticks;
    return 0.0f;
  });
  rt.advance(0.1);  // 6 frames
  ASSERT_EQ(ticks, 6);
  covered = true;
  EXPECT_TRUE(rt.pauseState().paused());
  EXPECT_FALSE(rt.pauseState().pausedByPlayer());
  rt.advance(0.5);
  EXPECT_EQ(ticks, 6);
  // At 60 frames a second, 0.5 s makes 30 frames, all of them counted as paused.
  EXPECT_EQ(rt.pauseState().pausedFrames(), 30u);
  EXPECT_NEAR(rt.pauseState().pausedTime(), 0.5, 1e-6);
  covered = false;
  rt.advance(0.1);
  EXPECT_EQ(ticks, 12);
}

TEST_F(PauseModeTest, AStoppedCallAsksForNoFrameWhilePaused) {
  card->invoke("later", 2.0f, [] {});
  rt.step(FrameLoop::kFrame);
  ASSERT_TRUE(rt.scheduler().nextDue().has_value());
  rt.pauseState().setPaused(true);
  rt.step(FrameLoop::kFrame);
  // The call is still held but has no due time while stopped; otherwise a sleeping loop would wake
  // for something that cannot run.
  EXPECT_FALSE(rt.scheduler().nextDue().has_value()) << "a sleeping window need not wake for it";
  ui->invoke("ui", 1.0f, [] {});
  rt.step(FrameLoop::kFrame);
  EXPECT_TRUE(rt.scheduler().nextDue().has_value()) << "what runs on still asks";
}

TEST_F(PauseModeTest, TweensOfPausedOwnersStandStillAndGoOnWhereTheyStood) {
  Tweener& tweener = rt.tweener();
  float cardValue = 0, rectValue = 0, uiValue = 0, unownedValue = 0;
  bool cardBegun = false;
  tweener.to<float>(card, 0, 1, 0.5f, [&](const float& v) { cardValue = v; }).delay(0.1f).onBegin([&] {
    cardBegun = true;
  });
  // The owner here is the card's Rect, not a component added to it, and it must still follow the
  // card's object.
  tweener.to<float>(&card->rect(), 0, 1, 0.5f, [&](const float& v) { rectValue = v; });
  tweener.to<float>(ui, 0, 1, 0.5f, [&](const float& v) { uiValue = v; });
  // With no owner there is no object to take a mode from, so the tween is given one directly.
  tweener.to<float>(nullptr, 0, 1, 0.5f, [&](const float& v) { unownedValue = v; }).pauseMode(PauseMode::Pausable);
  rt.pauseState().setPaused(true);
  rt.advance(1.0);
  EXPECT_FALSE(cardBegun) << "its delay does not run out while paused";
  EXPECT_EQ(cardValue, 0);
  EXPECT_EQ(rectValue, 0);
  EXPECT_EQ(unownedValue, 0);
  EXPECT_EQ(uiValue, 1) << "the interface's tweens run on";
  rt.pauseState().setPaused(false);
  rt.advance(0.5);
  EXPECT_TRUE(cardBegun);
  EXPECT_EQ(rectValue, 1);
  EXPECT_EQ(unownedValue, 1);
  // The card's tween needs 0.1 s of delay plus 0.5 s of running. After 0.5 s unpaused it is about
  // 0.4 s into its run; the next 0.15 s brings the total to 0.65 s and finishes it.
  EXPECT_LT(cardValue, 1) << "its delay still came first";
  rt.advance(0.15);
  EXPECT_EQ(cardValue, 1);
}
