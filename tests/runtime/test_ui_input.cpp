/*
 * Drives the UI through simulated pointers and keys and checks which object is hit, which events
 * fire and what is drawn. Tests build boxes under one root, send input to the runtime and then
 * call step or advance before reading clicks, focus or scroll reports. Two coordinate systems meet
 * here: boxes are placed with y up, while pointer input uses screen points with y down. The scroll
 * tests extend the basic fixture with a list, and local components record what reaches them frame
 * by frame.
 */
#include <gtest/gtest.h>

#include "runtime/AlphaGroup.h"
#include "runtime/Button.h"
#include "runtime/HitTest.h"
#include "runtime/Image.h"
#include "runtime/Runtime.h"
#include "runtime/ScrollView.h"
#include "runtime/KeyHandler.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "runtime/UIDraw.h"

using namespace rt;

namespace {

// A 540x960 screen, one root; boxes are placed by their centre in UI units (y up), so the
// screen point of UI (x, y) is (x, 960 - y).
struct UITest : ::testing::Test {
  Runtime rt;
  // Filled in by the scene's build callback, so it is null until loadScene has run in SetUp.
  SceneObject* root = nullptr;
  void SetUp() override {
    rt.scenes().registerScene(0, "S", [this](Scene& s) { root = &s.createObject("Canvas"); });
    rt.scenes().loadScene(0);
  }
  // Both anchors sit at the parent's lower-left corner, so under a root or window that fills the
  // screen, the centre is also the UI position on screen. The Image is what makes the box a target
  // for hit tests.
  SceneObject& box(SceneObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
    auto& o = parent.createChild(name);
    o.rect().setAnchors({0, 0}, {0, 0});
    o.rect().setAnchoredPosition(centre);
    o.rect().setSizeDelta(size);
    o.addComponent<Image>();
    return o;
  }
  // Takes y up like box() and flips it for hitTest; pointer events sent through input need the
  // flipped value written out, so UI y 200 becomes 760.
  SceneObject* hitAt(float x, float yUp) { return hitTest(rt, {x, 960 - yUp}).object; }
  // The counter is captured by reference, so it must outlive the last step that can deliver a
  // click.
  Button& button(SceneObject& parent, const std::string& name, Vec2 centre, int& clicks) {
    auto& b = box(parent, name, centre, {100, 100}).addComponent<Button>();
    subs.push_back(b.onClick.add([&clicks] { ++clicks; }));
    return b;
  }
  // Declared after the runtime and therefore destroyed before it, so the subscriptions go while
  // the objects they listen to still exist.
  std::vector<Subscription> subs;
};

}  // namespace

TEST_F(UITest, TopmostVisibleTargetWinsAndInactiveOrNonTargetsAreIgnored) {
  auto& back = box(*root, "Back", {200, 200}, {200, 200});
  auto& front = box(*root, "Front", {250, 200}, {200, 200});
  // Back spans x 100 to 300 and Front 150 to 350, so 120 lies on Back alone and 250 on both.
  EXPECT_EQ(hitAt(120, 200), &back);
  EXPECT_EQ(hitAt(250, 200), &front) << "later sibling on top";
  front.setActive(false);
  EXPECT_EQ(hitAt(250, 200), &back);
  front.setActive(true);
  front.getComponent<Image>()->setRaycastTarget(false);
  EXPECT_EQ(hitAt(250, 200), &back);
  // The order is changed while Front is still no target; once it is one again, only the sibling
  // order can decide the hit.
  back.setAsLastSibling();
  front.getComponent<Image>()->setRaycastTarget(true);
  EXPECT_EQ(hitAt(250, 200), &back) << "moved to last sibling: now on top";
  EXPECT_EQ(hitAt(500, 900), nullptr);

  auto& turned = box(*root, "Turned", {400, 600}, {200, 20});
  // The quarter turn makes the 200 by 20 bar cover x 390 to 410 and y 500 to 700. So (400, 680) is
  // now inside, and (480, 600), which the unturned bar would cover, is outside.
  turned.rect().setLocalRotation(90);
  EXPECT_EQ(hitAt(400, 680), &turned) << "hit test follows rotation";
  EXPECT_EQ(hitAt(480, 600), nullptr);
}

