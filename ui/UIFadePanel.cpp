// Panel fades. A fade owns the panel's alphaProp; its steps copy alphaProp into the alpha
// group. Starting another fade (or closing at once) cancels the earlier one, so a fade that
// never began cannot re-activate a panel closed meanwhile.
#include "ui/UIFadePanel.h"

#include <utility>

#include "core/Game.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

bool UIFadePanel::IsActive() const { return alive() && sceneObject().activeSelf(); }

void UIFadePanel::tweening(bool value) {
  tweening_ = value;
  // HandleBack in the game menu ignores the back key while this shared flag is true, so closing at
  // once has to clear it too.
  Game::tweeningUI = value;
}

void UIFadePanel::alphaProp(float value) {
  alphaProp_ = value;
  if (alphaGroup_) alphaGroup_->setAlpha(value);
}

void UIFadePanel::findAlphaGroup() {
  if (!alphaGroup_) alphaGroup_ = rt::Handle<rt::AlphaGroup>(sceneObject().getComponent<rt::AlphaGroup>());
}

void UIFadePanel::setLayers(rt::Handle<UILayerStack> stack) {
  // Without this return, being handed its current stack again would pop a showing panel and push
  // it anew.
  if (stack.get() == layers_.get()) return;
  if (auto* old = layers_.get()) old->pop(layerKind(), &sceneObject());
  layers_ = stack;
  // A hidden panel only remembers the stack here; onEnable pushes it once it shows.
  if (auto* now = layers_.get(); now && isActiveAndEnabled()) now->push(layerKind(), &sceneObject());
}

void UIFadePanel::onEnable() {
  if (!layers_) layers_ = rt::Handle<UILayerStack>(sceneObject().getComponentInParent<UILayerStack>());
  if (auto* stack = layers_.get()) stack->push(layerKind(), &sceneObject());
}

void UIFadePanel::onDisable() {
  // Clears only the group; alphaProp_ keeps its last value until something writes it, and both
  // fades set it before they start.
  resetAlpha();
  if (auto* stack = layers_.get()) stack->pop(layerKind(), &sceneObject());
}

void UIFadePanel::resetAlpha() {
  if (alphaGroup_) alphaGroup_->setAlpha(0);
}

void UIFadePanel::closeNow(const std::function<void()>& done) {
  fade_.cancel();
  // Deactivation and the cleared flag come before `done`, so a callback that opens another panel
  // does not have its flag cleared afterwards.
  sceneObject().setActive(false);
  tweening(false);
  if (done) done();
}

void UIFadePanel::fade(float to, std::function<void()> begin, std::function<void()> end) {
  fade_.cancel();
  fade_ = runtime()
              .tweener()
              .to<float>(this, alphaProp_, to, FADETIME, [this](const float& a) { alphaProp(a); })
              .onBegin(std::move(begin))
              .onEnd(std::move(end));
}

void UIFadePanel::fadeIn(std::function<void()> begin, std::function<void()> end) {
  alphaGroup_->setAlpha(0);
  alphaProp_ = 0;
  fade(1, std::move(begin), [this, end = std::move(end)] {
    tweening(false);
    if (end) end();
  });
}

void UIFadePanel::fadeOut(std::function<void()> end) {
  // The start is forced to 1 whatever a fade-in had reached: a panel closed at alpha 0.4 jumps to
  // 1, then takes the full 0.25 s down to 0.
  alphaGroup_->setAlpha(1);
  alphaProp_ = 1;
  fade(
      0, [this] { tweening(true); },
      [this, end = std::move(end)] {
        sceneObject().setActive(false);
        tweening(false);
        if (end) end();
      });
}
