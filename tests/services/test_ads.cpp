// The ads controller on the house-ad network, driven through the real overlay UI on the
// headless runtime: readiness after the load delay, the close control, the delayed rewarded
// result, the master switch and the single instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Log.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "services/AdsManager.h"
#include "services/ads/OverlayPresenter.h"

using ads::ShowResult;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Default equality lets whole outcome lists be compared, so a missing, extra or repeated report
// fails a test too.
struct Outcome {
  bool completed;
  int amount;
  bool operator==(const Outcome&) const = default;
};

// One headless runtime with one ads manager configured before it wakes, as a scene set-up
// would, and the outcomes its rewarded videos report.
struct AdsWorld {
  rt::Runtime runtime;
  AdsManager* manager = nullptr;
  std::vector<Outcome> outcomes;

  explicit AdsWorld(bool adsEnabled = true, std::unique_ptr<ads::AdPresenter> presenter = {}) {
    // The callback is static and outlives any one world, so it is cleared on the way in and on the
    // way out.
    AdsManager::rewardAdCallback = nullptr;
    manager = &addManager(adsEnabled, std::move(presenter));
  }
  // The lambda from requestReward captures this world, so it must not stay in the static after the
  // world is gone.
  ~AdsWorld() { AdsManager::rewardAdCallback = nullptr; }

  AdsManager& addManager(bool adsEnabled = true, std::unique_ptr<ads::AdPresenter> presenter = {}) {
    auto& object = runtime.scenes().keptScene().createObject("AdsManager");
    // The component wakes at setActive(true) below, so the switch, the reward amount and the
    // presenter have to be set between the two calls.
    object.setActive(false);
    auto& m = object.addComponent<AdsManager>();
    m.adsEnabled(adsEnabled);
    m.rewardAdCoins(75);
    if (presenter) m.network().setPresenter(std::move(presenter));
    object.setActive(true);
    return m;
  }
  void requestReward() {
    manager->ShowRewardVideo([this](bool completed, int amount) { outcomes.push_back({completed, amount}); });
  }
  // The close button stands for the whole overlay: it is looked up by name among the active
  // objects only.
  bool overlayShowing() const { return runtime.findActive(ads::OverlayPresenter::kCloseButtonName) != nullptr; }
  void tapClose() {
    // In a helper, a failed ASSERT leaves only the helper, and the calling test goes on. The step
    // afterwards gives the runtime a frame in which to act on the tap.
    ASSERT_TRUE(runtime.input().tapObject(ads::OverlayPresenter::kCloseButtonName));
    runtime.step(kFrame);
  }
  // The extra 0.1 s keeps the sum of frame steps from ending just short of the load time.
  void waitUntilLoaded() { runtime.advance(manager->network().timings().contentLoadSeconds + 0.1); }
};

// Cannot draw anything: the network reports the show as failed.
struct RefusingPresenter : ads::AdPresenter {
  // Never calls the result callback, so the failed outcome has to follow from the returned false
  // alone.
  bool presentFullScreen(const ads::PlacementContent&, float, std::function<void(ShowResult)>) override { return false; }
  bool presentBanner(const std::string&) override { return true; }
  void hideBanner() override {}
};

}  // namespace

TEST(Ads, InterstitialIsSkippedUntilReadyAndClosesWithItsButton) {
  AdsWorld w;
  rt::LogCapture log;
  // This early request is dropped, not queued: after the load a second call is needed to show the
  // ad.
  w.manager->ShowInterstitial();
  w.runtime.step(kFrame);
  EXPECT_FALSE(w.overlayShowing());
  EXPECT_TRUE(log.has("Interstitial ready False"));

  w.waitUntilLoaded();
  w.manager->ShowInterstitial();
  w.runtime.step(kFrame);
  EXPECT_TRUE(w.overlayShowing()) << "the next request after the load shows the ad";
  EXPECT_FALSE(w.manager->network().isReady(ads::kInterstitialPlacement)) << "the creative is used up";

  w.tapClose();
  EXPECT_FALSE(w.overlayShowing());
  w.waitUntilLoaded();
  EXPECT_TRUE(w.manager->network().isReady(ads::kInterstitialPlacement)) << "reloads after closing";
}

// Counts the frames in which the back key reached the game.
struct BackKeyReader : rt::Component {
  int seen = 0;
  void update() override { seen += runtime().input().backKeyReleased() ? 1 : 0; }
};

TEST(Ads, TheBackKeyClosesAFullScreenAdAndGoesNoFurther) {
  AdsWorld w;
  auto& reader = w.runtime.scenes().keptScene().createObject("Game").addComponent<BackKeyReader>();
  // The control case comes first. It proves the reader does see the key, so a count still at 1 in
  // the end means the ad consumed the second release.
  w.runtime.input().releaseBackKey();
  w.runtime.step(kFrame);
  EXPECT_EQ(reader.seen, 1) << "without an ad the game has the key";

  w.waitUntilLoaded();
  w.manager->ShowInterstitial();
  w.runtime.step(kFrame);
  ASSERT_TRUE(w.overlayShowing());
  w.runtime.input().releaseBackKey();
  w.runtime.step(kFrame);
  EXPECT_FALSE(w.overlayShowing());
  EXPECT_FALSE(w.manager->showingFullScreenAd());
  EXPECT_EQ(reader.seen, 1) << "the ad took the key";
}

