// Window layouts. Cards are centred; content is placed from the card's top edge down.
#include "ui/panels/WindowPanels.h"

#include <algorithm>

#include "runtime/AlphaGroup.h"
#include "runtime/Translator.h"
#include "ui/DefaultButton.h"
#include "ui/panels/PanelKit.h"
#include "ui/SpeechSwitch.h"

using namespace panelkit;

namespace {

// Lays out the guest sign-up, pause, tutorial and rate-us windows from the panelkit helpers. Each
// builder gets its card from windowCard, which also fills the panel's window handle, then adds
// content downwards from the top and buttons upwards from the bottom. The returned panel carries
// the handles; no click handlers are attached here. The guest window starts with an empty-looking
// avatar strip, which addGuestAvatarEntry fills afterwards, one entry per call, using the prefab
// kept in the panel.
constexpr float kAvatarEntry = 184;  // entry size in the strip
constexpr float kAvatarStep = 208;   // entry pitch
constexpr float kStripPad = 16;
const rt::Vec2 kTop{0.5f, 1};
const rt::Vec2 kBottom{0.5f, 0};

// Joins node and label for a line of text on a card. With the default anchor pos.y counts from the
// card's top edge, so lower lines have more negative values.
rt::TextLabel& text(rt::SceneObject& card, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                    const std::string& value, float fontSize, rt::Color color, bool bold = false,
                    rt::Vec2 anchor = kTop) {
  return label(node(card, name, pos, size, anchor), value, fontSize, color, bold);
}

// The prefab's builder, run for the hidden template and again for each avatar added. The pivot is
// on the left edge, so an entry's x position is where it begins. The child must keep the name
// "Picture", because addGuestAvatarEntry finds it by that name to set the sprite.
void buildAvatarEntry(rt::SceneObject& entry, const PanelStyle& s) {
  entry.rect().setAnchors({0, 0.5f}, {0, 0.5f});
  entry.rect().setPivot({0, 0.5f});
  entry.rect().setSizeDelta({kAvatarEntry, kAvatarEntry});
  auto& bg = image(entry, s.roundButtonSprite, s.mist, true);
  auto& b = entry.addComponent<rt::Button>();
  b.setTargetImage(&bg);
  image(node(entry, "Picture", {0, 6}, {150, 150}), "", s.white).setPreserveAspect(true);
}

}  // namespace

// The object's name comes from the type and not from the title, so a translated title does not
// change it.
rt::SceneObject& windowCard(rt::SceneObject& canvas, UIWindows type, float height, const std::string& title,
                            const PanelStyle& s, rt::Handle<UIWindow>& window) {
  auto frame = windowFrame(canvas, toString(type), height, title, s);
  window = &frame.root->addComponent<UIWindow>(type);
  return *frame.card;
}

