// Window fades; the same one-pending-fade rule as screens (see UIScreen.cpp).
#include "ui/UIWindow.h"

#include <utility>

#include "core/Game.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "ui/DialogSound.h"

void UIWindow::awake() {
  myTrans_ = rt::Handle<rt::Rect>(&sceneObject().rect());
  ResetWindow();
}

void UIWindow::findAlphaGroup() {
  if (!alphaGroup_) alphaGroup_ = rt::Handle<rt::AlphaGroup>(sceneObject().getComponent<rt::AlphaGroup>());
}

bool UIWindow::IsActive() const { return alive() && sceneObject().activeSelf(); }

void UIWindow::tweening(bool value) {
  tweening_ = value;
  Game::tweeningUI = value;
}

void UIWindow::alphaProp(float value) {
  alphaProp_ = value;
  if (alphaGroup_) alphaGroup_->setAlpha(value);
}

void UIWindow::ResetWindow() {
  if (alphaGroup_) alphaGroup_->setAlpha(0);
}

void UIWindow::fade(float to, std::function<void()> begin, std::function<void()> end) {
  fade_.cancel();
  fade_ = runtime()
              .tweener()
              .to<float>(this, alphaProp_, to, WINDOWANIMATIONTIME, [this](const float& a) { alphaProp(a); })
              .onBegin(std::move(begin))
              .onEnd(std::move(end));
}

void UIWindow::ShowWindow(WindowTweenCallback beginCallback, WindowTweenCallback endCallback) {
  if (tweening_) return;
  findAlphaGroup();
  uisound::playSlide();
  if (!alphaGroup_) return;
  alphaGroup_->setAlpha(0);
  alphaProp_ = 0;
  fade(
      1,
      [this, begin = std::move(beginCallback)] {
        if (begin) begin(*this);
        sceneObject().setActive(true);
        tweening(true);
      },
      [this, end = std::move(endCallback)] {
        tweening(false);
        if (end) end(*this);
      });
}

void UIWindow::CloseWindow(bool forceClose, WindowTweenCallback callback) {
  rt::Log::info("CloseWindow " + toString(type_));
  if (tweening_) return;
  if (forceClose || !IsActive()) {
    fade_.cancel();
    sceneObject().setActive(false);
    tweening(false);
    if (callback) callback(*this);
    return;
  }
  findAlphaGroup();
  if (!alphaGroup_) return;
  alphaGroup_->setAlpha(1);
  alphaProp_ = 1;
  fade(
      0, [this] { tweening(true); },
      [this, cb = std::move(callback)] {
        sceneObject().setActive(false);
        tweening(false);
        if (cb) cb(*this);
      });
}
