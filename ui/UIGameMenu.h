// UIGameMenu: what the player does around a game: pause (with its music and effects switches),
// restart, the daily deal and a replay's skip, share, quit, the back key, and the rate-us prompt
// after a game. Also pauses a game in play when the app leaves the screen, and quits the app.
//
// Runs over the panels of the controller it is given, whose component also runs its delayed
// calls (so they die with it); it lives as long as that controller. Callbacks that may outlive a
// call (fades, dialogs) hold a Handle to this menu. No later action cancels a delayed call
// already scheduled (the quit dialog's interstitial comes even when the player cancels).
// Services are observers set by the scene set-up; a missing one is skipped. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "core/StateRegistry.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"

class AdsManager;
class BackendManager;
class GameManager;
class SoundManager;
class UIController;
class UIHudPresenter;

// STATE "pause": the session's pause, and the pause window's switches as drawn.
struct PauseState {
  static constexpr const char* kName = "pause";
  bool paused = false, musicTick = false, sfxTick = false;
};
void to_json(nlohmann::json& out, const PauseState& p);

class UIGameMenu : public rt::Trackable {
 public:
  static constexpr float RATE_DELAY = 1.0f;
  static constexpr float STANDING_DELAY = 1.5f;
  static constexpr float GAMEOVER_INTERSTITIAL_DELAY = 0.5f;
  static constexpr float QUIT_INTERSTITIAL_DELAY = 0.7f;
  static constexpr float QUIT_DELAY = 0.5f;

  // REQUIRES: `ui` and `hud` outlive this menu (the controller owns all three).
  UIGameMenu(UIController& ui, UIHudPresenter& hud) : ui_(ui), hud_(hud) {}

  // --- settings of the scene set-up ---
  // Store addresses; the package identifier and the product name come from the device.
  std::string androidStoreAddress = "https://apps.example.org/store/apps/details?id=";
  std::string iosStoreAddress = "https://apps.example.org/store/ios/app/id";

  // --- views (set by the panel wiring) ---
  rt::Handle<rt::SceneObject> toggleMusicTickMark;
  rt::Handle<rt::SceneObject> toggleSFXTickMark;
  std::vector<rt::Handle<rt::Rect>> rateUsStars;
  bool didShowRateUs = false;  // the prompt was considered in this run of the scene

  // --- services (set by the scene set-up) ---
  rt::Handle<GameManager> session;
  rt::Handle<BackendManager> backend;
  rt::Handle<SoundManager> sound;
  rt::Handle<AdsManager> ads;
  // The STATE record "pause" goes to while enabled; none: nowhere.
  state::Registry* stateRegistry = nullptr;

  // Subscribes to the board's game over and provides "pause"; Disable removes both again.
  void Enable();
  void Disable();
  // After a game (not a replay): the rate-us prompt, the standing again, an interstitial.
  void onGameOver(bool won, double timeTaken);

  void Rate();
  void RateLater();
  void RateNow();
  void ShowPauseWindow();
  void ClosePauseWindow();
  void ToggleMusic();
  void ToggleSFX();
  void RestartGame();
  void PlayDailyDeal();
  void SkipReplay();
  void ShareGame();
  void QuitGameDialog();
  void HandleBack();
  // The app leaving the screen (focus lost, minimised, hidden) pauses a game in play as the
  // pause control does, with the pause window, so the player comes back to it waiting.
  void OnApplicationPause(bool paused);
  // The share message and its title for a product name, package identifier and app id.
  std::string ShareMessage(const std::string& productName, const std::string& packageId,
                           const std::string& appleAppID) const;
  static std::string ShareTitle(const std::string& productName);

  void QuitApp();
  bool quitting() const { return quitting_; }

 private:
  void ShowInterstitial();
  static void ShowToggleTick(const rt::Handle<rt::SceneObject>& tick, bool on);

  UIController& ui_;
  UIHudPresenter& hud_;
  bool quitting_ = false;
  rt::Subscription gameOverSubscription_;
  state::Registration stateSection_;
};