// The strip holds only the hidden template when this returns; avatars come from later
// addGuestAvatarEntry calls on the same panel.
GuestLoginWindowPanel buildGuestLoginWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  GuestLoginWindowPanel p;
  auto& card = windowCard(canvas, UIWindows::GuestLoginWindow, 1120, rt::tr("Welcome!"), s, p.window);
  text(card, "Subtitle", {0, -160}, {780, 110}, rt::tr("Play as a guest: pick an avatar\nand the name others will see"),
       s.captionSize, s.hint);

  text(card, "AvatarHeading", {0, -300}, {780, 60}, rt::tr("Your avatar"), s.bodySize, s.navy, true);
  auto& strip = node(card, "AvatarStrip", {0, -370}, {800, 240}, kTop);
  image(strip, "", s.mist, true);
  auto& scroll = strip.addComponent<rt::ScrollView>();
  scroll.setHorizontal(true);
  scroll.setVertical(false);
  auto& content = strip.createChild("Content");
  // Anchored to the strip's left edge and stretched over its height, with the pivot on the left:
  // widening the content extends it to the right and leaves the first avatar in place. The zero
  // height in the size means no difference from the strip's height.
  content.rect().setAnchors({0, 0}, {0, 1});
  content.rect().setPivot({0, 0.5f});
  content.rect().setSizeDelta({800, 0});
  scroll.setContent(&content.rect());
  p.guestAvatarsScrollView = &scroll;
  p.guestAvatarsScrollContent = &content.rect();
  // The style is captured by value because the prefab runs again in addGuestAvatarEntry, when the
  // reference s may no longer be valid.
  p.avatarEntryTemplate = rt::Prefab("GuestAvatarTemplate", [s](rt::SceneObject& e) { buildAvatarEntry(e, s); });
  // The template is itself a child of the content, so anything that walks the children meets this
  // inactive object as well as the avatars.
  auto& hidden = p.avatarEntryTemplate.instantiate(content);
  hidden.setActive(false);
  p.guestAvatarTemplate = &hidden;
  p.guestAvatarSelectedColor = s.gold;
  p.guestAvatarDeselectedColor = s.mist;

  text(card, "NameHeading", {0, -660}, {780, 60}, rt::tr("Your name"), s.bodySize, s.navy, true);
  auto& field = node(card, "NameInput", {0, -726}, {720, 144}, kTop);
  auto& fieldBg = image(field, s.buttonSprite, s.mist, true);
  (void)fieldBg;
  auto& input = field.addComponent<rt::TextInput>();
  // Only the upper limit is set on the field; the minimum of 4 is told to the player by the
  // placeholder text.
  input.setCharacterLimit(16);
  // The typed text and the placeholder are stretched with the same value, 36, so that both occupy
  // the same area.
  auto& value = stretched(field, "Text", 36);
  auto& valueLabel = label(value, "", s.bodySize, s.ink, true);
  auto& hint = stretched(field, "Placeholder", 36);
  auto& hintLabel = label(hint, rt::tr("At least 4 letters"), s.bodySize, s.hint);
  input.setTextLabel(&valueLabel);
  input.setPlaceholder(&hintLabel);
  p.guestNameInputField = &input;

  // A player with an account on another device brings it here instead of starting anew.
  p.alreadyPlayButton = textButton(card, "AlreadyPlayButton", {-205, 60}, {390, s.buttonHeight},
                                   rt::tr("I already play"), s.slate, s.white, s, kBottom)
                            .button;
  // Centres at -205 and 205 with a width of 390 put the inner edges at -10 and 10, a gap of 20
  // between the two buttons.
  p.confirmButton = textButton(card, "ConfirmButton", {205, 60}, {390, s.buttonHeight}, rt::tr("Let's play"),
                               s.teal, s.white, s, kBottom)
                        .button;
  p.confirmButton->sceneObject().addComponent<DefaultButton>();
  return p;
}

// Position and width both follow from the index, so entries may be added in any order. The same
// index twice gives two objects with one name in one place; nothing is replaced.
GuestAvatarEntry addGuestAvatarEntry(GuestLoginWindowPanel& panel, int index, const std::string& sprite) {
  GuestAvatarEntry e;
  rt::Rect* content = panel.guestAvatarsScrollContent.get();
  // On a missing content, an invalid prefab or a negative index the entry comes back with its
  // handles unset, so callers should test them before use.
  if (!content || !panel.avatarEntryTemplate.valid() || index < 0) return e;
  auto& entry = panel.avatarEntryTemplate.instantiate(content->sceneObject());
  entry.setName("Avatar" + std::to_string(index));
  entry.rect().setAnchoredPosition({kStripPad + index * kAvatarStep, 0});
  // The width up to this entry's right edge plus padding on both sides; the bracket takes off the
  // 24 gap that follows the last entry. Index 2 needs 632 and index 3 needs 840.
  float needed = 2 * kStripPad + (index + 1) * kAvatarStep - (kAvatarStep - kAvatarEntry);
  // The maximum keeps the content from shrinking when a lower index comes later. From the initial
  // 800, the fourth avatar (840) is the first to make it wider than the strip.
  content->setSizeDelta({std::max(content->sizeDelta().x, needed), 0});
  e.object = &entry;
  e.bgSprite = entry.getComponent<rt::Image>();
  e.button = entry.getComponent<rt::Button>();
  if (auto* picture = entry.findChild("Picture")) e.avatarSprite = picture->getComponent<rt::Image>();
  if (e.avatarSprite) e.avatarSprite->setSprite(sprite);
  if (e.bgSprite) e.bgSprite->setColor(panel.guestAvatarDeselectedColor);
  return e;
}

// The toggles are built with their tick marks but not set to the player's current choices here.
// speechToggle stays unset in the browser build, so shared code must check it.
PauseWindowPanel buildPauseWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  PauseWindowPanel p;
  // The desktop has a third row, for speech (the page leaves that to the browser's screen
  // reader); its window stays within the smallest screen's room.
#ifdef __EMSCRIPTEN__
  constexpr float height = 1140, top = -190, pitch = 166;
#else
  // The three rows stand at -180, -340 and -500. They are 152 high, so a pitch of 160 leaves 8
  // between them, against 14 with the browser's 166.
  constexpr float height = 1268, top = -180, pitch = 160;
