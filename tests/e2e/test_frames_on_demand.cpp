// The real app headless, presenting offscreen as a window would (--present-frames): on the
// game-play screen with nothing moving it presents nothing between the countdown's ticks, and
// it presents again at the next tick and on a tap. The clock is the script's fixed frames.
#include <gtest/gtest.h>

#include <string>

#include "FlowDriver.h"

using e2e::FlowDriver;
using nlohmann::json;

namespace {

std::uint64_t presented(const json& s) { return s.at("frames").at("presented").get<std::uint64_t>(); }

bool settled(const json& s) {
  if (!e2e::contains(s["screens"], "GamePlayScreen") || !s["windows"].empty() || s["cards"].size() != 20) return false;
  for (const auto& c : s["cards"])
    if (!c["faceDown"].get<bool>()) return false;
  return true;
}

}  // namespace

TEST(FramesOnDemand, IdleGamePresentsOnlyAtTheCountdownTickAndOnATap) {
  e2e::DataDir data("frames");
  FlowDriver app({"--headless", "--present-frames", "--data-dir", data.path().string(), "--seed", "5", "--script", "-"});
  ASSERT_TRUE(e2e::signUp(app, "Avatar3", "Idle Ida"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return e2e::hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.3\ntap TutorialCloseButton\n"));
  ASSERT_TRUE(app.waitFor(settled, 30, 0.25).is_object());

  // Step to just after a tick: the frame that changed the countdown label has been presented.
  json s = app.dump();
  json timer = s["hud"]["timer"];
  s = app.waitFor([&](const json& st) { return st["hud"]["timer"] != timer; }, 2, 1.0 / 60);
  ASSERT_TRUE(s.is_object());
  ASSERT_TRUE(app.send("wait 0.05\n"));  // the label's own frame and the one that sees it still
  s = app.dump();
  const std::uint64_t atTick = presented(s);
  ASSERT_FALSE(s["frames"]["idleFor"].is_null());  // the countdown is the next thing due
  EXPECT_GT(s["frames"]["idleFor"].get<double>(), 0.5);

  ASSERT_TRUE(app.send("wait 0.8\n"));
  s = app.dump();
  EXPECT_EQ(presented(s), atTick) << "a frame was presented while nothing changed";
  EXPECT_GT(s["frames"]["idleFor"].get<double>(), 0.0);
  EXPECT_LT(s["frames"]["idleFor"].get<double>(), 0.2);

  ASSERT_TRUE(app.send("wait 0.2\n"));  // past the next tick
  s = app.dump();
  EXPECT_NE(s["hud"]["timer"], timer);
  const std::uint64_t afterTick = presented(s);
  EXPECT_GT(afterTick, atTick);

  ASSERT_TRUE(app.send("tapcell 0\nwait 0.1\n"));  // the flip moves: frames at the display's rate
  s = app.dump();
  EXPECT_GE(presented(s), afterTick + 5);
  EXPECT_EQ(s["frames"]["idleFor"].get<double>(), 0.0);
  EXPECT_EQ(app.finish(), 0);
}

// The sign-up waits for the player: nothing under it spins or claims to be loading, so the
// window presents nothing until the player acts; the login that follows shows its status.
TEST(FramesOnDemand, TheSignUpWaitingForThePlayerPresentsNothing) {
  e2e::DataDir data("frames-signup");
  FlowDriver app({"--headless", "--present-frames", "--data-dir", data.path().string(), "--seed", "5", "--script", "-"});
  ASSERT_TRUE(app.waitFor([](const json& s) { return e2e::hasWindow(s, "GuestLoginWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 2\n"));  // the strip's glide and the banner's load
  json s = app.dump();
  const std::uint64_t before = presented(s);
  for (const auto& label : s["layout"]["labels"]) EXPECT_NE(label["text"], "Loading...") << label.dump();
  ASSERT_TRUE(app.send("wait 1\n"));
  s = app.dump();
  EXPECT_EQ(presented(s), before) << "frames were presented under a sign-up nobody touched";
  EXPECT_TRUE(s["frames"]["idleFor"].is_null() || s["frames"]["idleFor"].get<double>() > 0.5) << s["frames"].dump();

  ASSERT_TRUE(app.send("tap Avatar2\ntype Patient Pat\ntap ConfirmButton\nwait 0.05\n"));
  s = app.dump();
  EXPECT_GT(presented(s), before);
  EXPECT_TRUE(s["scene"].is_string());
  EXPECT_EQ(app.finish(), 0);
}
