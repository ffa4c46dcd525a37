// The bars are pinned to the bottom-left of the root and placed in its units, which are screen
// pixels over the root's scale factor (UI space is y up, the screen y down).
#include "ui/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

float FocusRing::bandWidth(int screenWidth, int screenHeight) {
  return std::max(2.0f, std::round(static_cast<float>(std::min(screenWidth, screenHeight)) / 270.0f));
}

void FocusRing::awake() {
  rect().stretchToParent();
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    auto& bar = sceneObject().createChild(i < 4 ? "FocusRingDark" : "FocusRingLight");
    bar.rect().setAnchors({0, 0}, {0, 0});
    bar.rect().setPivot({0, 0});
    bar.addComponent<rt::Image>("", i < 4 ? dark_ : light_).setRaycastTarget(false);
    bars_[i] = &bar;
  }
  hide();
}

void FocusRing::place(std::size_t i, const ScreenBox& b) {
  rt::SceneObject* bar = bars_[i].get();
  if (!bar) return;
  const float sf = rect().scaleFactor() > 0 ? rect().scaleFactor() : 1.0f;
  const float screenH = static_cast<float>(runtime().screenHeight());
  bar->rect().setAnchoredPosition({b.x0 / sf, (screenH - b.y1) / sf});
  bar->rect().setSizeDelta({b.width() / sf, b.height() / sf});
}

void FocusRing::show(const ScreenBox& box) {
  const float t = bandWidth(runtime().screenWidth(), runtime().screenHeight());
  ScreenBox out{box.x0 - 2 * t, box.y0 - 2 * t, box.x1 + 2 * t, box.y1 + 2 * t};
  outer_ = out;
  shown_ = true;
  // Band k (0 dark, 1 light) runs from k*t to (k+1)*t inside the outer edge.
  for (std::size_t k = 0; k < 2; ++k) {
    const float in = static_cast<float>(k) * t;
    const ScreenBox e{out.x0 + in, out.y0 + in, out.x1 - in, out.y1 - in};
    place(4 * k + 0, {e.x0, e.y0, e.x1, e.y0 + t});
    place(4 * k + 1, {e.x0, e.y1 - t, e.x1, e.y1});
    place(4 * k + 2, {e.x0, e.y0 + t, e.x0 + t, e.y1 - t});
    place(4 * k + 3, {e.x1 - t, e.y0 + t, e.x1, e.y1 - t});
  }
  for (auto& bar : bars_)
    if (bar) bar->setActive(true);
}

void FocusRing::hide() {
  shown_ = false;
  for (auto& bar : bars_)
    if (bar) bar->setActive(false);
}
