// Layout helpers on the headless runtime: the reference height chosen by aspect, the tilt
// parallax, first-match platform visibility, the animator's snap and restore, the boot loader.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "runtime/Camera.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "runtime/UIScaler.h"
#include "ui/layout/AccelerometerParallax.h"
#include "ui/layout/PlatformSpecificVisibility.h"
#include "ui/layout/RotateTransform.h"
#include "ui/layout/UIAnimator.h"
#include "ui/layout/UIBootScene.h"
#include "ui/layout/UIRootScaler.h"

namespace {
// One frame at sixty a second. `step(kFrame)` runs exactly one frame, so 30 steps make the half
// second an animation below is given; tests that only need time to pass use `advance` with
// seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Puts a fake device in the runtime and returns a reference for the test to steer it by. The
// runtime owns the device, so the reference must not outlive the runtime or a later `setDevice`.
rt::FakeDevice& fakeDevice(rt::Runtime& runtime) {
  auto device = std::make_unique<rt::FakeDevice>();
  // Taken before the move, which leaves `device` empty; the object itself stays at the same
  // address.
  auto& ref = *device;
  runtime.setDevice(std::move(device));
  return ref;
}
}  // namespace

TEST(UIRootScaler, AspectClassesPickTheReferenceHeight) {
  // Width over height decides. 1920x1080 is 1.78 and takes 1080, 1600x1000 is 1.6 and takes 1200,
  // and 1650x1000 is 1.65 and already counts with the widest class. 1024x768 is 1.33 and takes
  // 1536, as do the square and the upright screen (0.56).
  const struct {
    int w, h, expected;
  } cases[] = {{1920, 1080, 1080}, {1600, 1000, 1200}, {1650, 1000, 1080},
               {1024, 768, 1536},  {540, 960, 1536},   {1000, 1000, 1536}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    rt::Runtime runtime(rt::RuntimeOptions{.screenWidth = c.w, .screenHeight = c.h});
    auto& root = runtime.scenes().keptScene().createObject("Root");
    auto& camera = root.addComponent<rt::Camera>();
    auto& scaler = root.addComponent<rt::UIScaler>(rt::Vec2{720, 1280}, 0.5f);
    auto& chooser = root.addComponent<UIRootScaler>();
    chooser.uiCam = &camera;
    // Three different heights, so the resolution read back tells which class was chosen.
    chooser.tenXNinHeight = 1080;
    chooser.tenXSixtenHeight = 1200;
    chooser.fourXThreeHeight = 1536;
    runtime.step(kFrame);
    // The width must still be the 720 the scaler was built with: only the height is replaced.
    EXPECT_EQ(scaler.referenceResolution(), (rt::Vec2{720, static_cast<float>(c.expected)}));
  }
}

// One object lives through three sizes with a single step after each, so a choice made only at
// start would fail. The aspects are 0.56, then 1.78, then 1.6, giving 960, 720 and 800.
TEST(UIRootScaler, AResizedWindowTakesItsAspectClassOnTheNextFrame) {
  rt::Runtime runtime(rt::RuntimeOptions{.screenWidth = 540, .screenHeight = 960});
  auto& root = runtime.scenes().keptScene().createObject("Root");
  auto& camera = root.addComponent<rt::Camera>();
  auto& scaler = root.addComponent<rt::UIScaler>(rt::Vec2{540, 960}, 0.5f);
  auto& chooser = root.addComponent<UIRootScaler>();
  chooser.uiCam = &camera;
  chooser.tenXNinHeight = 720;
  chooser.tenXSixtenHeight = 800;
  chooser.fourXThreeHeight = 960;
  runtime.step(kFrame);
  EXPECT_EQ(scaler.referenceResolution().y, 960);
  runtime.setScreenSize(1280, 720);
  runtime.step(kFrame);
  EXPECT_EQ(scaler.referenceResolution().y, 720);
  runtime.setScreenSize(1280, 800);
  runtime.step(kFrame);
  EXPECT_EQ(scaler.referenceResolution().y, 800);
}

TEST(UIRootScaler, WithoutCameraLogsAndKeepsTheResolution) {
  rt::Runtime runtime;
  auto& root = runtime.scenes().keptScene().createObject("Root");
  auto& scaler = root.addComponent<rt::UIScaler>(rt::Vec2{720, 1280}, 0.5f);
  root.addComponent<UIRootScaler>();
  // In place before the first step, because the message is expected from that frame and not from
  // adding the component.
  rt::LogCapture log;
  runtime.step(kFrame);
  EXPECT_TRUE(log.has("Assign the UI Camera to uiCam field"));
  EXPECT_EQ(scaler.referenceResolution(), (rt::Vec2{720, 1280}));
}