TEST_F(UITest, AlphaGroupsPassHitsThroughOrSwallowThem) {
  int clicks = 0;
  button(*root, "Under", {200, 200}, clicks);
  // The overlay has an Image but no Button: it takes the tap without doing anything with it.
  auto& overlay = box(*root, "Overlay", {200, 200}, {300, 300});
  auto& group = overlay.addComponent<AlphaGroup>();
  rt.input().tapAt(200, 760);
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 0) << "an overlay with a raycast target swallows the tap";

  group.setBlocksRaycasts(false);
  rt.input().tapAt(200, 760);
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 1) << "blocksRaycasts false lets the tap through";

  // With the overlay out of the way, only the group on the button itself can stop the next click.
  overlay.setActive(false);
  root->findChild("Under")->addComponent<AlphaGroup>().setInteractable(false);
  rt.input().tapAt(200, 760);
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 1) << "a non-interactable group keeps its buttons from reacting";
}

TEST_F(UITest, ButtonClicksOnlyWhenReleasedOverItselfAndWhileInteractable) {
  int clicks = 0;
  Button& b = button(*root, "Ok", {200, 200}, clicks);
  auto& in = rt.input();
  in.pointerDown(1, 200, 760);
  // Five units off in each direction is still inside the 100 by 100 button, so the release need
  // not match the press exactly.
  in.pointerUp(1, 205, 755);
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 1);

  in.pointerDown(1, 200, 760);
  in.pointerUp(1, 450, 100);  // released elsewhere
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 1);

  b.setInteractable(false);
  in.tapAt(200, 760);
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 1);
  b.setInteractable(true);
  // The return value tells whether a target of that name was found; the click itself is checked
  // after the next step.
  EXPECT_TRUE(in.tapObject("Ok"));
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(in.tapObject("Missing"));
}

TEST_F(UITest, TapByNamePrefersTheSameNamedControlThatIsNotCovered) {
  int below = 0, above = 0;
  button(*root, "Restart", {100, 100}, below);
  auto& window = box(*root, "Window", {270, 480}, {540, 960});  // covers the first Restart
  // The window fills the screen, so its children use screen-wide UI positions. The two buttons do
  // not overlap: the lower one is covered by the window's own Image, not by its namesake.
  button(window, "Restart", {400, 300}, above);
  auto& in = rt.input();
  EXPECT_TRUE(in.tapObject("Restart"));
  rt.step(1 / 60.0f);
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);

  window.setActive(false);  // uncovered again: the first one is the one a tap reaches
  EXPECT_TRUE(in.tapObject("Restart"));
  rt.step(1 / 60.0f);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);
}

TEST_F(UITest, WithMultiTouchOffASecondTouchIsIgnored) {
  int a = 0, b = 0;
  button(*root, "A", {100, 100}, a);
  button(*root, "B", {400, 100}, b);
  auto& in = rt.input();
  auto tapBothAtOnce = [&] {  // finger 2 lands on B while finger 1 holds A
    in.pointerDown(1, 100, 860);
    in.pointerDown(2, 400, 860);
    in.pointerUp(2, 400, 860);
    in.pointerUp(1, 100, 860);
    rt.step(1 / 60.0f);
  };
  in.setMultiTouchEnabled(false);
  // The ignored second finger must not disturb the first: A still gets its click when finger 1
  // lifts after finger 2.
  tapBothAtOnce();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  in.setMultiTouchEnabled(true);
  tapBothAtOnce();
  // The counters carry on from the first round, so each button has gained exactly one click.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST_F(UITest, BackKeyReadsTrueOnlyDuringTheFrameItWasReleased) {
  // Polls the key once per frame, so the recorded list shows the frame in which the release is
  // visible as well as the frames around it.
  struct Watcher : Component {
    std::vector<bool> seen;
    void update() override { seen.push_back(runtime().input().backKeyReleased()); }
  };
  auto& w = root->addComponent<Watcher>();
  rt.step(1 / 60.0f);
  // Released between the first and second step: the second frame sees it, and the third must
  // already read false.
  rt.input().releaseBackKey();
  rt.step(1 / 60.0f);
  rt.step(1 / 60.0f);
  EXPECT_EQ(w.seen, (std::vector<bool>{false, true, false}));
}

