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
#include "runtime/TextLabel.h"
#include "runtime/Translator.h"
#include "services/AdsManager.h"
#include "services/ads/OverlayPresenter.h"

using ads::ShowResult;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Outcome {
  bool completed;
  int amount;
  // Lets the tests compare whole outcome lists, which checks the number of reports as well as
  // their content.
  bool operator==(const Outcome&) const = default;
};

// One headless runtime with one ads manager configured before it wakes, as a scene set-up
// would, and the outcomes its rewarded videos report.
struct AdsWorld {
  rt::Runtime runtime;
  AdsManager* manager = nullptr;
  std::vector<Outcome> outcomes;

  explicit AdsWorld(bool adsEnabled = true, std::unique_ptr<ads::AdPresenter> presenter = {}) {
    // The callback is static and outlives any one world, so a leftover from an earlier test is
    // cleared before this manager exists.
    AdsManager::rewardAdCallback = nullptr;
    manager = &addManager(adsEnabled, std::move(presenter));
  }
  // A stored callback captures this world, so it must not stay behind once the world is gone.
  ~AdsWorld() { AdsManager::rewardAdCallback = nullptr; }

  AdsManager& addManager(bool adsEnabled = true, std::unique_ptr<ads::AdPresenter> presenter = {}) {
    auto& object = runtime.scenes().keptScene().createObject("AdsManager");
    // The object stays inactive until the settings and presenter are in place; activating it
    // earlier would wake the manager with its defaults.
    object.setActive(false);
    auto& m = object.addComponent<AdsManager>();
    m.adsEnabled(adsEnabled);
    // The amount a completed rewarded video has to report; the expected outcomes below repeat it.
    m.rewardAdCoins(75);
    if (presenter) m.network().setPresenter(std::move(presenter));
    object.setActive(true);
    return m;
  }
  void requestReward() {
    manager->ShowRewardVideo([this](bool completed, int amount) { outcomes.push_back({completed, amount}); });
  }
  bool overlayShowing() const { return runtime.findActive(ads::OverlayPresenter::kCloseButtonName) != nullptr; }
  void tapClose() {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
    // checks.
    ASSERT_TRUE(runtime.input().tapObject(ads::OverlayPresenter::kCloseButtonName));
    runtime.step(kFrame);
  }
  // The extra tenth of a second puts the check clearly past the load delay, not on the very frame
  // where it ends.
  void waitUntilLoaded() { runtime.advance(manager->network().timings().contentLoadSeconds + 0.1); }
};

// Cannot draw anything: the network reports the show as failed.
struct RefusingPresenter : ads::AdPresenter {
  // Returns false without calling the result callback, so the network has to produce the failure
  // itself. Banners are accepted, which limits the failure to full-screen ads.
  bool presentFullScreen(const ads::PlacementContent&, float, std::function<void(ShowResult)>) override { return false; }
  bool presentBanner(const std::string&) override { return true; }
  void hideBanner() override {}
};

}  // namespace

TEST(Ads, InterstitialIsSkippedUntilReadyAndClosesWithItsButton) {
  AdsWorld w;
  rt::LogCapture log;
  // Asked before the load delay has passed, so the manager only logs that nothing is ready.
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
  // A second full load delay is needed because the shown creative cannot be used again.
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
  // First a release with no ad up: it proves that the reader works, otherwise an unchanged count
  // later would prove nothing.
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
  bool overlaps(const Box& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
};
Box boxOf(const rt::Rect& rect) {
  // Starts inside out so that the first corner replaces all four sides. Corners spanning x 10 to
  // 110 and y 20 to 70 give {10, 20, 110, 70}; the top is the smaller y.
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& c : rect.screenCorners())
    box = {std::min(box.l, c.x), std::min(box.t, c.y), std::max(box.r, c.x), std::max(box.b, c.y)};
  return box;
}

// Rects that only touch (to rounding) do not overlap.
bool overlap(const Box& a, const Box& b) {
  // Half a pixel of tolerance: if one box ends at 100 and the next starts at 99.7, then 99.7 + 0.5
  // is not below 100 and they count as apart. A start at 99 would overlap, given that they also
  // meet in the other direction.
  constexpr float kTouch = 0.5f;
  return a.l + kTouch < b.r && b.l + kTouch < a.r && a.t + kTouch < b.b && b.t + kTouch < a.b;
}

