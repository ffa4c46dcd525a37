// UIWindow: a pop-up panel that always shows and hides with a 0.25 s alpha fade.
//
// Windows are never moved. The AlphaGroup on the panel is looked up on first need. Every write
// of tweening() is copied to Game::tweeningUI; while a fade runs, show and close requests are
// dropped without their callbacks. Main thread only.
#pragma once

#include <functional>

#include "core/GameEnums.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/Rect.h"
#include "runtime/Tweener.h"

class UIWindow : public rt::Component {
 public:
  using WindowTweenCallback = std::function<void(UIWindow&)>;

  static constexpr float WINDOWANIMATIONTIME = 0.25f;
  static constexpr const char* ALPHAPROP = "alphaProp";

  UIWindow() = default;
  explicit UIWindow(UIWindows type) : type_(type) {}

  UIWindows type() const { return type_; }
  void setType(UIWindows type) { type_ = type; }

  // Fades in from 0; at the first step the begin callback runs, then the panel is activated.
  void ShowWindow(WindowTweenCallback beginCallback = {}, WindowTweenCallback endCallback = {});
  // At once when forced or already hidden, otherwise a fade to 0 that deactivates at the end.
  void CloseWindow(bool forceClose, WindowTweenCallback callback);
  void CloseWindow(bool forceClose) { CloseWindow(forceClose, {}); }

  bool IsActive() const;
  bool tweening() const { return tweening_; }
  void tweening(bool value);
  float alphaProp() const { return alphaProp_; }
  void alphaProp(float value);
  // Alpha back to 0 when the group is known; runs at creation and whenever disabled.
  void ResetWindow();

  rt::AlphaGroup* alphaGroup() const { return alphaGroup_.get(); }

  void awake() override;
  void onDisable() override { ResetWindow(); }

 private:
  void findAlphaGroup();
  void fade(float to, std::function<void()> begin, std::function<void()> end);

  UIWindows type_ = UIWindows::GuestLoginWindow;
  rt::Handle<rt::AlphaGroup> alphaGroup_;
  rt::Handle<rt::Rect> myTrans_;
  bool tweening_ = false;
  float alphaProp_ = 0;
  rt::TweenHandle fade_;
};