namespace {
// A vertical list: viewport 200 high at the screen centre, content 1000 high pinned to its top.
struct ScrollTest : UITest {
  ScrollView* view = nullptr;
  Rect* content = nullptr;
  std::vector<Vec2> reported;
  int clicks = 0;
  void SetUp() override {
    // Must run first, because it creates the root that the list is attached to.
    UITest::SetUp();
    auto& v = box(*root, "List", {270, 480}, {300, 200});
    view = &v.addComponent<ScrollView>();
    // Without inertia the content stops where the drag leaves it, so the tests can expect exact
    // positions.
    view->setInertia(false);
    auto& c = v.createChild("Content");
    // Stretched across the viewport's width and hung from its top edge by a top-left pivot. The
    // anchored y is then the distance scrolled, from 0 at the top to 1000 - 200 = 800 at the end.
    c.rect().setAnchors({0, 1}, {1, 1});
    c.rect().setPivot({0, 1});
    c.rect().setSizeDelta({0, 1000});
    content = &c.rect();
    view->setContent(content);
    // A cell far below the viewport, and one button inside it.
    box(c, "Hidden", {150, -700}, {100, 100});
    button(c, "Cell", {150, -100}, clicks);
    subs.push_back(view->onValueChanged.add([this](Vec2 p) { reported.push_back(p); }));
    // Lets any report caused by the setup arrive now, so that clearing the list leaves only what
    // the test itself triggers.
    rt.step(1 / 60.0f);
    reported.clear();
  }
};
}  // namespace

TEST_F(ScrollTest, ContentOutsideTheViewportIsClippedFromHits) {
  EXPECT_NEAR(view->normalizedPosition().y, 1.0f, 1e-5f) << "starts at the top";
  // The hidden cell is at UI y = 580 - 700 = -120: off screen anyway; put it just below the
  // viewport instead, where the screen still shows it.
  root->findDescendant("Hidden")->rect().setAnchoredPosition({150, -260});  // UI y 320
  EXPECT_EQ(hitAt(270, 320), nullptr) << "below the viewport: clipped";
  // The centre of the viewport must still be hit, which shows that clipping removes only what lies
  // outside.
  EXPECT_NE(hitAt(270, 480), nullptr);
}

TEST_F(ScrollTest, DragMovesTheContentWithinItsRangeReportsAndCancelsTheClick) {
  auto& in = rt.input();
  in.pointerDown(1, 270, 380);  // on the cell's button (UI y 580 - 100 = 480 -> screen 480)
  in.pointerMove(1, 270, 330);
  in.pointerMove(1, 270, 280);  // 100 px up: content scrolls down the list
  in.pointerUp(1, 270, 280);
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 0) << "a drag is not a click";
  EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3f);
  ASSERT_FALSE(reported.empty());
  // The normalized y runs from 1 at the top to 0 at the end: 100 of the 800 scrollable units gives
  // 0.875.
  EXPECT_NEAR(reported.back().y, 1.0f - 100.0f / 800.0f, 1e-4f);

  in.pointerDown(1, 270, 480);
  in.pointerMove(1, 270, -900);  // far beyond the end
  in.pointerUp(1, 270, -900);
  rt.step(1 / 60.0f);
  EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f) << "clamped to the range";
  EXPECT_NEAR(view->normalizedPosition().y, 0.0f, 1e-5f);
}

TEST_F(ScrollTest, SetNormalizedPositionMovesSilentlyAndLaterMovesReportInUpdate) {
  // Half of the 800 units is 400. The step after it must stay quiet, so the view may not mistake
  // its own change for an outside move.
  view->setNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);
  rt.step(1 / 60.0f);
  EXPECT_TRUE(reported.empty());
  // Moves the content behind the view's back; the next step notices it and reports once, 1 - 200 /
  // 800 = 0.75.
  content->setAnchoredPosition({0, 200});
  rt.step(1 / 60.0f);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(reported[0].y, 0.75f, 1e-5f);
}