#endif
  auto& card = windowCard(canvas, UIWindows::PauseWindow, height, rt::tr("Paused"), s, p.window);

  struct Row {
    const char* name;
    const char* icon;
    const char* caption;
    float y;
  };
  // The loop tells the rows apart by y: the one equal to top fills the music handles, the other
  // the sound effect handles. The comparison is exact because top is copied unchanged. A third row
  // in this table would overwrite the sound effect handles.
  const Row rows[] = {{"MusicToggle", "art/icon_music.svg", rt::trMark("Music"), top},
                      {"SFXToggle", "art/icon_sfx.svg", rt::trMark("Sound effects"), top - pitch}};
  for (const auto& r : rows) {
    auto& row = node(card, std::string(r.name) + "Row", {0, r.y}, {720, 152}, kTop);
    image(row, s.buttonSprite, s.mist);
    auto& icon = node(row, "Icon", {36, 4}, {72, 72}, {0, 0.5f});
    image(icon, r.icon, s.navy).setPreserveAspect(true);
    auto& caption = node(row, "Caption", {130, 4}, {360, 70}, {0, 0.5f});
    // The table keeps the captions as plain strings, and the translation is looked up here, when
    // the label is made.
    label(caption, rt::tr(r.caption), s.bodySize, s.navy, true).setAlignment(rt::TextAlign::Left);
    // The switch: "off" art underneath, the tick mark ("on" art) over it while switched on.
    auto toggle = switchControl(row, r.name, {-8, 4}, {190, 144}, {1, 0.5f}, s);
    (r.y == top ? p.musicToggle : p.sfxToggle) = toggle.button;
    (r.y == top ? p.toggleMusicTickMark : p.toggleSFXTickMark) = toggle.tickMark;
  }
#ifndef __EMSCRIPTEN__
  {
    // Repeats the measures of the loop's rows by hand, so a change to their look has to be made
    // here too.
    auto& row = node(card, "SpeechToggleRow", {0, top - 2 * pitch}, {720, 152}, kTop);
    image(row, s.buttonSprite, s.mist);
    image(node(row, "Icon", {36, 4}, {72, 72}, {0, 0.5f}), "art/icon_speech.svg", s.navy).setPreserveAspect(true);
    label(node(row, "Caption", {130, 4}, {360, 70}, {0, 0.5f}), rt::tr("Speech"), s.bodySize, s.navy, true)
        .setAlignment(rt::TextAlign::Left);
    auto toggle = switchControl(row, "SpeechToggle", {-8, 4}, {190, 144}, {1, 0.5f}, s);
    // The tick mark goes to the SpeechSwitch component on the button; the panel has no field for
    // it, unlike those of the other two toggles.
    toggle.button->sceneObject().addComponent<SpeechSwitch>().tickMark = toggle.tickMark;
    p.speechToggle = toggle.button;
  }
#endif

  // The buttons are stacked from the bottom, so Resume, at two steps, is the topmost. With a
  // height of 140 and a gap of 20, say, they would stand at 80, 240 and 400.
  const float w = s.buttonWidth, h = s.buttonHeight, step = h + s.gap;
  p.resumeButton = textButton(card, "ResumeButton", {0, 80 + 2 * step}, {w, h}, rt::tr("Resume"), s.teal, s.white, s, kBottom).button;
  p.resumeButton->sceneObject().addComponent<DefaultButton>();
  p.restartButton = textButton(card, "RestartButton", {0, 80 + step}, {w, h}, rt::tr("Restart"), s.sky, s.white, s, kBottom).button;
  p.shareButton = textButton(card, "ShareButton", {0, 80}, {w, h}, rt::tr("Share"), s.purple, s.white, s, kBottom).button;
  return p;
}

