// UIWindow: a pop-up panel that always shows and hides with a 0.25 s alpha fade (see
// UIFadePanel).
//
// Windows are never moved. While a fade runs, show and close requests are dropped without
// their callbacks. Main thread only.
#pragma once

#include <functional>

#include "core/GameEnums.h"
#include "ui/UIFadePanel.h"

class UIWindow : public UIFadePanel {
 public:
  using WindowTweenCallback = std::function<void(UIWindow&)>;

  static constexpr float WINDOWANIMATIONTIME = FADETIME;

  UIWindow() = default;
  explicit UIWindow(UIWindows type) : type_(type) {}

  UIWindows type() const { return type_; }
  void setType(UIWindows type) { type_ = type; }

  // Fades in from 0; at the first step the begin callback runs, then the panel is activated.
  void ShowWindow(WindowTweenCallback beginCallback = {}, WindowTweenCallback endCallback = {});
  // At once when forced or already hidden, otherwise a fade to 0 that deactivates at the end.
  void CloseWindow(bool forceClose, WindowTweenCallback callback);
  void CloseWindow(bool forceClose) { CloseWindow(forceClose, {}); }

  // Alpha back to 0 when the group is known; runs at creation and whenever disabled.
  void ResetWindow() { resetAlpha(); }

  void awake() override { ResetWindow(); }

 protected:
  UILayerStack::Kind layerKind() const override { return UILayerStack::Kind::Window; }

 private:
  // The callback bound to this window; empty when there is none.
  std::function<void()> bound(WindowTweenCallback callback);

  UIWindows type_ = UIWindows::GuestLoginWindow;
};
