// Shared layout pieces. Labels never take taps, so a caption lets the tap through to its button.
#include "ui/panels/PanelKit.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "runtime/AlphaGroup.h"
#include "ui/SwitchControl.h"
#include "ui/panels/ScreenFit.h"

// Creates the objects and components that panels are made of, and does the colour arithmetic their
// captions depend on. The node builders place an empty child, the image and label builders put a
// picture or text on it, and the button, switch and window builders combine these and hand back
// pointers to the parts a caller wires up. A text button measures contrast before it settles its
// caption's colour. Children are created back to front, so the order of calls inside a builder
// decides what covers what.
rt::Color colorFromHex(const char* hex, float alpha) {
  auto channel = [hex](int at) {
    char part[3] = {hex[at], hex[at + 1], 0};
    return static_cast<float>(std::strtol(part, nullptr, 16)) / 255.0f;
  };
  return {channel(1), channel(3), channel(5), alpha};
}

// The order of the arguments does not matter, since the lighter colour is swapped to the top:
// equal colours give 1, black and white 1.05 / 0.05 = 21. Alpha is ignored, so a translucent
// colour is measured as if it were opaque.
float contrastRatio(rt::Color a, rt::Color b) {
  auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  auto luminance = [&](rt::Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
  };
  float la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05f) / (lb + 0.05f);
}

namespace panelkit {
namespace {
constexpr float kTextContrast = 4.5f;
}  // namespace


// The anchor is the pivot too, so pos runs between the same point of parent and child: anchor
// {0.5, 1} with y -56 puts the child's top edge 56 units below the parent's. Both anchor corners
// coincide, which makes the size delta the whole size.
rt::SceneObject& node(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                      rt::Vec2 anchor) {
  auto& o = parent.createChild(name);
  o.rect().setAnchors(anchor, anchor);
  o.rect().setPivot(anchor);
  o.rect().setAnchoredPosition(pos);
  o.rect().setSizeDelta(size);
  return o;
}

rt::SceneObject& stretched(rt::SceneObject& parent, const std::string& name, float inset) {
  auto& o = parent.createChild(name);
  o.rect().stretchToParent();
  o.rect().setOffsetMin({inset, inset});
  o.rect().setOffsetMax({-inset, -inset});
  return o;
}

rt::Image& image(rt::SceneObject& object, const std::string& sprite, rt::Color tint, bool hits) {
  auto& img = object.addComponent<rt::Image>(sprite, tint);
  img.setRaycastTarget(hits);
  return img;
}

rt::TextLabel& label(rt::SceneObject& object, const std::string& text, float size, rt::Color color, bool bold) {
  auto& l = object.addComponent<rt::TextLabel>(text, size);
  l.setColor(color);
  l.setBold(bold);
  return l;
}

ButtonParts textButton(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                       const std::string& caption, rt::Color tint, rt::Color captionColor,
                       const PanelStyle& style, rt::Vec2 anchor) {
  auto& o = node(parent, name, pos, size, anchor);
  auto& bg = image(o, style.buttonSprite, tint, true);
  auto& b = o.addComponent<rt::Button>();
  b.setTargetImage(&bg);
  // The art's shadow sits at the bottom: lift the caption onto the face.
  auto& text = stretched(o, "Caption", 0);
  // Replaces only the lower-left offset: a button 144 high gets 144 * 0.08 = 11.52 units below its
  // caption, while the top and right edges stay flush.
  text.rect().setOffsetMin({16, size.y * 0.08f});
  // A light tint (teal, coral, gold, slate) reads with dark text: white on them stays under
  // 3:1, so the caption takes the navy of the art instead.
  if (contrastRatio(captionColor, tint) < kTextContrast && contrastRatio(style.navy, tint) > contrastRatio(captionColor, tint))
    captionColor = style.navy;
  // Must follow the colour choice above. White on teal measures about 2.6 and navy on teal about
  // 6.3, so white gives way there; a weak caption is kept when navy would read no better.
  auto& l = label(text, caption, style.buttonSize, captionColor, true);
  return {&o, &b, &l};
}

ButtonParts iconButton(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, float size,
                       const std::string& icon, rt::Color tint, const PanelStyle& style, rt::Vec2 anchor) {
  auto& o = node(parent, name, pos, {size, size}, anchor);
  auto& bg = image(o, style.roundButtonSprite, tint, true);
  auto& b = o.addComponent<rt::Button>();
  b.setTargetImage(&bg);
  auto& glyph = node(o, "Icon", {0, size * 0.03f}, {size * 0.56f, size * 0.56f});
  image(glyph, icon, style.white).setPreserveAspect(true);
  return {&o, &b, nullptr};
}

SwitchParts switchControl(rt::SceneObject& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size,
                          rt::Vec2 anchor, const PanelStyle& style) {
  auto& o = node(parent, name, pos, size, anchor);
  image(o, "", rt::Color{1, 1, 1, 0}, true);  // the target is larger than the art
  auto& art = node(o, name + "Art", {0, 0}, {150, 80});
  auto& base = image(art, "art/toggle_off.svg", style.white);
  auto& b = o.addComponent<rt::Button>();
  b.setTargetImage(&base);
  o.addComponent<SwitchControl>();
  // Lies over the "off" art at the same size, so showing or hiding this one object is enough to
  // change the switch's look.
  auto& tick = stretched(art, name + "TickMark");
  image(tick, "art/toggle_on.svg", style.white);
  return {&o, &b, &tick};
}

WindowFrame windowFrame(rt::SceneObject& canvas, const std::string& name, float height,
                        const std::string& title, const PanelStyle& style) {
  auto& root = stretched(canvas, name);
  root.addComponent<rt::AlphaGroup>();
  // Taps outside the card must not reach the game behind the window.
  image(stretched(root, "Backdrop"), "", style.backdrop, true);
  // Created after the backdrop so that it is drawn over it.
  auto& card = node(root, "Card", {0, 0}, {style.windowWidth, height});
  image(card, style.panelSprite, style.white, true);
  card.addComponent<ScreenFit>(style.bannerFraction, style.margin / 2);
  auto& heading = node(card, "Title", {0, -56}, {style.windowWidth - 120, 96}, {0.5f, 1});
  auto& t = label(heading, title, style.titleSize, style.navy, true);
  return {&root, &card, &t};
}

}  // namespace panelkit