bool inside(const Box& inner, const Box& outer) {
  // The same half pixel works outwards here: on a screen 360 wide, a right edge at 360.4 still
  // counts as inside.
  return inner.l >= outer.l - 0.5f && inner.t >= outer.t - 0.5f && inner.r <= outer.r + 0.5f && inner.b <= outer.b + 0.5f;
}

// The text of label `child` of the showing object `parent`; "(none)" without one.
std::string textOf(AdsWorld& w, const char* parent, const char* child) {
  // Each lookup tolerates a missing object, so an absent label shows up as a failed text
  // comparison instead of a null dereference.
  auto* p = w.runtime.findActive(parent);
  auto* o = p ? p->findChild(child) : nullptr;
  auto* label = o ? o->getComponent<rt::TextLabel>() : nullptr;
  return label ? label->text() : "(none)";
}

// The interstitial's caption, close control and two games (picture, title, line) all lie on the
// screen and apart, whatever its shape: stacked on a tall screen, side by side on a wide one.
TEST(Ads, TheInterstitialLaysOutItsGamesApartOnEveryScreen) {
  // Tall and wide shapes are mixed and none is square, so comparing width with height settles
  // which arrangement to expect.
  const struct {
    int width, height;
  } screens[] = {{360, 640}, {360, 800}, {540, 960}, {768, 1024}, {1280, 720}, {844, 390}, {2048, 1536}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    AdsWorld w;
    w.runtime.setScreenSize(screen.width, screen.height);
    w.waitUntilLoaded();
    w.manager->ShowInterstitial();
    w.runtime.step(kFrame);
    ASSERT_TRUE(w.overlayShowing());
    std::vector<std::pair<std::string, Box>> parts;
    for (const char* name : {"AdCaption", ads::OverlayPresenter::kCloseButtonName})
      parts.emplace_back(name, boxOf(w.runtime.findActive(name)->rect()));
    std::vector<Box> pictures;
    for (const char* game : {"AdGame1", "AdGame2"})
      for (const char* part : {"Picture", "Title", "Line"}) {
        auto* o = w.runtime.findActive(game)->findChild(part);
        parts.emplace_back(std::string(game) + "/" + part, boxOf(o->rect()));
        // Kept in game order as well: index 0 is the first game's picture and index 1 the second's
        // in the arrangement checks below.
        if (std::string(part) == "Picture") pictures.push_back(parts.back().second);
        if (auto* label = o->getComponent<rt::TextLabel>()) {
          EXPECT_FALSE(label->text().empty()) << game << "/" << part;
        }
      }
    const Box screenBox{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(inside(parts[i].second, screenBox)) << parts[i].first << " off the screen";
      // Starting at i + 1 compares each pair once: the caption, the close control and six game
      // parts make 8 boxes and 28 pairs.
      for (std::size_t k = i + 1; k < parts.size(); ++k)
        EXPECT_FALSE(overlap(parts[i].second, parts[k].second)) << parts[i].first << " over " << parts[k].first;
    }
    const bool sideBySide = screen.width > screen.height;
    // Comparing with the flag tests both directions. At 1280x720 the second picture must start
    // right of the first and must not start below it; at 360x640 it is the other way round.
    EXPECT_EQ(pictures[1].l >= pictures[0].r, sideBySide) << "the second game beside the first";
    EXPECT_EQ(pictures[1].t >= pictures[0].b, !sideBySide) << "the second game under the first";
  }
}