// Screen-pixel bounds (left, top, right, bottom) of a rect as drawn.
struct Box {
  float l, t, r, b;
  // The comparisons are strict, so boxes that merely share an edge do not overlap.
  bool overlaps(const Box& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
};
Box boxOf(const rt::Rect& rect) {
  // Starts inside out, so the first corner sets all four sides and the order of corners does not
  // matter. Corners (10, 20), (10, 60), (90, 60) and (90, 20) give {10, 20, 90, 60}.
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& c : rect.screenCorners())
    box = {std::min(box.l, c.x), std::min(box.t, c.y), std::max(box.r, c.x), std::max(box.b, c.y)};
  return box;
}

// The interstitial's caption stays clear of its art (a 540 x 960 picture fitted below the
// caption with its aspect kept: the play button at its bottom, pictures at its top) and of the
// close control, whatever the screen shape.
TEST(Ads, TheInterstitialCaptionStaysClearOfTheArt) {
  const struct {
    int width, height;
  } screens[] = {{540, 960}, {720, 1280}, {600, 1300}, {768, 1024}, {1280, 720}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    // A fresh world for each shape, with the size set before the ad is shown, so no layout carries
    // over from the previous screen.
    AdsWorld w;
    w.runtime.setScreenSize(screen.width, screen.height);
    w.waitUntilLoaded();
    w.manager->ShowInterstitial();
    w.runtime.step(kFrame);
    ASSERT_TRUE(w.overlayShowing());
    const Box art = boxOf(w.runtime.findActive("AdArt")->rect());
    // The smaller ratio fits the whole picture into the rect with its aspect kept, and the next
    // line centres it. An art rect of 1080 x 960 at the origin gives scale min(2, 1) = 1, left
    // (1080 - 540) / 2 = 270 and top 0.
    const float scale = std::min((art.r - art.l) / 540.0f, (art.b - art.t) / 960.0f);
    const float left = (art.l + art.r - 540 * scale) / 2, top = (art.t + art.b - 960 * scale) / 2;
    // The button: a circle of radius 44 at (270, 890) with a 5.3 stroke, in art units.
    const float reach = 44 + 5.3f / 2;
    // Half the stroke lies outside the circle, so reach is 46.65. In art units the button spans
    // 223.35 to 316.65 across and 843.35 to 936.65 down.
    const Box button{left + (270 - reach) * scale, top + (890 - reach) * scale, left + (270 + reach) * scale,
                     top + (890 + reach) * scale};
    const Box picture{left, top, left + 540 * scale, top + 960 * scale};
    const Box caption = boxOf(w.runtime.findActive("AdCaption")->rect());
    EXPECT_FALSE(caption.overlaps(button));
    EXPECT_FALSE(caption.overlaps(picture));
    // One side is enough, because a picture with a fixed aspect cannot fill both on every shape.
    // On 1280 x 720 a picture 504 high passes although it is only 283.5 wide.
    EXPECT_TRUE(picture.r - picture.l >= screen.width * 0.8f || picture.b - picture.t >= screen.height * 0.7f)
        << "the art still fills most of the screen";
    // Half a pixel is allowed for rounding at the bottom edge.
    EXPECT_LE(picture.b, screen.height + 0.5f);
    EXPECT_FALSE(caption.overlaps(boxOf(w.runtime.findActive(ads::OverlayPresenter::kCloseButtonName)->rect())));
    EXPECT_GE(caption.t, 0);
  }
}

TEST(Ads, RewardedVideoReportsEachOutcomeOnceHalfASecondLater) {
  enum class Action { WatchToEnd, CloseEarly, CannotDraw };
  const std::pair<Action, Outcome> cases[] = {
      {Action::WatchToEnd, {true, 75}},
      {Action::CloseEarly, {false, 0}},
      {Action::CannotDraw, {false, 0}},
  };
  for (auto [action, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(action));
    // A null presenter makes addManager leave the network's own one in place; only the CannotDraw
    // case replaces it.
    AdsWorld w(true, action == Action::CannotDraw ? std::make_unique<RefusingPresenter>() : nullptr);
    w.waitUntilLoaded();
    ASSERT_TRUE(w.manager->rewardVideoReady());
    w.requestReward();
    w.runtime.step(kFrame);
    if (action != Action::CannotDraw) {
      ASSERT_TRUE(w.overlayShowing());
      // Watching to the end does not close the ad. Both drawn cases end with a tap, and only the
      // time before it decides the outcome.
      if (action == Action::WatchToEnd) w.runtime.advance(w.manager->network().timings().rewardedLengthSeconds);
      w.tapClose();
    }
    // With the frame already stepped, about 0.42 s have passed since the close or the failed show,
    // still under the half second. The next 0.2 s cross it.
    w.runtime.advance(0.4);
    EXPECT_TRUE(w.outcomes.empty()) << "nothing before the half second";
    w.runtime.advance(0.2);
    // Five more seconds give a second report time to appear, which the exact list comparison below
    // would catch.
    w.runtime.advance(5.0);
    EXPECT_EQ(w.outcomes, std::vector<Outcome>{expected});
  }
}

