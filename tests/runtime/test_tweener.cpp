/*
 * Tests the easing curves by themselves and then the tweener that plays them over time. Starting a
 * tween just queues it: begin, step and end callbacks run inside update(), which is handed the
 * elapsed seconds. The handle returned at the start can therefore still set easing, delay or
 * looping before the first update. Cancelling a tween or losing its owner stops it without an end
 * callback.
 */
#include "runtime/Tweener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/Easing.h"

namespace rt {
namespace {

struct Owner : Trackable {};

// Records what one float tween did.
struct Probe {
  int begins = 0;
  int ends = 0;
  std::vector<float> steps;
  // -999 lies far from the values played through floatTween, so a check made before the first step
  // fails clearly.
  float last() const { return steps.empty() ? -999.0f : steps.back(); }
};

// The callbacks hold p by reference, so the probe has to outlive the tween's last update. The
// handle is returned so that callers can chain ease(), delay() or loop().
TweenHandle floatTween(Tweener& tw, const Trackable* owner, Probe& p, float duration,
                       float from = 0, float to = 1) {
  return tw.to<float>(owner, from, to, duration, [&p](const float& v) { p.steps.push_back(v); })
      .onBegin([&p] { ++p.begins; })
      .onEnd([&p] { ++p.ends; });
}

TEST(Easing, CurvesStartAtZeroAndLandOnTheirEnd) {
  // Walks the enum by number and relies on each kind up to Spring ending at 1. Shake and Punch
  // return to 0, so they have to lie outside this range.
  for (int i = 0; i <= static_cast<int>(EaseType::Spring); ++i) {
    auto type = static_cast<EaseType>(i);
    EXPECT_FLOAT_EQ(ease(type, 0.0f), 0.0f) << i;
    EXPECT_FLOAT_EQ(ease(type, 1.0f), 1.0f) << i;
  }
  for (EaseType type : {EaseType::Shake, EaseType::Punch}) {
    EXPECT_FLOAT_EQ(ease(type, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ease(type, 1.0f), 0.0f);  // back where it started
  }
}

TEST(Easing, KnownShapes) {
  // Worked values: EaseInOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125; EaseOutSine at 0.5 is sin 45
  // degrees; EaseInOutCirc at 0.25 is (1 - sqrt(1 - 0.25)) / 2 = 0.067, and at 0.75 its mirror, 1
  // - 0.067.
  struct Case {
    EaseType type;
    float t;
    float expected;
  } cases[] = {
      {EaseType::Linear, 0.3f, 0.3f},
      {EaseType::EaseInQuad, 0.5f, 0.25f},
      {EaseType::EaseOutQuad, 0.5f, 0.75f},
      {EaseType::EaseInOutQuad, 0.25f, 0.125f},
      {EaseType::EaseInCubic, 0.5f, 0.125f},
      {EaseType::EaseOutSine, 0.5f, 0.70710677f},
      {EaseType::EaseInOutCirc, 0.25f, 0.0669873f},
      {EaseType::EaseInOutCirc, 0.75f, 0.9330127f},
      {static_cast<EaseType>(200), 0.4f, 0.4f},  // unknown kind: linear
      {EaseType::EaseInQuad, 1.5f, 1.0f},          // progress is clamped
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ease(c.type, c.t), c.expected, 1e-4f) << static_cast<int>(c.type) << " t=" << c.t;
}

TEST(Easing, OvershootingCurvesPeakAboveOne) {
  for (EaseType type : {EaseType::EaseOutBack, EaseType::Spring, EaseType::EaseOutElastic}) {
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, ease(type, i / 100.0f));
    EXPECT_GT(peak, 1.05f) << static_cast<int>(type);
  }
  // Punch settles at 0 and not at 1, so it gets a lower bound of its own.
  float punchPeak = 0;
  for (int i = 0; i <= 100; ++i) punchPeak = std::max(punchPeak, ease(EaseType::Punch, i / 100.0f));
  EXPECT_GT(punchPeak, 0.5f);
}

TEST(Tweener, BeginComesOnTheNextUpdateNeverInTheStartCall) {
  Tweener tw;
  Probe p;
  floatTween(tw, nullptr, p, 1.0f);
  EXPECT_EQ(p.begins, 0);
  EXPECT_TRUE(p.steps.empty());

  // The first update both begins the tween and counts its full 0.25 s as progress.
  tw.update(0.25f);
  EXPECT_EQ(p.begins, 1);
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_FLOAT_EQ(p.last(), 0.25f);
  tw.update(0.25f);
  EXPECT_EQ(p.begins, 1);
  EXPECT_FLOAT_EQ(p.last(), 0.5f);
}

TEST(Tweener, EndsOnTheExactEndValueOnceTheDurationIsReached) {
  Tweener tw;
  Probe p;
  auto h = floatTween(tw, nullptr, p, 0.25f, 10.0f, 20.0f);
  // 0.2 / 0.25 is 0.8 of the way, so the value is 18 and the tween still runs.
  tw.update(0.2f);
  EXPECT_EQ(p.ends, 0);
  EXPECT_TRUE(h.active());
  tw.update(0.1f);  // overshoots the duration: clamps to the end
  EXPECT_EQ(p.ends, 1);
  EXPECT_FLOAT_EQ(p.last(), 20.0f);
  EXPECT_FALSE(h.active());
  tw.update(0.1f);
  EXPECT_EQ(p.ends, 1);
  EXPECT_EQ(p.steps.size(), 2u);
}

TEST(Tweener, EaseOutBackTweenOvershootsItsTarget) {
  Tweener tw;
  Probe p;
  floatTween(tw, nullptr, p, 0.2f).ease(EaseType::EaseOutBack);
  // 20 updates cover 0.33 s, past the 0.2 s duration, so the last step is the exact end. The bound
  // below is a modest 1.02 because the peak may fall between two frames.
  for (int i = 0; i < 20; ++i) tw.update(1.0f / 60);
  EXPECT_GT(*std::max_element(p.steps.begin(), p.steps.end()), 1.02f);
  EXPECT_FLOAT_EQ(p.last(), 1.0f);
  EXPECT_EQ(p.ends, 1);
}

TEST(Tweener, DelayHoldsBeginAndStepsAndCarriesTheRestOfTheFrame) {
  Tweener tw;
  Probe p;
  // If the delay swallowed the whole frame in which it ends, the tween would lag by up to a frame.
  floatTween(tw, nullptr, p, 1.0f).delay(0.5f);
  tw.update(0.4f);
  EXPECT_EQ(p.begins, 0);
  EXPECT_TRUE(p.steps.empty());
  tw.update(0.2f);  // 0.1 left for the tween itself
  EXPECT_EQ(p.begins, 1);
  EXPECT_NEAR(p.last(), 0.1f, 1e-5f);
}

TEST(Tweener, PingPongRetracesAndEndsAfterItsPasses) {
  Tweener tw;
  Probe p;
  floatTween(tw, nullptr, p, 1.0f).loop(LoopType::PingPong, 3);
  tw.update(0.5f);
  EXPECT_NEAR(p.last(), 0.5f, 1e-5f);
  tw.update(0.75f);  // 0.25 into the way back
  EXPECT_NEAR(p.last(), 0.75f, 1e-5f);
  tw.update(0.75f);  // back at the start, third pass begins
  EXPECT_NEAR(p.last(), 0.0f, 1e-5f);
  EXPECT_EQ(p.ends, 0);
  // The total is now 3.5 s against three passes of 1 s. The third pass runs forwards, so the tween
  // comes to rest at 1.
  tw.update(1.5f);
  EXPECT_EQ(p.ends, 1);
  EXPECT_FLOAT_EQ(p.last(), 1.0f);
}

TEST(Tweener, ClampRestartsFromTheStartAndEndlessLoopsNeverEnd) {
  Tweener tw;
  Probe clamp, forever;
  floatTween(tw, nullptr, clamp, 1.0f).loop(LoopType::Clamp, 2);
  auto endless = floatTween(tw, nullptr, forever, 0.2f).loop(LoopType::PingPong);
  // The clamp tween is now 0.25 s into its second pass, having jumped back to 0 after the first.
  tw.update(1.25f);
  EXPECT_NEAR(clamp.last(), 0.25f, 1e-5f);
  EXPECT_NEAR(forever.last(), 0.25f, 1e-4f);  // 1.25 s = 6 passes + 0.05: forwards again
  tw.update(1.0f);
  EXPECT_EQ(clamp.ends, 1);
  EXPECT_FLOAT_EQ(clamp.last(), 1.0f);

  // Ten seconds are 50 passes of 0.2 s, yet begin is reported once per tween and not once per
  // pass.
  for (int i = 0; i < 600; ++i) tw.update(1.0f / 60);
  EXPECT_TRUE(endless.active());
  EXPECT_EQ(forever.ends, 0);
  EXPECT_EQ(forever.begins, 1);
  tw.update(1000.0f);  // a huge frame skips whole passes instead of spinning
  EXPECT_TRUE(endless.active());
}

TEST(Tweener, CancelByIdOrOwnerIsSilent) {
  Tweener tw;
  Owner a, b;
  Probe pa1, pa2, pb;
  auto first = floatTween(tw, &a, pa1, 1.0f);
  floatTween(tw, &a, pa2, 1.0f);
  floatTween(tw, &b, pb, 1.0f);
  tw.update(0.1f);

  // Cancelling by handle stops one tween; the other one of the same owner goes on until the owner
  // is cancelled.
  first.cancel();
  EXPECT_FALSE(first.active());
  EXPECT_TRUE(tw.isTweening(&a));
  tw.cancel(&a);
  EXPECT_FALSE(tw.isTweening(&a));
  EXPECT_TRUE(tw.isTweening(&b));
  tw.update(2.0f);
  EXPECT_EQ(pa1.steps.size(), 1u);
  EXPECT_EQ(pa2.steps.size(), 1u);
  EXPECT_EQ(pa1.ends + pa2.ends, 0);
  EXPECT_EQ(pb.ends, 1);
  EXPECT_EQ(tw.activeCount(), 0u);
}

TEST(Tweener, TweenOfAGoneOwnerStopsWithoutCallbacks) {
  Tweener tw;
  auto owner = std::make_unique<Owner>();
  Probe p, later;
  floatTween(tw, owner.get(), p, 1.0f);
  // Still in its delay when the owner goes, so not even its begin callback may run.
  floatTween(tw, owner.get(), later, 1.0f).delay(0.5f);
  tw.update(0.1f);
  // Kept for the lookup below; it dangles after reset(), so it must not be dereferenced.
  const Owner* key = owner.get();
  owner.reset();
  EXPECT_FALSE(tw.isTweening(key));
  tw.update(2.0f);
  EXPECT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.ends, 0);
  EXPECT_EQ(later.begins, 0);
  EXPECT_EQ(tw.activeCount(), 0u);
}

TEST(Tweener, OwnerDestroyedByItsOwnBeginCallbackGetsNoStep) {
  Tweener tw;
  auto owner = std::make_unique<Owner>();
  Probe p;
  tw.to<float>(owner.get(), 0, 1, 1, [&p](const float& v) { p.steps.push_back(v); })
      .onBegin([&owner] { owner.reset(); });
  // Begin and the first step fall in the same update, so the owner has to be checked again between
  // the two.
  tw.update(0.5f);
  EXPECT_TRUE(p.steps.empty());
}

TEST(Tweener, CallbacksMayStartAndCancelTweensDuringUpdate) {
  Tweener tw;
  Probe chained, victim;
  // Sized up front and not resized later, since the tweens keep references to its elements.
  std::vector<Probe> many(50);
  TweenHandle victimHandle;
  // A null step callback is allowed. The end callback takes victimHandle by reference, so it sees
  // the handle that is assigned after this call.
  tw.to<float>(nullptr, 0, 1, 0.1f, nullptr).onEnd([&] {
    floatTween(tw, nullptr, chained, 0.5f);
    // Enough new tweens to force the list to grow while this callback runs.
    for (auto& m : many) floatTween(tw, nullptr, m, 1.0f);
    victimHandle.cancel();
  });
  victimHandle = floatTween(tw, nullptr, victim, 1.0f);

  // 0.2 s exceeds the first tween's 0.1 s, so its end callback runs here, before the victim, which
  // was started later, gets its turn.
  tw.update(0.2f);
  EXPECT_EQ(chained.begins, 0);  // started inside this update: first step on the next one
  EXPECT_FALSE(victimHandle.active());
  EXPECT_TRUE(victim.steps.empty());  // cancelled before its turn in the same update
  tw.update(0.25f);
  EXPECT_EQ(chained.begins, 1);
  EXPECT_FLOAT_EQ(chained.last(), 0.5f);
  EXPECT_EQ(many.back().begins, 1);
  EXPECT_TRUE(victim.steps.empty());
  EXPECT_EQ(victim.ends, 0);
}

TEST(Tweener, TweensVectorsAndColours) {
  Tweener tw;
  Vec3 scale;
  Color color;
  Vec2 pos;
  float alpha = 0;
  tw.to(nullptr, 1.0f, 0.0f, 1.0f, [&](float a) { alpha = a; });  // T deduced from the values
  tw.to<Vec3>(nullptr, {0, 1, 0}, {1, 2, 0}, 1, [&](const Vec3& v) { scale = v; });
  tw.to<Color>(nullptr, {1, 1, 1, 0}, {0, 0, 0, 1}, 1, [&](const Color& c) { color = c; });
  tw.to<Vec2>(nullptr, {0, -500}, {0, 0}, 1, [&](const Vec2& v) { pos = v; });
  // The halfway values are exact in binary floating point, so the structs can be compared with
  // EXPECT_EQ. Each component moves by itself, alpha included: 0 to 1 and 1 to 0 both give 0.5.
  tw.update(0.5f);
  EXPECT_EQ(scale, (Vec3{0.5f, 1.5f, 0}));
  EXPECT_EQ(color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(pos, (Vec2{0, -250}));
  EXPECT_FLOAT_EQ(alpha, 0.5f);
}

}  // namespace
}  // namespace rt
