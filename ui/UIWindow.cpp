// Window shows and closes; the fades themselves are UIFadePanel's.
#include "ui/UIWindow.h"

#include <utility>

#include "runtime/Log.h"
#include "runtime/SceneObject.h"
#include "ui/DialogSound.h"

std::function<void()> UIWindow::bound(WindowTweenCallback callback) {
  // No callback stays no callback: wrapping an empty one would give a function that looks set and
  // throws when called.
  if (!callback) return {};
  return [this, cb = std::move(callback)] { cb(*this); };
}

void UIWindow::ShowWindow(WindowTweenCallback beginCallback, WindowTweenCallback endCallback) {
  if (tweening()) return;
  findAlphaGroup();
  uisound::playSlide();
  if (!alphaGroup_) return;
  fadeIn(
      [this, begin = std::move(beginCallback)] {
        // The begin callback runs while the panel is still inactive, so what it fills in is ready
        // before the window appears.
        if (begin) begin(*this);
        sceneObject().setActive(true);
        tweening(true);
      },
      bound(std::move(endCallback)));
}

void UIWindow::CloseWindow(bool forceClose, WindowTweenCallback callback) {
  rt::Log::info("CloseWindow " + toString(type_));
  if (tweening()) return;
  // This path needs no alpha group, so a forced close works where the animated one below would
  // return without closing or calling back.
  if (forceClose || !IsActive()) {
    closeNow(bound(std::move(callback)));
    return;
  }
  findAlphaGroup();
  if (!alphaGroup_) return;
  fadeOut(bound(std::move(callback)));
}