// The banner's words sit between its picture and its play mark inside the strip, and both ads
// speak the language chosen since the ad canvas was made.
TEST(Ads, TheAdsWordsFitTheirPlacesInThePlayersLanguage) {
  AdsWorld w;
  // Without loaded translations the German half of the test could not tell a translated text from
  // an untranslated one.
  ASSERT_GT(w.runtime.translator().loadFolder(std::string(MEMORY_ASSETS) + "/locale"), 0);
  w.runtime.setScreenSize(360, 800);
  w.runtime.advance(3.0);
  ASSERT_TRUE(w.runtime.findActive("AdBanner"));
  const Box strip = boxOf(w.runtime.findActive("AdBanner")->rect());
  const Box picture = boxOf(w.runtime.findActive("AdBannerPicture")->rect());
  const Box play = boxOf(w.runtime.findActive("AdBannerPlay")->rect());
  for (const char* name : {"AdBannerTitle", "AdBannerLine"}) {
    SCOPED_TRACE(name);
    const Box words = boxOf(w.runtime.findActive(name)->rect());
    EXPECT_TRUE(inside(words, strip));
    EXPECT_GE(words.l, picture.r);
    EXPECT_LE(words.r, play.l);
    // At least 40 percent of the strip's width, so a strip 360 pixels wide must leave 144 for the
    // words.
    EXPECT_GE(words.r - words.l, (strip.r - strip.l) * 0.4f) << "room for the words";
  }
  EXPECT_TRUE(inside(picture, strip) && inside(play, strip));
  const std::string english = textOf(w, "AdBannerWords", "AdBannerLine");
  EXPECT_EQ(english, "Slide tiles, match rows");

  ASSERT_TRUE(w.runtime.translator().setLanguage("de"));
  // The banner is already up with English words, so it is taken down and shown again after the
  // language change. The interstitial is shown for the first time after it.
  w.manager->HideBanner();
  w.runtime.step(kFrame);
  w.manager->ShowBanner();
  w.waitUntilLoaded();
  w.manager->ShowInterstitial();
  w.runtime.step(kFrame);
  ASSERT_TRUE(w.overlayShowing());
  const std::string german = textOf(w, "AdBannerWords", "AdBannerLine");
  EXPECT_EQ(german, rt::tr("Slide tiles, match rows"));
  // Needed beside the check above, which would also pass if the lookup simply gave the English
  // text back.
  EXPECT_NE(german, english);
  EXPECT_NE(textOf(w, "AdGame2", "Line"), "Pop bubbles in threes, free to play");
  // A missing label would satisfy the inequality above as well, so its placeholder is ruled out
  // separately.
  EXPECT_NE(textOf(w, "AdGame2", "Line"), "(none)");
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
    AdsWorld w(true, action == Action::CannotDraw ? std::make_unique<RefusingPresenter>() : nullptr);
    w.waitUntilLoaded();
    // The refusing presenter does not affect readiness: its failure appears only when the video is
    // to be shown.
    ASSERT_TRUE(w.manager->rewardVideoReady());
    w.requestReward();
    w.runtime.step(kFrame);
    if (action != Action::CannotDraw) {
      ASSERT_TRUE(w.overlayShowing());
      // Even a fully watched video reports only after the close control is tapped. Closing early
      // differs just in leaving out this wait, so only a frame has passed.
      if (action == Action::WatchToEnd) w.runtime.advance(w.manager->network().timings().rewardedLengthSeconds);
      w.tapClose();
    }
    // With the frame stepped just before, about 0.417 s have passed, still short of the half
    // second. The next 0.2 s bring it to about 0.617 s.
    w.runtime.advance(0.4);
    EXPECT_TRUE(w.outcomes.empty()) << "nothing before the half second";
    w.runtime.advance(0.2);
    // Long enough for a second report to turn up, which would make the list longer than the single
    // expected outcome.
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
  EXPECT_EQ(w.runtime.frames().idleFor(), 0.0) << "the reward countdown moves";
  w.tapClose();
  w.runtime.advance(0.1);
  auto idle = w.runtime.frames().idleFor();
  ASSERT_TRUE(idle) << "the skipped result is due half a second after the close";
  // The closing frame and the 0.1 s are already spent, so between 0.383 s and 0.4 s remain,
  // depending on when in that frame the delay began. Both lie within the 0.02 s margin.
  EXPECT_NEAR(*idle, 0.4, 0.02);
  // Advancing by exactly the reported time must deliver the result; a wake-up time that was too
  // short would leave the list empty here.
  w.runtime.advance(*idle);
  EXPECT_EQ(w.outcomes, (std::vector<Outcome>{{false, 0}}));
}

