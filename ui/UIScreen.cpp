// Screen shows and closes; the fades themselves are UIFadePanel's.
#include "ui/UIScreen.h"

#include <utility>

#include "runtime/SceneObject.h"
#include "ui/DialogSound.h"

void UIScreen::findRect() {
  if (!myRect_) myRect_ = rt::Handle<rt::Rect>(&sceneObject().rect());
}

void UIScreen::ShowScreen(ScreenTweenCallback beginCallback, ScreenTweenCallback endCallback) {
  if (tweening()) return;
  uisound::playSlide();
  findRect();
  myRect_->setAnchoredPosition({0, 0});
  findAlphaGroup();
  if (!hasEntryAnimation_) {
    // A fade that was requested but has not taken its first step does not count as tweening, so it
    // could still be waiting here. Cancelling it keeps it from running over the panel shown at
    // once.
    fade_.cancel();
    sceneObject().setActive(true);
    alphaProp(1);
    if (beginCallback) beginCallback();
    if (endCallback) endCallback();
    return;
  }
  // Without an alpha group there is nothing to fade: the panel stays as it is and neither callback
  // runs.
  if (!alphaGroup_) return;
  fadeIn(
      [this, begin = std::move(beginCallback)] {
        // The panel is active before the begin callback runs, the reverse of UIWindow's order.
        sceneObject().setActive(true);
        tweening(true);
        if (begin) begin();
      },
      std::move(endCallback));
}

void UIScreen::CloseScreen(bool forceClose, ScreenTweenCallback callback) {
  if (tweening()) return;
  if (!hasExitAnimation_) {
    findAlphaGroup();
    // Alpha goes back to 0 as after a fade, so a later animated show does not start from a visible
    // panel.
    resetAlpha();
    closeNow(callback);
    return;
  }
  if (forceClose || !IsActive()) {
    closeNow(callback);
    return;
  }
  // An animated close uses only an alpha group that an earlier show already found.
  if (!alphaGroup_) return;
  fadeOut(std::move(callback));
}
