// Frames on demand, driven the way a window loop drives them but on the fixed-step clock: a
// frame is presented only when its draw list changed, and between frames idleFor() says how
// long the loop may sleep.
#include "runtime/FrameDemand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "runtime/Image.h"
#include "runtime/Runtime.h"
#include "runtime/TextLabel.h"
#include "runtime/Tweener.h"
#include "runtime/UIDraw.h"

using namespace rt;

namespace {

struct FrameDemandTest : ::testing::Test {
  Runtime rt;
  SceneObject* root = nullptr;
  Image* image = nullptr;
  TextLabel* label = nullptr;
  Component* owner = nullptr;
  DrawList list;
  int presented = 0;

  void SetUp() override {
    rt.scenes().registerScene(0, "S", [this](Scene& s) {
      root = &s.createObject("Canvas");
      image = &root->createChild("Card").addComponent<Image>("art/card_back.svg");
      label = &root->createChild("Timer").addComponent<TextLabel>("45");
      owner = image;
    });
    rt.scenes().loadScene(0);
    frame();
    frame();  // the first frame presents; the second sees nothing moving
  }
  // One frame of a window: step, build the list, present it when it changed.
  bool frame() {
    rt.step(FrameLoop::kFrame);
    buildDrawList(rt, list);
    if (!rt.frames().changed(list)) return false;
    ++presented;
    rt.frames().presented(list);
    return true;
  }
  double idle() {
    auto i = rt.frames().idleFor();
    return i ? *i : -1;  // -1: only an event can wake the loop
  }
};

TEST_F(FrameDemandTest, OnlyFramesThatLookDifferentArePresented) {
  EXPECT_EQ(presented, 1);
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(frame());

  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"colour", [&] { image->setColor({1, 0, 0, 1}); }},
      {"sprite", [&] { image->setSprite("art/card_face.svg"); }},
      {"fill", [&] { image->setFillAmount(0.5f); }},
      {"text", [&] { label->setText("44"); }},
      {"moved", [&] { image->rect().setAnchoredPosition({10, 0}); }},
      {"hidden", [&] { image->sceneObject().setActive(false); }},
      {"shown", [&] { image->sceneObject().setActive(true); }},
      {"destroyed", [&] { label->sceneObject().destroy(); }},
      {"window exposed", [&] { rt.frames().invalidate(); }},
  };
  for (auto& c : cases) {
    c.change();
    EXPECT_TRUE(frame()) << c.what;
    EXPECT_EQ(idle(), 0.0) << c.what << ": one more frame at display rate after a change";
    EXPECT_FALSE(frame()) << c.what;
    EXPECT_EQ(idle(), -1.0) << c.what;
  }
  // Setting a value to what it already is changes nothing on screen.
  image->setColor(image->color());
  EXPECT_FALSE(frame());
  EXPECT_EQ(rt.frames().presentedCount(), static_cast<std::uint64_t>(presented));
}

TEST_F(FrameDemandTest, IdleTimeRunsToTheNextTimerAndIsZeroWhileAnythingMoves) {
  EXPECT_EQ(idle(), -1.0);

  owner->invoke(0.7f, [] {});
  EXPECT_NEAR(idle(), 0.7, 1e-6);
  rt.advance(0.5);
  EXPECT_NEAR(idle(), 0.2, 1e-3);
  rt.advance(0.2);
  EXPECT_EQ(idle(), -1.0);

  // A task polling every frame runs at every frame there is but asks for none.
  owner->startTask("poll", 0.0f, []() -> std::optional<float> { return 0.0f; });
  rt.advance(0.1);
  EXPECT_EQ(idle(), -1.0);

  rt.frames().wakeAt(rt.clock().time() + 0.3);  // a timer kept outside the scheduler
  EXPECT_NEAR(idle(), 0.3, 1e-6);
  rt.advance(0.3);
  EXPECT_EQ(idle(), -1.0) << "a reached wake request is forgotten";

  auto tween = rt.tweener().to<float>(owner, 0.f, 1.f, 0.25f, [this](float a) { image->setColor({1, 1, 1, a}); });
  EXPECT_EQ(idle(), 0.0);
  int changedFrames = 0;
  while (tween.active()) changedFrames += frame();
  EXPECT_GE(changedFrames, 14);
  frame();
  EXPECT_EQ(idle(), -1.0);

  rt.input().tapAt(5, 5);
  EXPECT_EQ(idle(), 0.0) << "queued input";
  frame();
  frame();
  EXPECT_EQ(idle(), -1.0);
}

TEST_F(FrameDemandTest, WorkPostedFromAnotherThreadWakesTheLoop) {
  std::atomic<int> wakes{0};
  rt.dispatcher().setWakeHook([&] { ++wakes; });
  bool ran = false;
  std::thread worker([&] { rt.dispatcher().post([&] { ran = true; }); });
  worker.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_EQ(idle(), 0.0);
  frame();
  EXPECT_TRUE(ran);
  EXPECT_EQ(idle(), -1.0);
  rt.dispatcher().setWakeHook(nullptr);
}

}  // namespace
