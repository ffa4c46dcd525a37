// UIFadePanel: what screens and windows share: a 0.25 s alpha fade of the panel's AlphaGroup
// (looked up on first need), the tweening flag that every write copies to Game::tweeningUI,
// at most one pending fade per panel, and its place on the layer stack: pushed while it is
// active and enabled (from the first step of its fade-in to the end of its fade-out), popped
// otherwise. Main thread only.
#pragma once

#include <functional>

#include "runtime/AlphaGroup.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Tweener.h"
#include "ui/UILayerStack.h"

class UIFadePanel : public rt::Component {
 public:
  static constexpr float FADETIME = 0.25f;
  static constexpr const char* ALPHAPROP = "alphaProp";

  bool IsActive() const;
  bool tweening() const { return tweening_; }
  // A fade has been asked for and has not ended (it may not have begun yet).
  bool fading() const { return fade_.active(); }
  void tweening(bool value);
  float alphaProp() const { return alphaProp_; }
  void alphaProp(float value);

  rt::AlphaGroup* alphaGroup() const { return alphaGroup_.get(); }

  // The stack this panel is a layer of; until set, the nearest one among its ancestors. A
  // panel that shows moves to the new stack.
  void setLayers(rt::Handle<UILayerStack> stack);
  UILayerStack* layers() const { return layers_.get(); }

  void onEnable() override;
  void onDisable() override;

 protected:
  virtual UILayerStack::Kind layerKind() const = 0;

  void findAlphaGroup();
  // Alpha back to 0 when the group is known.
  void resetAlpha();
  // Cancels the pending fade, deactivates the panel, clears tweening, then runs `done`.
  void closeNow(const std::function<void()>& done);
  // From alpha 0 to 1: `begin` runs at the first step (it activates the panel and sets
  // tweening); at the end tweening is cleared, then `end` runs. REQUIRES: an alpha group.
  void fadeIn(std::function<void()> begin, std::function<void()> end);
  // From alpha 1 to 0: tweening is set at the first step; at the end the panel is deactivated,
  // tweening is cleared, then `end` runs. REQUIRES: an alpha group.
  void fadeOut(std::function<void()> end);

  rt::Handle<rt::AlphaGroup> alphaGroup_;
  rt::TweenHandle fade_;
  rt::Handle<UILayerStack> layers_;

 private:
  // Replaces the pending fade with one from alphaProp to `to`.
  void fade(float to, std::function<void()> begin, std::function<void()> end);

  bool tweening_ = false;
  float alphaProp_ = 0;
};