TEST_F(ScrollTest, InertiaKeepsTheContentMovingAfterRelease) {
  view->setInertia(true);
  auto& in = rt.input();
  in.pointerDown(1, 270, 480);
  // The drag is split by steps so that it takes game time, 20 px per frame, which gives the
  // release a speed to carry on with.
  in.pointerMove(1, 270, 460);
  rt.step(1 / 60.0f);
  in.pointerMove(1, 270, 440);
  rt.step(1 / 60.0f);
  in.pointerUp(1, 270, 440);
  rt.step(1 / 60.0f);
  float released = content->anchoredPosition().y;
  rt.advance(0.5);
  // Only the direction and the end of the range are checked, not how far the content glides.
  EXPECT_GT(content->anchoredPosition().y, released);
  EXPECT_LE(content->anchoredPosition().y, 800.0f);
}

TEST_F(UITest, TextInputTakesFocusOnTapAndEditsWithinItsLimit) {
  auto& field = box(*root, "NameInput", {270, 480}, {300, 60}).addComponent<TextInput>();
  field.setCharacterLimit(5);
  std::vector<std::string> changes, ends;
  subs.push_back(field.onValueChanged.add([&](const std::string& t) { changes.push_back(t); }));
  subs.push_back(field.onEndEdit.add([&](const std::string& t) { ends.push_back(t); }));
  auto& in = rt.input();
  in.textEntered("ignored");  // nothing focused yet
  in.tapAt(270, 480);
  in.textEntered("Ab");
  in.textEntered("\xF0\x9F\x98\x80");  // one emoji: two UTF-16 units
  // The limit of 5 counts UTF-16 units, not bytes: two letters and the emoji use four, so c fits
  // and d is dropped.
  in.textEntered("cd");                 // only one unit left
  rt.step(1 / 60.0f);
  EXPECT_TRUE(field.focused());
  EXPECT_EQ(field.text(), "Ab\xF0\x9F\x98\x80" "c");
  in.backspace();
  // The first backspace removes c and the second the whole four-byte emoji, never a part of it.
  in.backspace();
  rt.step(1 / 60.0f);
  EXPECT_EQ(field.text(), "Ab");
  in.enter();
  rt.step(1 / 60.0f);
  EXPECT_FALSE(field.focused());
  EXPECT_EQ(ends, (std::vector<std::string>{"Ab"}));
  // Three accepted entries and two backspaces; the text entered before the field had focus is not
  // reported.
  EXPECT_EQ(changes.size(), 5u);

  // Setting the text from code reports a change too, and without waiting for a step.
  field.setText("Zed");
  EXPECT_EQ(changes.back(), "Zed");
  in.tapAt(270, 480);
  in.tapAt(10, 10);  // a tap elsewhere ends the edit
  rt.step(1 / 60.0f);
  EXPECT_EQ(ends.back(), "Zed");
  EXPECT_FALSE(field.focused());
}

namespace {
// Stands for whatever else listens to keys; each entry is the key's number, with an s added when
// shift was held.
struct KeyLog : Component, KeyHandler {
  std::vector<std::string> keys;
  void onKey(Key k, bool shift) override { keys.push_back(std::to_string(int(k)) + (shift ? "s" : "")); }
};
}  // namespace

