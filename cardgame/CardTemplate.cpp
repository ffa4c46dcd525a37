// Layout of one card; sprites are filled in by UICard::SetupCard.
#include "cardgame/CardTemplate.h"

#include "cardgame/UICard.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"

namespace {
// Supplies a prefab whose builder creates one card's object tree and stores a pointer to each part
// in its UICard. Two helpers add the children: one places a part of fixed size at an anchor point,
// the other makes a child that fills the card.
rt::SceneObject& part(rt::SceneObject& root, const char* name, rt::Vec2 anchor, rt::Vec2 position, rt::Vec2 size) {
  auto& o = root.createChild(name);
  o.rect().setAnchors(anchor, anchor);
  o.rect().setAnchoredPosition(position);
  o.rect().setSizeDelta(size);
  return o;
}

rt::SceneObject& stretched(rt::SceneObject& root, const char* name) {
  auto& o = root.createChild(name);
  o.rect().stretchToParent();
  return o;
}
}  // namespace

rt::Prefab CardTemplate::make() {
  return rt::Prefab("UICard", [](rt::SceneObject& root) {
    root.rect().setSizeDelta(kSize);
    root.addComponent<rt::AlphaGroup>();
    auto& view = root.addComponent<UICard>();

    auto& face = stretched(root, FACE).addComponent<rt::Image>();
    view.cardFaceImage = &face;

    // Rank and small suit share the anchor {0, 1} and the x offset 60, so they line up in one
    // column.
    auto& rankObject = part(root, RANK, {0, 1}, {60, -50}, {100, 70});
    auto& rank = rankObject.addComponent<rt::TextLabel>("", 58);
    rank.setBold(true);
    rank.setWrap(false);
    view.cardRankText = &rank;

    auto& small = part(root, SUIT_SMALL, {0, 1}, {60, -108}, {48, 48}).addComponent<rt::Image>();
    small.setPreserveAspect(true);
    // Pictures and tint opt out of raycasts; the face and back images keep the default.
    small.setRaycastTarget(false);
    view.cardSuitSmallImage = &small;

    auto& big = part(root, SUIT_BIG, {0.5f, 0.5f}, {12, -28}, {170, 210}).addComponent<rt::Image>();
    big.setPreserveAspect(true);
    big.setRaycastTarget(false);
    view.cardSuitBigImage = &big;

    auto& tintObject = stretched(root, TINT);
    auto& tint = tintObject.addComponent<rt::Image>("", rt::Color{1.0f, 0.85f, 0.2f, 0.35f});
    tint.setRaycastTarget(false);
    view.cardSelectionTintImage = &tint;

    auto& backObject = stretched(root, BACK);
    auto& back = backObject.addComponent<rt::Image>();
    view.cardBGImage = &back;
    // The whole object is switched off, not just its image, so showing the back means activating
    // this object.
    backObject.setActive(false);
  });
}
