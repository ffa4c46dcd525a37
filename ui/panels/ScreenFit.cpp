/*
 * Scales a card to the room its parent leaves; update refits only when the parent's size differs
 * from the one fit last stored.
 */
#include "ui/panels/ScreenFit.h"

#include <algorithm>

#include "runtime/Rect.h"

void ScreenFit::update() {
  if (auto* parent = rect().parent(); parent && parent->size() != fittedFor_) fit();
}

void ScreenFit::fit() {
  rt::Rect& r = rect();
  rt::Rect* parent = r.parent();
  if (!parent) return;
  fittedFor_ = parent->size();
  const float reserve = fittedFor_.y * reserve_;
  const rt::Vec2 room{fittedFor_.x - 2 * margin_, fittedFor_.y - reserve - 2 * margin_};
  const rt::Vec2 size = r.sizeDelta();
  float scale = 1;
  // A 900 x 1600 card in a 540 x 960 parent, with reserve 0.09 and margin 20, gets min(500 / 900,
  // 833.6 / 1600), about 0.52.
  if (size.x > 0 && size.y > 0) scale = std::clamp(std::min(room.x / size.x, room.y / size.y), 0.05f, 1.0f);
  r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  r.setLocalScale({scale, scale, 1});
  r.setAnchoredPosition({r.anchoredPosition().x, reserve * 0.5f});
}