// The panel's offset after holding a tilt of calibrated lateral acceleration `lateral` for a
// while, with the pose at start tilted.
float settledOffset(int depth, float lateral, int* depthAfterStart = nullptr) {
  rt::Runtime runtime;
  auto& device = fakeDevice(runtime);
  // The source lambda holds this variable by reference, so assigning to it later tilts the device.
  // Its length is close to 1, as for a device held still.
  rt::Vec3 reading{0.3f, -0.2f, -0.93f};  // held tilted at start: that pose counts as level
  device.setAccelerometerSource([&] { return reading; });
  auto& panel = runtime.scenes().keptScene().createObject("Panel");
  // Starts 40 units off, so that the decay of the vertical offset has something to remove.
  panel.rect().setAnchoredPosition({0, 40});
  auto& parallax = panel.addComponent<AccelerometerParallax>();
  parallax.depth = depth;
  runtime.advance(2.0);
  // Read after the start, since the component overwrites a depth it can't use.
  if (depthAfterStart) *depthAfterStart = parallax.depth;
  EXPECT_NEAR(panel.rect().anchoredPosition().x, 0, 0.01) << "the start pose counts as level";
  EXPECT_NEAR(panel.rect().anchoredPosition().y, 0, 0.5) << "the vertical offset decays";

  // Works backwards from the wanted result: the component turns raw readings by its calibration,
  // so the inverse turns the calibrated vector into the raw one to feed in. This has to follow the
  // first `advance`, which sets the calibration. A lateral of 0.1 gets z = -0.995, keeping the
  // length at 1.
  layout::Quat back = parallax.calibrationQuaternion.inverse();
  reading = back.rotate({lateral, 0, -std::sqrt(1 - lateral * lateral)});
  float previous = 0;
  for (int i = 0; i < 5; ++i) {
    runtime.advance(0.1);
    float x = panel.rect().anchoredPosition().x;
    // For a negative tilt both sides change sign, so one greater-than check serves both ways:
    // going from -1 to -2 is tested as 2 > 1. The check is strict, so the five samples must fall
    // before the panel settles.
    EXPECT_GT(lateral > 0 ? x : -x, lateral > 0 ? previous : -previous) << "moves steadily with the tilt";
    previous = x;
  }
  runtime.advance(5.0);
  return panel.rect().anchoredPosition().x;
}

TEST(AccelerometerParallax, FollowsTheTiltFromTheStartPoseScaledByDepth) {
  int depthAfterStart = 0;
  float one = settledOffset(-3, 0.1f, &depthAfterStart);
  EXPECT_EQ(depthAfterStart, 1) << "a non-positive depth runs as 1";
  EXPECT_GT(one, 0.0f);
  // The target for this tilt is 200 * 0.1 = 20 units at depth 1, and the panel must stay short of
  // it.
  EXPECT_LT(one, 20.0f) << "never past the 200-units-per-g target";
  // Compared with the measured offset and not a fixed number, so the test holds the scaling by
  // depth whatever the smoothing settles at.
  EXPECT_NEAR(settledOffset(2, 0.1f), 2 * one, 0.01);
  EXPECT_NEAR(settledOffset(1, -0.1f), -one, 0.01) << "the other way for the other tilt";
}

// The list is searched in order. In the first case the iOS entry is passed over, the first Android
// entry hides the badge, and the later one that would show it is not reached. With no matching
// entry, or an empty list, the object stays visible.
TEST(PlatformSpecificVisibility, FirstMatchingEntryWins) {
  using E = std::vector<PlatformData>;
  const struct {
    E entries;
    rt::RuntimePlatform running;
    bool visible;
  } cases[] = {
      {E{{Platform::IOS, false}, {Platform::ANDROID, false}, {Platform::ANDROID, true}}, rt::RuntimePlatform::Android, false},
      {E{{Platform::ANDROID, true}, {Platform::ANDROID, false}}, rt::RuntimePlatform::Android, true},
      {E{{Platform::IOS, false}}, rt::RuntimePlatform::Android, true},
      {E{}, rt::RuntimePlatform::Android, true},
      {E{{Platform::IOS, false}}, rt::RuntimePlatform::IPhonePlayer, false},
  };
  for (const auto& c : cases) {
    rt::Runtime runtime;
    fakeDevice(runtime).runningPlatform = c.running;
    auto& object = runtime.scenes().keptScene().createObject("Badge");
    // Kept inactive while the entries are filled in; otherwise the component could wake with an
    // empty list and leave the badge visible.
    object.setActive(false);
    auto& vis = object.addComponent<PlatformSpecificVisibility>();
    vis.platforms = c.entries;
    object.setActive(true);  // wakes: the rule runs
    EXPECT_EQ(object.activeSelf(), c.visible);
  }
}

