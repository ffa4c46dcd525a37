// UIGameSceneController: the one controller of the game scene. Runs the start-up flow (splash,
// automatic login or guest sign-up with a name and an avatar, the game-play screen, the tutorial
// once per installation), draws the heads-up display from the session's events, and handles
// pause, restart, rate-us, share, quit and the back key.
//
// Every view is an observer (rt::Handle) of an object the scene owns; a missing view is skipped.
// It is the backend manager's presenter (the scene set-up wires it): the manager's status lines,
// the shown name, the sign-up window again, its alerts and the coin jingle come through here.
// Delayed calls run on this component, so its object must stay active. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendPresenter.h"
#include "runtime/Button.h"
#include "runtime/DrawList.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/Rect.h"
#include "runtime/SceneObject.h"
#include "runtime/ScrollView.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "ui/UIController.h"

class UIGuestAvatar;
struct GameScenePanels;

class UIGameSceneController : public UIController, public BackendPresenter {
 public:
  static constexpr float TUTORIAL_DELAY = 1.5f;
  static constexpr float RATE_DELAY = 1.0f;
  static constexpr float STANDING_DELAY = 1.5f;
  static constexpr float GAMEOVER_INTERSTITIAL_DELAY = 0.5f;
  static constexpr float QUIT_INTERSTITIAL_DELAY = 0.7f;
  static constexpr float QUIT_DELAY = 0.5f;
  static constexpr float STRIP_GLIDE_FROM = 0.3f;
  static constexpr float STRIP_GLIDE_TO = -0.02f;
  static constexpr float STRIP_GLIDE_TIME = 1.0f;

  // --- settings of the scene set-up ---
  // Store addresses; the package identifier and the product name come from the device.
  std::string androidStoreAddress = "https://apps.example.org/store/apps/details?id=";
  std::string iosStoreAddress = "https://apps.example.org/store/ios/app/id";

  // --- SplashScreen ---
  float splashScreenDisplayDuration = 1.0f;  // seconds after the splash has faded in
  rt::Handle<rt::TextLabel> splashScreenStatusLabel;
  // Spins with the status line while something loads; stilled while the sign-up waits.
  rt::Handle<rt::SceneObject> splashScreenWheel;

  // --- LoginWindow (GuestLoginWindow) ---
  rt::Handle<rt::SceneObject> guestAvatarTemplate;  // hidden; copied once per avatar
  // Copies the template into guestAvatarsScrollContent for entry `index` (the set-up names and
  // places it); the copy carries a UIGuestAvatar and a Button. Null when it cannot.
  std::function<rt::SceneObject*(int index)> copyGuestAvatarTemplate;
  rt::Handle<rt::Rect> guestAvatarsScrollContent;
  rt::Handle<rt::ScrollView> guestAvatarsScrollView;
  rt::Color guestAvatarSelectedColor{1, 1, 1, 1};
  rt::Color guestAvatarDeselectedColor{1, 1, 1, 0.35f};
  rt::Handle<rt::TextInput> guestNameInputField;
  std::vector<rt::Handle<UIGuestAvatar>> guestAvatars;  // in avatar order

  // --- GameScreen ---
  rt::Handle<rt::TextLabel> turnTimer;
  rt::Handle<rt::TextLabel> statusText;
  rt::Handle<rt::TextLabel> ScoreText;
  rt::Handle<rt::Image> timerFillImage;  // 1 = full time left
  rt::Handle<rt::TextLabel> localPlayerNameLabel;
  rt::Handle<rt::TextLabel> localPlayerStatsLabel;
  rt::Handle<rt::Image> localPlayerAvatarImage;
  rt::Handle<rt::SceneObject> toggleMusicTickMark;
  rt::Handle<rt::SceneObject> toggleSFXTickMark;

  // --- RateUsWindow ---
  std::vector<rt::Handle<rt::Rect>> rateUsStars;
  bool didShowRateUs = false;

  // Sets a label's text when the label is wired (the backend manager's status lines).
  static void SetLabel(const rt::Handle<rt::TextLabel>& label, const std::string& text);

