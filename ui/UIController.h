// UIController: owns the lists of screens and windows of a scene, opens and closes them by
// enum value, turns the back key into HandleBack() and offers the online check. What is open
// it asks the layer stack its panels are layers of.
//
// After ShowScreen at most one screen is active, after ShowWindow at most one window (each
// first closes the first active panel of its kind); screens and windows are independent.
// Lookups take the first match in list order. While enabled it provides the STATE sections
// "screens" and "windows": the names of the active panels in its lists, in list order.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/StateRegistry.h"
#include "core/StateValue.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "ui/UIScreen.h"
#include "ui/UIWindow.h"

using ScreensState = state::Value<"screens", std::vector<std::string>>;
using WindowsState = state::Value<"windows", std::vector<std::string>>;

class UIController : public rt::Component {
 public:
  using ScreenTweenCallback = UIScreen::ScreenTweenCallback;
  using WindowTweenCallback = UIWindow::WindowTweenCallback;

  // Filled by the scene set-up, in layout order.
  std::vector<rt::Handle<UIScreen>> screens;
  std::vector<rt::Handle<UIWindow>> windows;
  // The layer stack of its panels: when not set by the start, the nearest one among its
  // ancestors, else one of its own. The start hands it to every panel in the lists and to the
  // dialog box when that has none.
  rt::Handle<UILayerStack> layers;
  // The STATE record "screens" and "windows" go to while enabled; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // The back-key handler; the base does nothing.
  virtual void HandleBack() {}
  // Runs when the component starts; the base hides every screen and window at once.
  virtual void InitApp();

  void HideAllScreens();
  void HideAllWindows(bool forceClose = true);
  // Closes the first active screen (even when it is `state`), then shows `state`.
  void ShowScreen(UIScreens state, ScreenTweenCallback beginCallback = {},
                  ScreenTweenCallback endCallback = {}, bool forceClose = false);
  void HideScreen(UIScreens state, ScreenTweenCallback callback = {});
  // Closes the first active window, then shows `type`.
  void ShowWindow(UIWindows type, WindowTweenCallback beginCallback = {},
                  WindowTweenCallback endCallback = {}, bool forceClose = false);
  void HideWindow(UIWindows windowType, WindowTweenCallback callback = {});

  UIScreen* GetScreen(UIScreens state) const;
  UIWindow* GetWindow(UIWindows type) const;
  // A window is on the layer stack (from its first fade-in step to the end of its fade-out).
  bool IsAnyWindowOpen() const;

  // Offline: shows the "No Internet" dialog whose answer (any) runs noInternetCallback.
  // Returns the reachability at once, without waiting for the dialog.
  bool IsConnectedToInternet(std::function<void()> noInternetCallback = {});

  void start() override;
  void update() override;
  // A derived controller's overrides call these first.
  void onEnable() override;
  void onDisable() override;

 private:
  state::Registration screensSection_, windowsSection_;
};