TEST(UIAnimator, EachEnableSnapsAndSlidesInWithOvershootAndDisableRestores) {
  rt::Runtime runtime;
  auto& panel = runtime.scenes().keptScene().createObject("Panel");
  // Inactive until the fields are set, so the first enable already sees the whole set-up.
  panel.setActive(false);
  auto& animator = panel.addComponent<UIAnimator>();
  animator.translate = true;
  animator.translateFrom = {0, -500};
  animator.translateTo = {0, 0};
  animator.translateTime = 0.5f;
  animator.translateTweenType = rt::EaseType::EaseOutBack;
  animator.rotate = true;
  animator.rotateZFrom = 90;
  animator.rotateZTo = 0;
  animator.rotateTime = 0.5f;

  // The second round shows that an enable restarts the slide from its beginning and does not carry
  // on from the finished one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Moved away from both ends of the slide, so the snap on enable can be seen.
    panel.rect().setAnchoredPosition({0, 123});
    panel.setActive(true);
    EXPECT_EQ(panel.rect().anchoredPosition(), (rt::Vec2{0, -500})) << "snaps to the start on enable";
    EXPECT_FLOAT_EQ(panel.rect().localRotation(), 90);
    float highest = -1000;
    // Thirty frames are 0.5 s, the full time of both tweens. The highest point is tracked because
    // the overshoot past 0 is gone again by the last frame.
    for (int i = 0; i < 30; ++i) {
      runtime.step(kFrame);
      highest = std::max(highest, panel.rect().anchoredPosition().y);
    }
    EXPECT_GT(highest, 1.0f) << "ease-out-back overshoots the end";
    EXPECT_NEAR(panel.rect().anchoredPosition().y, 0, 0.01);
    EXPECT_NEAR(panel.rect().localRotation(), 0, 0.01);
    panel.setActive(false);
    EXPECT_EQ(panel.rect().anchoredPosition(), (rt::Vec2{0, -500})) << "disabling snaps back";
    EXPECT_FLOAT_EQ(panel.rect().localRotation(), 90);
  }
}

TEST(UIAnimator, CapturesTheCurrentPositionOnceAndSkipsColourWithoutAGraphic) {
  rt::Runtime runtime;
  auto& panel = runtime.scenes().keptScene().createObject("Panel");
  panel.setActive(false);
  // Set before the animator is added, so this is the position it captures as the end of its slide.
  panel.rect().setAnchoredPosition({30, 40});
  auto& animator = panel.addComponent<UIAnimator>();
  animator.translate = true;
  animator.translateFrom = {0, 0};
  animator.translateToCurrentPostion = true;
  animator.translateTime = 0.1f;
  animator.color = true;  // no image on the object: the channel is skipped
  panel.setActive(true);
  runtime.advance(0.2);
  EXPECT_EQ(panel.rect().anchoredPosition(), (rt::Vec2{30, 40}));
  panel.setActive(false);
  // A fresh capture on the second enable would make this the end, and the panel would finish at
  // 99, 99.
  panel.rect().setAnchoredPosition({99, 99});
  panel.setActive(true);
  runtime.advance(0.2);
  EXPECT_EQ(panel.rect().anchoredPosition(), (rt::Vec2{30, 40})) << "captured once, at creation";
}

// At -180 degrees a second the wheel stands at -180 after one second, read back as 180, and at
// -270 after one and a half, read back as 90.
TEST(RotateTransform, SpinsAtItsSpeedAboutZ) {
  rt::Runtime runtime;
  auto& wheel = runtime.scenes().keptScene().createObject("Wheel");
  wheel.addComponent<RotateTransform>().Speed = {0, 0, -180};
  runtime.advance(1.0);
  EXPECT_NEAR(wheel.rect().localRotation(), 180, 0.5);
  runtime.advance(0.5);
  EXPECT_NEAR(wheel.rect().localRotation(), 90, 0.5);
}

TEST(UIBootScene, LoadsBuildIndexOneAfterItsDelay) {
  rt::Runtime runtime;
  bool gameBuilt = false;
  runtime.scenes().registerScene(0, "Boot", [](rt::Scene& s) { s.createObject("Boot").addComponent<UIBootScene>(); });
  runtime.scenes().registerScene(1, "Game", [&](rt::Scene&) { gameBuilt = true; });
  runtime.scenes().loadScene(0);
  // The two advances bracket the delay: nothing is built by 0.9 s, and the scene must be there by
  // 1.1 s.
  runtime.advance(0.9);
  EXPECT_FALSE(gameBuilt);
  runtime.advance(0.2);
  EXPECT_TRUE(gameBuilt);
  EXPECT_EQ(runtime.scenes().activeScene()->buildIndex(), 1);
}