TEST(Ads, AnIdleWindowRunsFramesWhileTheRewardCountsDownAndWakesForTheResult) {
  AdsWorld w;
  w.waitUntilLoaded();
  w.requestReward();
  w.runtime.step(kFrame);
  ASSERT_TRUE(w.overlayShowing());
  rt::DrawList shown;
  w.runtime.frames().presented(shown);  // as a window that has presented what it shows
  w.runtime.advance(1.0);
  // Zero means the next frame is wanted at once, so a window may not sleep while the countdown is
  // on screen.
  EXPECT_EQ(w.runtime.frames().idleFor(), 0.0) << "the reward countdown moves";
  w.tapClose();
  w.runtime.advance(0.1);
  auto idle = w.runtime.frames().idleFor();
  ASSERT_TRUE(idle) << "the skipped result is due half a second after the close";
  // 0.5 s less the 0.1 s just advanced leaves 0.4. The tolerance of 0.02 covers the one frame of
  // about 0.017 s that tapClose steps.
  EXPECT_NEAR(*idle, 0.4, 0.02);
  // Advancing by exactly the reported time must deliver the result, or a window sleeping that long
  // would wake too early.
  w.runtime.advance(*idle);
  EXPECT_EQ(w.outcomes, (std::vector<Outcome>{{false, 0}}));
}

TEST(Ads, RewardedRequestWithNothingReadyAnswersAtOnce) {
  AdsWorld w;
  std::vector<bool> readiness;
  auto sub = AdsManager::OnRewardAdLoadedEvent.add([&](bool ready) { readiness.push_back(ready); });
  w.requestReward();
  // No frame is stepped between the request and this check, so the answer has to come from within
  // the call itself.
  EXPECT_EQ(w.outcomes, (std::vector<Outcome>{Outcome{false, 0}}));
  EXPECT_EQ(readiness, std::vector<bool>{false});
  EXPECT_FALSE(AdsManager::rewardAdCallback) << "the answered caller is not kept";

  w.runtime.advance(5.1);
  // The first entry comes from the refused request, the second from the poll. Comparing the whole
  // list also rules out repeated events.
  EXPECT_EQ(readiness, (std::vector<bool>{false, true})) << "the poll reports the loaded video after 5 s";
}

TEST(Ads, BannerShowsOnceLoadedAlongTheBottomWhateverTheSwitch) {
  AdsWorld w(/*adsEnabled=*/false);
  EXPECT_FALSE(w.runtime.findActive("AdBanner"));
  w.runtime.advance(3.0);
  auto* banner = w.runtime.findActive("AdBanner");
  ASSERT_TRUE(banner) << "the loaded banner shows even with ads switched off";
  auto corners = banner->rect().worldCorners();
  // The canvas height is in the same units as the banner's corners, which the screen's pixel
  // height need not be.
  float screenHeight = w.runtime.scenes().keptScene().find(ads::OverlayPresenter::kCanvasName)->rect().size().y;
  // World y grows upwards here, unlike in Box: corner 0 lies on the bottom edge and corner 1 at
  // the top of the strip.
  EXPECT_NEAR(corners[0].y, 0, 0.01);
  EXPECT_NEAR(corners[1].y, screenHeight * ads::kBannerHeightFraction, 0.5) << "a strip, not more";

  // The switch gates the public operations: none of them does anything.
  w.manager->HideBanner();
  w.manager->ShowInterstitial();
  w.requestReward();
  w.runtime.step(kFrame);
  EXPECT_TRUE(w.runtime.findActive("AdBanner"));
  EXPECT_FALSE(w.overlayShowing());
  // With the switch off the caller gets no answer at all, whereas a request with ads on but
  // nothing ready is answered with false at once.
  EXPECT_TRUE(w.outcomes.empty());
  EXPECT_FALSE(AdsManager::rewardAdCallback) << "not even stored";
}

TEST(Ads, ASecondManagerDestroysItselfWithoutStartingTheNetwork) {
  AdsWorld w;
  auto& second = w.addManager();
  EXPECT_EQ(AdsManager::instance(), w.manager);
  // `second` is read only before the step below: its object is removed by the end of that frame,
  // and the reference must not be used afterwards.
  EXPECT_FALSE(second.network().isInitialized());
  EXPECT_FALSE(second.didInitializeAdsManager());
  w.runtime.step(kFrame);
  int managers = 0;
  // addManager creates its objects as roots of the kept scene, so counting there finds both
  // managers if the second one survived.
  for (const auto& root : w.runtime.scenes().keptScene().roots())
    if (root->getComponent<AdsManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_TRUE(w.manager->network().isInitialized());
}
