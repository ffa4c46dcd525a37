/*
 * Checks what buildDrawList makes of a scene's object tree: the paint order, what is left out, and
 * the alpha, corners, fill, clip and font size that reach the commands. The tests hang images and
 * labels under one canvas object, build the list and read its commands by index, so paint order is
 * part of what they check. The list lives in the fixture and is refilled by each build, so a test
 * can change the tree and build again to compare two frames.
 */
#include <gtest/gtest.h>

#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/Runtime.h"
#include "runtime/ScrollView.h"
#include "runtime/TextLabel.h"
#include "runtime/UIDraw.h"
#include "runtime/UIScaler.h"

using namespace rt;

namespace {
struct DrawTest : ::testing::Test {
  Runtime rt;
  SceneObject* root = nullptr;
  DrawList list;
  void SetUp() override {
    // The builder stores the canvas pointer while loadScene() runs; before that root is null.
    rt.scenes().registerScene(0, "S", [this](Scene& s) { root = &s.createObject("Canvas"); });
    rt.scenes().loadScene(0);
  }
  SceneObject& image(SceneObject& parent, const std::string& name, const std::string& sprite) {
    auto& o = parent.createChild(name);
    o.addComponent<Image>(sprite);
    return o;
  }
};
}  // namespace

TEST_F(DrawTest, PaintOrderFollowsSiblingOrderParentsFirstAndSkipsInactive) {
  auto& a = image(*root, "A", "a.svg");
  image(a, "A1", "a1.svg");
  image(*root, "B", "b.svg");
  image(*root, "Off", "off.svg").setActive(false);
  auto& label = root->createChild("Label").addComponent<TextLabel>("Score", 30);
  label.setBold(true);
  buildDrawList(rt, list);
  // Five objects are added below the canvas, and the inactive "Off" gives no command, which leaves
  // four.
  ASSERT_EQ(list.commands.size(), 4u);
  EXPECT_EQ(list.commands[0].quad.sprite, "a.svg");
  EXPECT_EQ(list.commands[1].quad.sprite, "a1.svg");
  EXPECT_EQ(list.commands[2].quad.sprite, "b.svg");
  ASSERT_EQ(list.commands[3].kind, DrawCommand::Kind::Text);
  EXPECT_EQ(list.commands[3].text.text, "Score");
  EXPECT_TRUE(list.commands[3].text.bold);
  EXPECT_EQ(list.width, 540);

  // Moving A to the end turns A, A1, B, Label into B, Label, A, A1.
  a.setAsLastSibling();
  buildDrawList(rt, list);
  EXPECT_EQ(list.commands[0].quad.sprite, "b.svg");
  EXPECT_EQ(list.commands[1].kind, DrawCommand::Kind::Text);
  EXPECT_EQ(list.commands[2].quad.sprite, "a.svg");
  EXPECT_EQ(list.commands[3].quad.sprite, "a1.svg") << "a subtree moves with its parent";
}

TEST_F(DrawTest, AnEmptyLabelIsDrawnOnlyForItsCursor) {
  auto& label = root->createChild("Field").addComponent<TextLabel>("", 30);
  buildDrawList(rt, list);
  EXPECT_TRUE(list.commands.empty());
  // Position 0 counts as a cursor, so the label is now drawn even though its text is still empty.
  label.setCaret(0);
  buildDrawList(rt, list);
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].text.caret, 0);
  // Two Hebrew letters of two UTF-8 bytes each: the cursor at byte 2 stands between them, not at
  // the end.
  label.setText("\u05E9\u05DC");
  label.setCaret(2);
  buildDrawList(rt, list);
  EXPECT_EQ(list.commands.at(0).text.caret, 2) << "the cursor's byte goes to the renderer with the text";
}