  // Makes a press of `button` run `action` for as long as this controller lives.
  void Bind(rt::Button* button, std::function<void()> action);
  // Takes the panels' screens, windows and views and binds their controls to the operations.
  void WirePanels(const GameScenePanels& panels);

  // --- start-up flow ---
  void InitApp() override;
  void CloseSplashScreen();
  void SetupGuestAvatars();
  void ShowGuestLoginWindow();
  void SelectAvatar(rt::Image* spriteBG, int index);
  // The confirm button: online check, then the name check on the field's text.
  void SubmitUserName();
  // The name check: an avatar must be chosen and the first word have 4+ UTF-16 units.
  void SubmitUserName(const std::string& name);
  void OnBackendSetupComplete(bool success);
  void ContinueToGameScreen();
  void ShowTutorialWindow();
  void CloseTutorialWindow();

  // --- event handlers ---
  void onBackendSetupCompleteEvent(bool success);  // the standing
  // Asks the board in play for the player's place and shows it ("Standing: N").
  void RefreshStanding();
  void onTimerTick(float gameTimer, float ticks);
  void onScoreUpdate(float score);
  void onStatusUpdate(const std::string& status);
  // The player's line for a session status (the session's own text is English).
  static std::string StatusText(const std::string& status);
  void ShowReplayControls(bool replaying);
  void onGameOver(bool won, double timeTaken);

  // --- game-play controls ---
  void Rate();
  void RateLater();
  void RateNow();
  void ShowPauseWindow();
  void ClosePauseWindow();
  void ToggleMusic();
  void ToggleSFX();
  void RestartGame();
  void ShareGame();
  void QuitGameDialog();
  void HandleBack() override;
  // No screen without a way forward: on the splash, once it has closed, with nothing open and no
  // login under way, the sign-up window comes (back). Runs every frame.
  void KeepAWayOn();

  // Last values the heads-up display was given (STATE reads them).
  float hudTimer() const { return hudTimer_; }
  float hudScore() const { return hudScore_; }
  const std::string& hudStatus() const { return hudStatus_; }

  // The share message and its title for a product name, package identifier and app id.
  std::string ShareMessage(const std::string& productName, const std::string& packageId,
                           const std::string& appleAppID) const;
  static std::string ShareTitle(const std::string& productName);

  // --- BackendPresenter ---
  void setSplashStatus(const std::string& text) override;
  void setShownName(const std::string& name) override;
  void showSignUp() override;
  void alert(const std::string& title, const std::string& body, const std::string& button,
             std::function<void()> onClose) override;
  void hideLoadingOverlay() override;
  void playCoinSound() override;
  void notify(const std::string& text) override;

  void onEnable() override;
  void onDisable() override;
  // The app leaving the screen (focus lost, minimised, hidden) pauses a game in play as the
  // pause control does, with the pause window, so the player comes back to it waiting.
  void onApplicationPause(bool paused) override;
  // The back key, then the rules that keep the player from being stranded: a paused game with
  // no window left runs again, and the splash always offers a way on.
  void update() override;

 private:
  void QuitApp();
  void ShowInterstitial();
  void ShowToggleTick(const rt::Handle<rt::SceneObject>& tick, bool on);

  bool splashClosed_ = false;  // CloseSplashScreen has run
  bool quitting_ = false;
  std::vector<rt::Subscription> eventSubscriptions_;
  rt::Subscription setupCompleteSubscription_;  // OnBackendSetupComplete; removes itself
  std::vector<rt::Subscription> controlSubscriptions_;
  float hudTimer_ = 0, hudScore_ = 0;
  std::optional<rt::Color> statusColor_;  // the status line's own colour, for lines between games
  static constexpr rt::Color kWonColor{0.949f, 0.702f, 0.239f, 1};  // the art's gold
  static constexpr rt::Color kLostColor{0.949f, 0.478f, 0.420f, 1};  // its coral
  std::string hudStatus_;
  rt::Handle<rt::Button> dailyButton_, replaySkipButton_;
};
