// UIScreen: a full-screen panel that shows and hides with a 0.25 s alpha fade (see UIFadePanel).
//
// The panel object also carries its Rect. While a fade runs (from its first step to its end)
// show and close requests are dropped without their callbacks. Main thread only.
#pragma once

#include <functional>

#include "core/GameEnums.h"
#include "runtime/Handle.h"
#include "runtime/Rect.h"
#include "ui/UIFadePanel.h"

class UIScreen : public UIFadePanel {
 public:
  using ScreenTweenCallback = std::function<void()>;

  static constexpr float SCREENANIMATIONTIME = FADETIME;

  UIScreen() = default;
  explicit UIScreen(UIScreens name) : screenName_(name) {}

  UIScreens screenName() const { return screenName_; }
  void setScreenName(UIScreens name) { screenName_ = name; }
  bool hasEntryAnimation() const { return hasEntryAnimation_; }
  void setHasEntryAnimation(bool on) { hasEntryAnimation_ = on; }
  bool hasExitAnimation() const { return hasExitAnimation_; }
  void setHasExitAnimation(bool on) { hasExitAnimation_ = on; }

  // Shows the panel: instant without an entry animation (both callbacks run before returning,
  // begin first), otherwise a fade from 0 whose first step activates the panel.
  void ShowScreen(ScreenTweenCallback beginCallback = {}, ScreenTweenCallback endCallback = {});
  // Hides the panel: at once when forced, without an exit animation or already hidden;
  // otherwise a fade to 0 that deactivates it at the end.
  void CloseScreen(bool forceClose, ScreenTweenCallback callback = {});

  // Alpha back to 0 when the group is known; runs whenever the component is disabled.
  void ResetScreen() { resetAlpha(); }

  void awake() override { findRect(); }

 protected:
  UILayerStack::Kind layerKind() const override { return UILayerStack::Kind::Screen; }

 private:
  void findRect();

  UIScreens screenName_ = UIScreens::None;
  bool hasEntryAnimation_ = true;
  bool hasExitAnimation_ = true;
  rt::Handle<rt::Rect> myRect_;
};