TEST_F(DrawTest, AlphaMultipliesDownNestedGroupsAndInvisibleGraphicsAreSkipped) {
  auto& outer = root->createChild("Outer");
  outer.addComponent<AlphaGroup>(0.5f);
  auto& inner = outer.createChild("Inner");
  inner.addComponent<AlphaGroup>(0.5f);
  auto& img = image(inner, "Img", "x.svg");
  img.getComponent<Image>()->setColor({1, 0, 0, 0.8f});
  buildDrawList(rt, list);
  ASSERT_EQ(list.commands.size(), 1u);
  // 0.5 * 0.5 * 0.8 = 0.2: both groups and the image's own alpha multiply, while the colour
  // channels stay as set.
  EXPECT_FLOAT_EQ(list.commands[0].quad.color.a, 0.2f);
  EXPECT_FLOAT_EQ(list.commands[0].quad.color.r, 1.0f);

  // A zero alpha on the outer group removes the image's command altogether, instead of leaving a
  // fully transparent quad in the list.
  outer.getComponent<AlphaGroup>()->setAlpha(0);
  buildDrawList(rt, list);
  EXPECT_TRUE(list.commands.empty());
}

TEST_F(DrawTest, QuadsCarryScreenCornersFillAndScrollViewClip) {
  root->addComponent<UIScaler>(Vec2{1080, 1920}, 0.5f);  // 0.5 px per unit on 540x960
  // An image without a sprite still gets a command, so the viewport takes index 0 and the cell
  // index 1.
  auto& view = image(*root, "View", "");
  view.rect().setSizeDelta({400, 400});
  view.addComponent<ScrollView>();
  auto& cell = image(view, "Cell", "cell.svg");
  cell.rect().setSizeDelta({200, 100});
  auto* img = cell.getComponent<Image>();
  img->setFillMethod(FillMethod::Horizontal);
  img->setFillAmount(1.5f);  // clamped
  auto& text = cell.createChild("T").addComponent<TextLabel>("Hi", 40);
  static_cast<void>(text);
  buildDrawList(rt, list);
  ASSERT_EQ(list.commands.size(), 3u);
  const DrawQuad& viewQuad = list.commands[0].quad;
  EXPECT_FALSE(viewQuad.clip.enabled) << "the viewport itself is not clipped";
  const DrawQuad& q = list.commands[1].quad;
  // At 0.5 px per unit the 200x100 cell is 100x50 px around the screen's centre (270, 480), so x
  // runs from 220 to 320 and y from 455 to 505.
  EXPECT_EQ(q.corners[0], (PointF{220, 505}));  // bottom-left, y down
  EXPECT_EQ(q.corners[2], (PointF{320, 455}));  // top-right
  EXPECT_EQ(q.fill, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(q.fillAmount, 1.0f);
  ASSERT_TRUE(q.clip.enabled);
  // The viewport's 400 units become 200 px around x = 270, so the clip starts at 170 and is 200
  // wide.
  EXPECT_FLOAT_EQ(q.clip.x, 170);
  EXPECT_FLOAT_EQ(q.clip.w, 200);
  EXPECT_FLOAT_EQ(list.commands[2].text.fontSize, 20) << "font size scaled to pixels";
}

TEST_F(DrawTest, RebuildingASteadyFrameReusesTheListsStorage) {
  // The names are long so that their text lies on the heap. A short string may be kept inside the
  // string object itself, and its address would then say nothing about reuse.
  for (int i = 0; i < 20; ++i) image(*root, "I" + std::to_string(i), "art/a_long_sprite_name_" + std::to_string(i) + ".svg");
  buildDrawList(rt, list);
  const auto* data = list.commands.data();
  const char* sprite = list.commands[5].quad.sprite.data();
  buildDrawList(rt, list);
  // Equal addresses mean that the second build wrote into the existing commands and strings rather
  // than freeing and allocating them anew.
  EXPECT_EQ(list.commands.data(), data);
  EXPECT_EQ(list.commands[5].quad.sprite.data(), sprite);
  EXPECT_EQ(list.commands.size(), 20u);
}
