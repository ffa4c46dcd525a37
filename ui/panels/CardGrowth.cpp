/*
 * Works out the card's height from its parent's size, then moves the rows from the offsets
 * recorded when they were added, so repeated passes do not add up.
 */
#include "ui/panels/CardGrowth.h"

#include <algorithm>

#include "runtime/Rect.h"
#include "runtime/SceneObject.h"
#include "ui/panels/ScreenFit.h"

void CardGrowth::add(rt::SceneObject& row, float share) {
  rows_.push_back({&row, std::clamp(share, 0.0f, 1.0f), row.rect().anchoredPosition().y});
  // No real size equals this, so the next update lays the card out again with the new row.
  grownFor_ = {-1, -1};
}

float CardGrowth::height() const { return rect().sizeDelta().y; }

void CardGrowth::update() {
  if (auto* parent = rect().parent(); parent && parent->size() != grownFor_) grow();
}

void CardGrowth::grow() {
  rt::Rect& r = rect();
  rt::Rect* parent = r.parent();
  if (!parent) return;
  grownFor_ = parent->size();
  const float room = grownFor_.y * (1 - reserve_) - 2 * margin_;
  // The inner max keeps the bounds in order, as std::clamp requires, should roomy_ be below
  // compact_.
  const float height = std::clamp(room, compact_, std::max(compact_, roomy_));
  const float growth = height - compact_;
  r.setSizeDelta({r.sizeDelta().x, height});
  for (auto& row : rows_)
    if (auto* o = row.object.get()) {
      auto& rr = o->rect();
      rr.setAnchoredPosition({rr.anchoredPosition().x, row.top - growth * row.share});
    }
  if (auto* fit = sceneObject().getComponent<ScreenFit>()) fit->fit();
}
