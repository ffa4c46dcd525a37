#include <gtest/gtest.h>

#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/ScrollView.h"
#include "runtime/UIScaler.h"

using namespace rt;

namespace {

// A 540x960 screen with one root (no scaler: 1 UI unit = 1 pixel).
struct LayoutTest : ::testing::Test {
  Runtime rt;
  Scene* scene = nullptr;
  SceneObject* root = nullptr;
  void SetUp() override {
    rt.scenes().registerScene(0, "S", [this](Scene& s) {
      scene = &s;
      root = &s.createObject("Canvas");
    });
    rt.scenes().loadScene(0);
  }
};

void expectNear(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

}  // namespace

TEST_F(LayoutTest, RootCoversTheScreenAndStretchAnchorsFollowOffsets) {
  // The root's pivot lies in its centre, so its own rect starts at minus half the size: -540/2 =
  // -270 and -960/2 = -480.
  EXPECT_EQ(root->rect().rect(), (RectF{-270, -480, 540, 960}));
  Rect& r = root->createChild("Panel").rect();
  // With anchors on the parent's opposite corners the offsets are insets: width 540 - 10 - 30 =
  // 500, height 960 - 20 - 40 = 900.
  r.setAnchors({0, 0}, {1, 1});
  r.setOffsetMin({10, 20});
  r.setOffsetMax({-30, -40});
  expectNear(r.size(), {500, 900}, "size");
  expectNear(r.offsetMin(), {10, 20}, "offsetMin reads back");
  expectNear(r.offsetMax(), {-30, -40}, "offsetMax reads back");
  auto w = r.worldCorners();  // world origin: bottom-left of the screen
  expectNear(w[0], {10, 20}, "bottom-left");
  expectNear(w[2], {510, 920}, "top-right");
  auto s = r.screenCorners();  // y down
  expectNear(s[0], {10, 940}, "bottom-left on screen");
  expectNear(s[2], {510, 40}, "top-right on screen");
}

TEST_F(LayoutTest, OffsetSettersKeepTheOppositeEdgeForAnyPivot) {
  for (Vec2 pivot : {Vec2{0, 0}, Vec2{0.5f, 0.5f}, Vec2{0, 1}, Vec2{0.25f, 0.75f}}) {
    Rect& r = root->createChild("Cell").rect();
    // Anchors span the parent's width at its top edge, so the width is 540 plus sizeDelta.x and
    // the height is sizeDelta.y alone.
    r.setAnchors({0, 1}, {1, 1});
    r.setPivot(pivot);
    r.setSizeDelta({0, 200});
    r.setAnchoredPosition({0, -300});
    Vec2 maxBefore = r.offsetMax();
    // A moved edge changes the size, and the anchored position must shift by a pivot-dependent
    // share or the opposite edge would move too. The width goes from 540 to 520 here and to 500
    // after the second setter.
    r.setOffsetMin({20, r.offsetMin().y});
    expectNear(r.offsetMax(), maxBefore, "upper edge kept");
    EXPECT_NEAR(r.offsetMin().x, 20, 1e-3f);
    Vec2 minBefore = r.offsetMin();
    r.setOffsetMax({-20, r.offsetMax().y});
    expectNear(r.offsetMin(), minBefore, "lower edge kept");
    EXPECT_NEAR(r.size().x, 500, 1e-3f);
    EXPECT_NEAR(r.size().y, 200, 1e-3f);
  }
}

TEST_F(LayoutTest, PivotPlacesLocalCornersAndAnchoredPositionOffsetsFromTheAnchor) {
  Rect& r = root->createChild("Cell").rect();
  r.setAnchors({0, 1}, {0, 1});  // top-left corner of the parent
  r.setPivot({0, 1});
  r.setSizeDelta({200, 100});
  r.setAnchoredPosition({30, -40});
  auto lc = r.localCorners();
  expectNear(lc[0], {0, -100}, "bottom-left");
  expectNear(lc[1], {0, 0}, "top-left");
  expectNear(lc[2], {200, 0}, "top-right");
  expectNear(lc[3], {200, -100}, "bottom-right");
  // Left/top of a cell as a list computes them: anchored position plus a local corner.
  EXPECT_NEAR(r.anchoredPosition().x + lc[0].x, 30, 1e-4f);
  EXPECT_NEAR(r.anchoredPosition().y + lc[1].y, -40, 1e-4f);
  // The anchor is at (0, 960) in the world, so adding (30, -40) gives (30, 920).
  expectNear(r.worldCorners()[1], {30, 920}, "top-left in world");
}

TEST_F(LayoutTest, ScaleAndRotationTurnAboutThePivot) {
  Rect& r = root->createChild("Card").rect();
  r.setSizeDelta({100, 50});
  r.setLocalScale({2, 2, 1});
  r.setLocalRotation(90);
  auto w = r.worldCorners();
  Vec2 c{270, 480};  // centre of the screen: anchors and pivot at 0.5
  // Corner (-50, -25) is first scaled to (-100, -50); a counter-clockwise quarter turn maps (x, y)
  // to (-y, x), giving (50, -100).
  expectNear(w[0], c + Vec2{50, -100}, "bottom-left after 90 degrees");
  expectNear(w[2], c + Vec2{-50, 100}, "top-right after 90 degrees");
  EXPECT_EQ(r.localCorners()[0], (Vec2{-50, -25})) << "local corners ignore scale and rotation";

  r.setLocalRotation(0);
  r.setLocalEulerAngles({0, 60, 0});  // seen head-on a 60 degree tilt halves the width
  // The scale of 2 still applies: 100 * 2 * cos 60 = 100.
  EXPECT_NEAR(r.worldCorners()[2].x - r.worldCorners()[0].x, 100, 1e-3f);
}

TEST_F(LayoutTest, ReparentingKeepsTheOnScreenPlacementWhenAsked) {
  auto& a = root->createChild("A");
  a.rect().setAnchoredPosition({-100, 200});
  a.rect().setLocalScale({0.5f, 0.5f, 1});
  a.rect().setLocalRotation(30);
  auto& b = root->createChild("B");
  b.rect().setAnchoredPosition({120, -50});
  auto& card = a.createChild("Card");
  card.rect().setSizeDelta({80, 120});
  card.rect().setAnchoredPosition({40, 10});
  auto before = card.rect().worldCorners();
  // A is scaled and turned while B is neither, so the card must take over A's 0.5 and 30 degrees
  // itself for its corners to stay put.
  card.setParent(&b, true);
  auto after = card.rect().worldCorners();
  for (int i = 0; i < 4; ++i) expectNear(after[i], before[i], "corner kept");
  EXPECT_NEAR(card.rect().localScale().x, 0.5f, 1e-4f);
  EXPECT_NEAR(card.rect().localRotation(), 30, 1e-3f);

  Vec2 local = card.rect().anchoredPosition();
  card.setParent(&a, false);
  EXPECT_EQ(card.rect().anchoredPosition(), local) << "without keepWorldPosition local values stay";
}

TEST_F(LayoutTest, UIScalerSetsTheRootsUnitsFromTheScreen) {
  struct Case {
    int w, h;
    float match, factor;
  };
  auto& scaler = root->addComponent<UIScaler>(Vec2{1080, 1920}, 0.5f);
  for (Case c : {Case{540, 960, 0.5f, 0.5f}, Case{1080, 960, 0.0f, 1.0f},
                 Case{1080, 960, 1.0f, 0.5f}, Case{1080, 960, 0.5f, 0.70710677f}}) {
    rt.setScreenSize(c.w, c.h);
    scaler.setMatchWidthOrHeight(c.match);
    EXPECT_NEAR(root->rect().scaleFactor(), c.factor, 1e-5f) << c.w << "x" << c.h;
    EXPECT_NEAR(root->rect().size().x, c.w / c.factor, 1e-2f);
  }
  // Expand: the reference always fits whole; the spare axis gets more units.
  scaler.setScreenMatchMode(UIScaler::ScreenMatchMode::Expand);
  for (Case c : {Case{540, 960, 0, 0.5f}, Case{720, 1600, 0, 0.6666667f}, Case{1280, 720, 0, 0.375f},
                 Case{768, 1024, 0, 0.5333333f}}) {
    rt.setScreenSize(c.w, c.h);
    EXPECT_NEAR(root->rect().scaleFactor(), c.factor, 1e-5f) << c.w << "x" << c.h;
    EXPECT_GE(root->rect().size().x + 1e-3f, 1080) << c.w << "x" << c.h;
    EXPECT_GE(root->rect().size().y + 1e-3f, 1920) << c.w << "x" << c.h;
  }
  // A minimum unit size holds a unit at that many density units on a small screen (the root
  // gets fewer units), and a denser screen takes more pixels for it; a big screen keeps its fit.
  scaler.setMinUnitSize(1.0f / 3);
  struct Dense {
    int w, h;
    float density, factor;
  };
  for (Dense c : {Dense{360, 800, 1, 1.0f / 3}, Dense{320, 480, 1, 1.0f / 3}, Dense{320, 480, 2, 2.0f / 3},
                  Dense{1080, 2340, 1, 1.0f}, Dense{1080, 2340, 3, 1.0f}}) {
    rt.setScreenSize(c.w, c.h);
    rt.setDensity(c.density);
    EXPECT_NEAR(root->rect().scaleFactor(), c.factor, 1e-5f) << c.w << "x" << c.h << " at " << c.density;
  }
  rt.setDensity(1);
  scaler.setMinUnitSize(0);
  scaler.setScreenMatchMode(UIScaler::ScreenMatchMode::MatchWidthOrHeight);
  rt.setScreenSize(540, 960);
  scaler.setMatchWidthOrHeight(0.5f);
  Rect& r = root->createChild("Full").rect();
  r.stretchToParent();
  expectNear(r.screenCorners()[2], {540, 0}, "a stretched rect still meets the screen edge");

  LogCapture log;
  rt.setScreenSize(0, 960);
  EXPECT_EQ(rt.screenWidth(), 540) << "a bad size leaves the screen as it was";
  scaler.setReferenceResolution({0, 10});
  EXPECT_EQ(scaler.referenceResolution(), (Vec2{1080, 1920}));
  rt.setDensity(0);
  EXPECT_EQ(rt.density(), 1.0f) << "a bad density leaves it as it was";
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(LayoutTest, AMirroredLayoutReflectsEveryRectInItsParentButNotItsValues) {
  // The same tree laid out left to right and mirrored: each rect's box is the reflection of
  // the other about the screen's centre line, at every depth, and the values set stay.
  auto build = [&](SceneObject& under) {
    Rect& panel = under.createChild("Panel").rect();
    panel.setAnchors({0, 0}, {0.5f, 1});
    panel.setPivot({0, 0.5f});
    panel.setSizeDelta({-40, -100});
    panel.setAnchoredPosition({20, 0});
    Rect& icon = panel.sceneObject().createChild("Icon").rect();
    icon.setAnchors({0, 1}, {0, 1});
    icon.setPivot({0, 1});
    icon.setAnchoredPosition({12, -8});
    icon.setSizeDelta({60, 40});
    icon.setLocalRotation(10);
    return &icon;
  };
  Rect* ltr = build(*root);
  SceneObject& other = scene->createObject("Mirrored");
  other.rect().setMirrored(true);
  Rect* rtl = build(other);
  EXPECT_TRUE(rtl->mirrored()) << "children made under a mirrored rect are mirrored";
  auto a = ltr->screenCorners(), b = rtl->screenCorners();
  for (int i = 0; i < 4; ++i) {
    // Reflection swaps the left and right corners: 0<->3, 1<->2.
    const Vec2 m = b[3 - i];
    EXPECT_NEAR(a[i].x, 540 - m.x, 1e-3f) << "corner " << i;
    EXPECT_NEAR(a[i].y, m.y, 1e-3f) << "corner " << i;
  }
  expectNear(rtl->anchoredPosition(), {12, -8}, "the value set is kept");
  // Moving a rect to a place on screen keeps working when mirrored.
  rtl->setWorldPosition({300, 500});
  expectNear(rtl->worldPosition(), {300, 500}, "setWorldPosition");
  // A child moved under a mirrored parent takes its direction.
  SceneObject& loose = scene->createObject("Loose");
  loose.setParent(&other, true);
  EXPECT_TRUE(loose.rect().mirrored());
}

TEST_F(LayoutTest, AMirroredStripStartsAtItsRightAndScrollsWithinItsContent) {
  // A horizontal strip as the sign-up's avatars: content grows from the line's start.
  SceneObject& strip = root->createChild("Strip");
  strip.rect().setMirrored(true);
  strip.rect().setSizeDelta({400, 100});
  auto& scroll = strip.addComponent<ScrollView>();
  scroll.setHorizontal(true);
  scroll.setVertical(false);
  Rect& content = strip.createChild("Content").rect();
  content.setAnchors({0, 0}, {0, 1});
  content.setPivot({0, 0.5f});
  content.setSizeDelta({1000, 0});
  scroll.setContent(&content);
  auto left = [](const Rect& r) { return r.screenCorners()[0].x; };
  auto right = [](const Rect& r) { return r.screenCorners()[2].x; };
  EXPECT_NEAR(right(content), right(strip.rect()), 1e-3f) << "the start is the right edge";
  for (float at : {0.0f, 0.5f, 1.0f}) {
    scroll.setNormalizedPosition({at, 0});
    EXPECT_NEAR(scroll.normalizedPosition().x, at, 1e-3f);
    EXPECT_LE(left(content), left(strip.rect()) + 1e-3f) << at;
    EXPECT_GE(right(content), right(strip.rect()) - 1e-3f) << at;
  }
  scroll.setNormalizedPosition({0, 0});
  EXPECT_NEAR(right(content), right(strip.rect()), 1e-3f) << "0 is the start";
}
