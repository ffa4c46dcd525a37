// ScreenFit: keeps a centred panel (a window's or a dialog's card) wholly on the screen. Its
// parent covers the screen; the panel keeps its designed size and is scaled down, never up,
// when the screen above the reserved bottom strip (the advertising banner) is smaller than the
// panel plus a margin, and it is centred in that space. Refits when enabled and every frame the
// parent's size has changed, so a resized window needs nothing else. Works on any panel built
// with centre anchors; its sizeDelta is the designed size. Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"

class ScreenFit : public rt::Component {
 public:
  ScreenFit(float bottomReserveFraction, float margin) : reserve_(bottomReserveFraction), margin_(margin) {}

  void fit();
  void onEnable() override { fit(); }
  void update() override;

 private:
  float reserve_, margin_;
  rt::Vec2 fittedFor_{-1, -1};
};
