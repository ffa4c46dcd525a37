// UIScreen: a full-screen panel that shows and hides with a 0.25 s alpha fade.
//
// The panel object also carries an AlphaGroup (looked up on first need) and its Rect. Every
// write of tweening() is copied to Game::tweeningUI. While a fade runs (from its first step to
// its end) show and close requests are dropped without their callbacks. Main thread only.
#pragma once

#include <functional>

#include "core/GameEnums.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Rect.h"
#include "runtime/Tweener.h"

class UIScreen : public rt::Component {
 public:
  using ScreenTweenCallback = std::function<void()>;

  static constexpr float SCREENANIMATIONTIME = 0.25f;
  static constexpr const char* ALPHAPROP = "alphaProp";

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

  bool IsActive() const;
  bool tweening() const { return tweening_; }
  void tweening(bool value);
  float alphaProp() const { return alphaProp_; }
  void alphaProp(float value);
  // Alpha back to 0 when the group is known; runs whenever the component is disabled.
  void ResetScreen();

  rt::AlphaGroup* alphaGroup() const { return alphaGroup_.get(); }

  void awake() override;
  void onDisable() override { ResetScreen(); }

 private:
  void findAlphaGroup();
  void findRect();
  void fade(float to, std::function<void()> begin, std::function<void()> end);

  UIScreens screenName_ = UIScreens::None;
  bool hasEntryAnimation_ = true;
  bool hasExitAnimation_ = true;
  rt::Handle<rt::AlphaGroup> alphaGroup_;
  rt::Handle<rt::Rect> myRect_;
  bool tweening_ = false;
  float alphaProp_ = 0;
  rt::TweenHandle fade_;
};
