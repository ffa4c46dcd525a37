// CardGrowth: lets a window's card use the height a tall screen has. The card is designed at its
// compact height (what the smallest screen holds with every control a full touch target); where
// the screen above the reserved bottom strip has more room, the card grows up to its roomy
// height and the rows added here move down by their share of the growth, so the space goes
// between the rows instead of below them. Children anchored at the card's bottom move with it.
// Refits when enabled and whenever the parent's size changes, then has the card's ScreenFit fit
// the new size. Put it on the card after its ScreenFit. Main thread only.
#pragma once

#include <vector>

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"

namespace rt {
class SceneObject;
}

class CardGrowth : public rt::Component {
 public:
  // `reserveFraction` as the card's ScreenFit has it; a grown card keeps `margin` from the
  // screen's edges above and below (a compact one is left to ScreenFit).
  CardGrowth(float compactHeight, float roomyHeight, float reserveFraction, float margin)
      : compact_(compactHeight), roomy_(roomyHeight), reserve_(reserveFraction), margin_(margin) {}

  // `row` (a child of the card placed from its top edge) moves down by `share` (0..1) of the
  // growth.
  void add(rt::SceneObject& row, float share);
  // The card's height now.
  float height() const;

  void grow();
  void onEnable() override { grow(); }
  void update() override;

 private:
  struct Row {
    rt::Handle<rt::SceneObject> object;
    float share, top;  // top: its designed anchored y
  };
  float compact_, roomy_, reserve_, margin_;
  std::vector<Row> rows_;
  rt::Vec2 grownFor_{-1, -1};
};