TEST_F(UITest, TextInputEditsAtItsCursorAndPassesOtherKeysOn) {
  auto& o = box(*root, "NameInput", {270, 480}, {300, 60});
  auto& field = o.addComponent<TextInput>();
  auto& shown = o.createChild("Text").addComponent<TextLabel>();
  field.setTextLabel(&shown);
  auto& keys = root->createChild("Nav").addComponent<KeyLog>();
  field.setCharacterLimit(8);
  field.setText("Zoë Li");
  auto& in = rt.input();
  in.tapAt(270, 480);
  rt.step(1 / 60.0f);
  EXPECT_EQ(field.cursor(), field.text().size()) << "focus puts the cursor at the end";
  EXPECT_EQ(shown.text(), "Zoë Li");
  // Cursor and caret count bytes: this text has six characters but ends at 7, since ë takes two.
  EXPECT_EQ(shown.caret(), int(field.text().size())) << "the label draws the cursor, not a character";
  // Home and three steps right pass Z, o and ë and stop at byte 4; stepping by bytes would end
  // inside the ë.
  for (Key k : {Key::Home, Key::Right, Key::Right, Key::Right}) in.keyDown(k);
  in.textEntered("-");  // after the ë, a two-byte character
  in.keyDown(Key::End);
  in.keyDown(Key::Left);
  in.keyDown(Key::Left);
  in.keyDown(Key::Backspace);  // the space
  in.keyDown(Key::Home);
  in.keyDown(Key::Delete);     // the Z
  // The field holds "oë-Li" by now, five of eight characters, so only "pas" goes in at the start
  // and the cursor ends at 3.
  in.textEntered("pasted!");   // a paste is entered text: only what fits the limit goes in
  rt.step(1 / 60.0f);
  EXPECT_EQ(field.text(), "pasoë-Li");
  EXPECT_EQ(shown.text(), "pasoë-Li");
  EXPECT_EQ(shown.caret(), 3);
  EXPECT_TRUE(keys.keys.empty()) << "editing keys are used up by the field";

  rt.advance(0.5);
  EXPECT_FALSE(field.cursorShown()) << "the cursor blinks by the game clock";
  // A caret of -1 means none is drawn; the field still keeps its focus and its cursor position.
  EXPECT_EQ(shown.caret(), -1);
  EXPECT_EQ(shown.text(), "pasoë-Li") << "the text does not move with the blink";
  rt.advance(0.5);
  EXPECT_TRUE(field.cursorShown());

  in.keyDown(Key::Up);
  in.keyDown(Key::Enter);  // ends the edit, then goes on (a window's default button)
  in.keyDown(Key::Tab, true);
  rt.step(1 / 60.0f);
  EXPECT_FALSE(field.focused());
  EXPECT_EQ(shown.text(), "pasoë-Li");
  EXPECT_EQ(shown.caret(), -1);
  EXPECT_EQ(keys.keys, (std::vector<std::string>{std::to_string(int(Key::Up)), std::to_string(int(Key::Enter)),
                                                 std::to_string(int(Key::Tab)) + "s"}));
}

