// UIBackendPresenter: what the backend manager shows the player, drawn by the game scene. The
// status lines go under the splash, the shown name into the heads-up display, the sign-up window
// comes through the start-up flow, alerts, toasts and the loading overlay through the dialog
// box, the coin jingle through the sound player.
//
// The scene set-up hands it to the manager as its presenter. It lives as long as the controller
// that owns it and the parts it draws with. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "backend/BackendPresenter.h"
#include "runtime/Handle.h"

class SoundManager;
class UIHudPresenter;
class UIStartUpFlow;

class UIBackendPresenter : public rt::Trackable, public BackendPresenter {
 public:
  // REQUIRES: `startUp` and `hud` outlive this presenter (the controller owns all three).
  UIBackendPresenter(UIStartUpFlow& startUp, UIHudPresenter& hud) : startUp_(startUp), hud_(hud) {}

  rt::Handle<SoundManager> sound;  // set by the scene set-up

  void setSplashStatus(const std::string& text) override;
  void setShownName(const std::string& name) override;
  void showSignUp() override;
  void alert(const std::string& title, const std::string& body, const std::string& button,
             std::function<void()> onClose) override;
  void hideLoadingOverlay() override;
  void playCoinSound() override;
  void notify(const std::string& text) override;

 private:
  UIStartUpFlow& startUp_;
  UIHudPresenter& hud_;
};