TEST(Ads, RewardedRequestWithNothingReadyAnswersAtOnce) {
  AdsWorld w;
  std::vector<bool> readiness;
  auto sub = AdsManager::OnRewardAdLoadedEvent.add([&](bool ready) { readiness.push_back(ready); });
  w.requestReward();
  // No frame is stepped between the request and this check, so the answer has to come from inside
  // the call itself.
  EXPECT_EQ(w.outcomes, (std::vector<Outcome>{Outcome{false, 0}}));
  EXPECT_EQ(readiness, std::vector<bool>{false});
  EXPECT_FALSE(AdsManager::rewardAdCallback) << "the answered caller is not kept";

  w.runtime.advance(5.1);
  EXPECT_EQ(readiness, (std::vector<bool>{false, true})) << "the poll reports the loaded video after 5 s";
}

TEST(Ads, BannerShowsOnceLoadedAlongTheBottomWhateverTheSwitch) {
  AdsWorld w(/*adsEnabled=*/false);
  EXPECT_FALSE(w.runtime.findActive("AdBanner"));
  w.runtime.advance(3.0);
  auto* banner = w.runtime.findActive("AdBanner");
  ASSERT_TRUE(banner) << "the loaded banner shows even with ads switched off";
  auto corners = banner->rect().worldCorners();
  float screenHeight = w.runtime.scenes().keptScene().find(ads::OverlayPresenter::kCanvasName)->rect().size().y;
  // World y grows upwards, unlike in the pixel boxes above: corner 0 lies on the bottom edge, and
  // corner 1 gives the strip's height.
  EXPECT_NEAR(corners[0].y, 0, 0.01);
  EXPECT_NEAR(corners[1].y, screenHeight * ads::kBannerHeightFraction, 0.5) << "a strip, not more";

  // The switch gates the public operations: none of them does anything.
  w.manager->HideBanner();
  w.manager->ShowInterstitial();
  w.requestReward();
  w.runtime.step(kFrame);
  EXPECT_TRUE(w.runtime.findActive("AdBanner"));
  EXPECT_FALSE(w.overlayShowing());
  // With ads switched off the caller gets no answer at all, whereas a request that merely finds
  // nothing ready is answered with {false, 0}.
  EXPECT_TRUE(w.outcomes.empty());
  EXPECT_FALSE(AdsManager::rewardAdCallback) << "not even stored";
}

TEST(Ads, ASecondManagerDestroysItselfWithoutStartingTheNetwork) {
  AdsWorld w;
  // The second object wakes inside this call, so its refusal to initialise can be checked before
  // any frame runs.
  auto& second = w.addManager();
  EXPECT_EQ(AdsManager::instance(), w.manager);
  EXPECT_FALSE(second.network().isInitialized());
  EXPECT_FALSE(second.didInitializeAdsManager());
  // The duplicate goes away during this frame, so `second` must not be used after it.
  w.runtime.step(kFrame);
  int managers = 0;
  for (const auto& root : w.runtime.scenes().keptScene().roots())
    if (root->getComponent<AdsManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_TRUE(w.manager->network().isInitialized());
}

TEST(Ads, TheNetworkTellsWhenAFullScreenAdStartsAndStopsShowing) {
  struct Case {
    bool refusing;
    // What has been told once the show was requested and one frame has run. A refused show is
    // still announced and then withdrawn, hence true followed by false.
    std::vector<bool> afterShow;
  };
  for (const Case& c : {Case{false, {true}}, Case{true, {true, false}}}) {
    AdsWorld w(true, c.refusing ? std::make_unique<RefusingPresenter>() : nullptr);
    std::vector<bool> told;
    w.manager->network().onShowingChanged = [&](bool showing) {
      told.push_back(showing);
      // The manager's own state must already have changed when the callback runs, so a listener
      // may query it from there.
      EXPECT_EQ(showing, w.manager->showingFullScreenAd());
    };
    w.waitUntilLoaded();
    w.manager->ShowInterstitial();
    w.runtime.step(kFrame);
    EXPECT_EQ(told, c.afterShow) << (c.refusing ? "a show the presenter cannot draw" : "a show");
    // A refused show has no close control to tap, and its false has already been counted.
    if (c.refusing) continue;
    w.tapClose();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
  }
}
