// BackendPresenter: what the backend manager shows the player. The game scene controller
// implements it and the scene set-up hands it to the manager, so the manager needs nothing of
// the interface above it. Every call is fire and forget. Main thread only.
#pragma once

#include <functional>
#include <string>

class BackendPresenter {
 public:
  virtual ~BackendPresenter() = default;

  // The status line under the splash ("Logging in...").
  virtual void setSplashStatus(const std::string& text) = 0;
  // The player's name as the heads-up display shows it.
  virtual void setShownName(const std::string& name) = 0;
  // Opens the guest sign-up window again.
  virtual void showSignUp() = 0;
  // A one-button message; `onClose` (may be empty) runs when it closes, however it closes.
  virtual void alert(const std::string& title, const std::string& body, const std::string& button,
                     std::function<void()> onClose) = 0;
  // Hides the loading overlay when it shows.
  virtual void hideLoadingOverlay() = 0;
  // The jingle of a coin change made offline.
  virtual void playCoinSound() = 0;
  // A short message that goes by itself (a toast).
  virtual void notify(const std::string& text) = 0;
};
