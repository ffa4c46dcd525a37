// Screen fades. A fade owns the panel's alphaProp; its steps copy alphaProp into the alpha
// group. A panel has at most one pending fade: starting another (or closing at once) cancels
// the earlier one, so a fade that never began cannot re-activate a panel closed meanwhile.
#include "ui/UIScreen.h"

#include <utility>

#include "core/Game.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "ui/DialogSound.h"

void UIScreen::awake() { findRect(); }

void UIScreen::findRect() {
  if (!myRect_) myRect_ = rt::Handle<rt::Rect>(&sceneObject().rect());
}

void UIScreen::findAlphaGroup() {
  if (!alphaGroup_) alphaGroup_ = rt::Handle<rt::AlphaGroup>(sceneObject().getComponent<rt::AlphaGroup>());
}

bool UIScreen::IsActive() const { return alive() && sceneObject().activeSelf(); }

void UIScreen::tweening(bool value) {
  tweening_ = value;
  Game::tweeningUI = value;
}

void UIScreen::alphaProp(float value) {
  alphaProp_ = value;
  if (alphaGroup_) alphaGroup_->setAlpha(value);
}

void UIScreen::ResetScreen() {
  if (alphaGroup_) alphaGroup_->setAlpha(0);
}

void UIScreen::fade(float to, std::function<void()> begin, std::function<void()> end) {
  fade_.cancel();
  fade_ = runtime()
              .tweener()
              .to<float>(this, alphaProp_, to, SCREENANIMATIONTIME, [this](const float& a) { alphaProp(a); })
              .onBegin(std::move(begin))
              .onEnd(std::move(end));
}

void UIScreen::ShowScreen(ScreenTweenCallback beginCallback, ScreenTweenCallback endCallback) {
  if (tweening_) return;
  uisound::playSlide();
  if (!hasEntryAnimation_) {
    fade_.cancel();
    findAlphaGroup();
    findRect();
    myRect_->setAnchoredPosition({0, 0});
    sceneObject().setActive(true);
    if (alphaGroup_) alphaGroup_->setAlpha(1);
    alphaProp_ = 1;
    if (beginCallback) beginCallback();
    if (endCallback) endCallback();
    return;
  }
  findRect();
  myRect_->setAnchoredPosition({0, 0});
  findAlphaGroup();
  if (!alphaGroup_) return;
  alphaGroup_->setAlpha(0);
  alphaProp_ = 0;
  fade(
      1,
      [this, begin = std::move(beginCallback)] {
        sceneObject().setActive(true);
        tweening(true);
        if (begin) begin();
      },
      [this, end = std::move(endCallback)] {
        tweening(false);
        if (end) end();
      });
}

void UIScreen::CloseScreen(bool forceClose, ScreenTweenCallback callback) {
  if (tweening_) return;
  if (!hasExitAnimation_) {
    fade_.cancel();
    findAlphaGroup();
    if (alphaGroup_) alphaGroup_->setAlpha(0);
    sceneObject().setActive(false);
    tweening(false);
    if (callback) callback();
    return;
  }
  if (forceClose || !IsActive()) {
    fade_.cancel();
    sceneObject().setActive(false);
    tweening(false);
    if (callback) callback();
    return;
  }
  // An animated close uses only an alpha group that an earlier show already found.
  if (!alphaGroup_) return;
  alphaGroup_->setAlpha(1);
  alphaProp_ = 1;
  fade(
      0, [this] { tweening(true); },
      [this, cb = std::move(callback)] {
        sceneObject().setActive(false);
        tweening(false);
        if (cb) cb();
      });
}