// The cursor steps over whole user-perceived characters, and arrows follow the text's direction.
TEST_F(UITest, TextInputMovesByGraphemeClusterAndArrowsFollowTheDirection) {
  auto& o = box(*root, "NameInput", {270, 480}, {300, 60});
  auto& field = o.addComponent<TextInput>();
  auto& in = rt.input();
  in.tapAt(270, 480);
  rt.step(1 / 60.0f);
  ASSERT_TRUE(field.focused());
  // A step after each key lets the cursor or text be read before the next key is sent.
  auto press = [&](Key k) {
    in.keyDown(k);
    rt.step(1 / 60.0f);
  };
  // Byte offsets each Left press reaches from the end of a left-to-right text.
  struct Case {
    const char* what;
    std::string text;
    // Offsets are in UTF-8 bytes. The family is three emoji of 4 bytes and two joiners of 3, so
    // the first Left stops at 18, before the letter, and the second passes the whole family to 0.
    std::vector<std::size_t> stops;
  } cases[] = {
      {"family emoji joined by ZWJ, then a letter", "\U0001F469\u200D\U0001F469\u200D\U0001F467a", {18, 0}},
      {"flags pair up", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {8, 0}},
      {"letters with combining marks", "e\u0301a\u0308", {3, 0}},
      {"Devanagari: consonant with vowel sign, virama", "\u0928\u092E\u0938\u094D\u0924\u0947", {12, 6, 3, 0}},
      {"Thai: consonant with vowel sign", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", {12, 9, 3, 0}},
      {"Hangul syllables and jamo", "\uD55C\u1100\u1161", {3, 0}},
      {"skin tone modifier", "\U0001F44D\U0001F3FD!", {8, 0}},
  };
  for (const auto& c : cases) {
    // Relies on setText leaving the cursor at the end of the new text, wherever the previous case
    // left it.
    field.setText(c.text);
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i < c.stops.size(); ++i) {
      press(Key::Left);
      stops.push_back(field.cursor());
    }
    EXPECT_EQ(stops, c.stops) << c.what;
    // One more Left at the start must stay at 0 rather than wrap or run below it.
    press(Key::Left);
    EXPECT_EQ(field.cursor(), 0u) << c.what;
  }

  // Right to left: Left goes forward through the (logical) string, Right back.
  field.setText("\u05E9\u05DC\u05D5\u05DD");  // shalom
  press(Key::Home);
  press(Key::Left);
  // Each Hebrew letter takes two bytes, so one step forward from the start is offset 2.
  EXPECT_EQ(field.cursor(), 2u);
  press(Key::Left);
  press(Key::Right);
  EXPECT_EQ(field.cursor(), 2u);
  // Typing at the cursor keeps logical order; backspace takes a whole joined emoji.
  in.textEntered("\u05D0");
  rt.step(1 / 60.0f);
  EXPECT_EQ(field.text(), "\u05E9\u05D0\u05DC\u05D5\u05DD");
  field.setText("ab\U0001F469\u200D\U0001F469\u200D\U0001F467");
  press(Key::Backspace);
  EXPECT_EQ(field.text(), "ab");
  press(Key::Home);
  field.setText("e\u0301x");
  // Setting the text moved the cursor to the end again, so it has to go back before Delete has
  // anything to remove.
  press(Key::Home);
  press(Key::Delete);
  EXPECT_EQ(field.text(), "x") << "delete takes the letter with its mark";
}

TEST_F(UITest, AButtonIsDrawnDarkerWhileHeldAndALittleDarkerUnderTheMouse) {
  int clicks = 0;
  auto& b = button(*root, "Play", {270, 480}, clicks);
  Image& face = *b.targetImage();
  face.setColor({0.2f, 0.6f, 0.5f, 1});
  auto& in = rt.input();
  // Builds the draw list afresh and finds the button's quad by its left edge, 270 - 100 / 2 = 220.
  // If no quad matches, a default colour comes back.
  auto drawn = [&] {
    DrawList list;
    buildDrawList(rt, list);
    for (const auto& c : list.commands)
      if (c.kind == DrawCommand::Kind::Quad && c.quad.corners[1].x == 220) return c.quad.color;
    return Color{};
  };
  rt.step(1 / 60.0f);
  EXPECT_EQ(drawn(), face.color());
  in.hoverAt(270, 480);
  rt.step(1 / 60.0f);
  EXPECT_TRUE(b.hovered());
  // The tint is multiplied into the face colour only for drawing; green 0.6 is scaled here while
  // face.color() keeps its value.
  EXPECT_NEAR(drawn().g, 0.6f * Button::hoverTint.g, 1e-5);
  in.pointerDown(1, 270, 480);
  rt.step(1 / 60.0f);
  // The mouse is still over the button, yet only the pressed tint applies: the two tints do not
  // add up.
  EXPECT_NEAR(drawn().g, 0.6f * Button::pressedTint.g, 1e-5);
  in.pointerUp(1, 270, 480);
  // Hover is sent separately from the pointer, so moving off after the release does not take back
  // the click.
  in.hoverAt(10, 10);  // the mouse moves off
  rt.step(1 / 60.0f);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.hovered());
  EXPECT_EQ(drawn(), face.color()) << "the game's own colour is untouched";
  b.setInteractable(false);
  // The mouse returns to the disabled button, so the plain colour comes from its state and not
  // from the mouse being elsewhere.
  in.hoverAt(270, 480);
  rt.step(1 / 60.0f);
  EXPECT_EQ(drawn(), face.color()) << "a button that cannot be used shows no hover";
}