TutorialWindowPanel buildTutorialWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  TutorialWindowPanel p;
  auto& card = windowCard(canvas, UIWindows::TutorialWindow, 1260, rt::tr("How to play"), s, p.window);

  // Three steps, each a small picture on the left and its line on the right.
  const float top = -190, pitch = 260;
  // Takes a zero-based index and shows it plus one, in the name and in the digit. It returns the
  // empty picture area, which the caller then fills. Rows 230 high at a pitch of 260 leave 30
  // between them.
  auto step = [&](int i, const std::string& line) -> rt::SceneObject& {
    auto& row = node(card, "Step" + std::to_string(i + 1), {0, top - i * pitch}, {800, 230}, kTop);
    auto& number = node(row, "Number", {0, 0}, {72, 72}, {0, 1});
    image(number, s.roundButtonSprite, s.gold);
    label(stretched(number, "Digit"), std::to_string(i + 1), kMinBodySize, s.navy, true);
    auto& words = node(row, "Text", {0, 0}, {430, 230}, {1, 0.5f});
    label(words, line, s.captionSize + 2, s.ink).setAlignment(rt::TextAlign::Left);
    return node(row, "Picture", {80, 0}, {280, 220}, {0, 0.5f});
  };
  // An empty pip adds no child, which is how the face-down card is drawn. Cards are 120 wide:
  // centres 100 apart in the first step make them overlap, while 124 apart in the second leaves 4
  // between them.
  auto card2 = [&](rt::SceneObject& pic, const std::string& name, float x, float angle, const std::string& face,
                   const std::string& pip) {
    auto& c = node(pic, name, {x, 0}, {120, 168});
    c.rect().setLocalRotation(angle);
    image(c, face, s.white);
    if (!pip.empty()) image(node(c, "Pip", {0, 0}, {70, 70}), pip, s.white).setPreserveAspect(true);
  };

  auto& pic1 = step(0, rt::tr("Tap two face-down cards to turn them over."));
  card2(pic1, "Left", -50, 8, "art/card_back.svg", "");
  card2(pic1, "Right", 50, -8, "art/card_face.svg", "art/suit_spade.svg");

  auto& pic2 = step(1, rt::tr("Twins match: +20 points and the pair leaves the board. A miss costs 2."));
  card2(pic2, "Left", -62, 0, "art/card_face.svg", "art/suit_heart.svg");
  card2(pic2, "Right", 62, 0, "art/card_face.svg", "art/suit_heart.svg");
  image(node(pic2, "Star", {0, 80}, {70, 70}), "art/star.svg", s.white);

  auto& pic3 = step(2, rt::tr("Clear the board before the countdown ends. Each second costs 2."));
  auto& bar = node(pic3, "Bar", {0, 20}, {260, 34});
  image(bar, "art/timer_bar_bg.svg", s.white);
  auto& fill = image(stretched(bar, "Fill"), "art/timer_bar_fill.svg", s.white);
  fill.setFillMethod(rt::FillMethod::Horizontal);
  // A fixed illustration: the bar stays at 0.6 and the label below at 27, with no timer behind
  // them.
  fill.setFillAmount(0.6f);
  label(node(pic3, "Seconds", {0, -50}, {260, 70}), "27", s.headingSize, s.navy, true);

  p.closeButton = textButton(card, "TutorialCloseButton", {0, 70}, {s.buttonWidth, s.buttonHeight}, rt::tr("Got it!"),
                             s.teal, s.white, s, kBottom)
                      .button;
  p.closeButton->sceneObject().addComponent<DefaultButton>();
  return p;
}

RateUsWindowPanel buildRateUsWindow(rt::SceneObject& canvas, const PanelStyle& s) {
  RateUsWindowPanel p;
  auto& card = windowCard(canvas, UIWindows::RateUsWindow, 940, rt::tr("Enjoying the game?"), s, p.window);
  text(card, "Body", {0, -170}, {780, 120}, rt::tr("Five stars help other players\nfind us. It takes a second!"),
       s.bodySize, s.ink);
  auto& row = node(card, "Stars", {0, -330}, {760, 150}, kTop);
  // Star i is centred at (i - 2) * 150, from -300 to 300, which keeps the row symmetric. At scale
  // 100 a star is 140 wide, leaving 10 between neighbours.
  for (int i = 0; i < 5; ++i) {
    // Base size 1.4 units: the window draws the stars at a local scale of 100.
    auto& star = node(row, "Star" + std::to_string(i), {(i - 2) * 150.0f, 0}, {1.4f, 1.4f});
    star.rect().setLocalScale({100, 100, 1});
    image(star, "art/star.svg", s.white);
    // Pushed from left to right, so the index in rateUsStars is the star's place in the row.
    p.rateUsStars.push_back(&star.rect());
  }
  const float h = s.buttonHeight;
  // Raised by one button height and the gap, to stand directly above the Later button at 80.
  p.rateNowButton = textButton(card, "RateNowButton", {0, 80 + h + s.gap}, {s.buttonWidth, h}, rt::tr("Rate now"), s.gold,
                               s.navy, s, kBottom)
                        .button;
  p.rateNowButton->sceneObject().addComponent<DefaultButton>();
  p.rateLaterButton = textButton(card, "RateLaterButton", {0, 80}, {s.buttonWidth, h}, rt::tr("Later"), s.slate, s.white,
                                 s, kBottom)
                          .button;
  return p;
}
