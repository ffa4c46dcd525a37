// The game-play screen: heads-up display, rate-us, pause and its switches, restart, share,
// quit and the back key. No later action cancels a delayed call already scheduled here (the
// quit dialog's interstitial comes even when the player cancels).
#include <utility>

#include "backend/BackendManager.h"
#include "backend/EventBody.h"
#include "cardgame/GameManager.h"
#include "core/Game.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "services/AdsManager.h"
#include "services/SoundManager.h"
#include "ui/DialogBox.h"
#include "ui/ShareSheet.h"
#include "ui/UIGameSceneController.h"

// Fills the stats label with the player's place on the high-score board, asking for a single entry
// around the current user. The answer may come after this controller has gone, so the callback
// holds a handle and not a bare pointer. A failed or empty answer leaves the label's text as it
// was.
void UIGameSceneController::onBackendSetupCompleteEvent(bool /*success*/) {
  auto* backend = BackendManager::instance();
  if (!backend) return;
  rt::Handle<UIGameSceneController> self(this);
  backend->GetLeaderboardAroundCurrentUser(
      Game::STATS_HIGHSCORE, 1, [self](bool success, const BackendManager::LeaderboardEntries& entries) {
        auto* c = self.get();
        if (!c || !success || entries.empty()) return;
        // Positions count from zero and the player reads places from one: position 4 shows as
        // "Standing: 5".
        SetLabel(c->localPlayerStatsLabel, "Standing: " + rt::str(entries.front().position + 1));
      });
}

void UIGameSceneController::onTimerTick(float gameTimer, float ticks) {
  hudTimer_ = ticks;
  SetLabel(turnTimer, rt::str(ticks));
  // The bar shows the share of time left: 15 ticks of a 60 second game fill 0.25 of it. A game
  // time of zero or less gives an empty bar instead of a division by zero.
  if (auto* bar = timerFillImage.get()) bar->setFillAmount(gameTimer > 0 ? ticks / gameTimer : 0.0f);
}

void UIGameSceneController::onScoreUpdate(float score) {
  hudScore_ = score;
  SetLabel(ScoreText, "Score: " + rt::str(score));
}

void UIGameSceneController::onStatusUpdate(const std::string& status) {
  hudStatus_ = status;
  SetLabel(statusText, status);
}

// The delays decide the order here, not the lines: the interstitial is due after 0.5 s and the
// rate-us check after 1 s.
void UIGameSceneController::onGameOver(bool /*won*/, double /*timeTaken*/) {
  rt::Log::info("UI onGameOver");
  invoke(RATE_DELAY, [this] { Rate(); });
  invoke(GAMEOVER_INTERSTITIAL_DELAY, [this] { ShowInterstitial(); });
}

void UIGameSceneController::ShowInterstitial() {
  if (auto* ads = AdsManager::instance())
    ads->ShowInterstitial();
  else
    rt::Log::info("ShowInterstitial : no ads manager");
}

void UIGameSceneController::Rate() {
  const int launchCount = PlayerPreference::launchCount();
  rt::Log::info("Rate..........!!!!!" + rt::str(launchCount) + " PreferenceManager.didRate " +
                rt::str(PlayerPreference::didRate()));
  // Launches count successful logins: the prompt may come on the 3rd, 6th, 9th, ...
  if (launchCount < 2 || launchCount % 3 != 0) return;
  // Tested before didShowRateUs is set, so a game over without a connection does not use up the
  // prompt.
  if (!Game::isConnectedToInternet()) return;
  if (didShowRateUs) return;
  didShowRateUs = true;
  if (PlayerPreference::didRate()) return;
  rt::Handle<UIGameSceneController> self(this);
  ShowWindow(UIWindows::RateUsWindow, [self](UIWindow&) {
    if (auto* c = self.get())
      for (const auto& star : c->rateUsStars)
        if (auto* r = star.get()) r->setLocalScale({100, 100, 1});
  });
}

void UIGameSceneController::RateLater() { HideWindow(UIWindows::RateUsWindow); }

// The window closes whatever happens next. Offline, the method stops before didRate is stored, so
// the player is not marked as having rated. Online, the mark is stored on the press itself,
// because no result comes back from the store page.
void UIGameSceneController::RateNow() {
  HideWindow(UIWindows::RateUsWindow);
  if (!IsConnectedToInternet()) return;
  PlayerPreference::didRate(true);
  const std::string packageId = runtime().hasDevice() ? runtime().device().packageIdentifier() : std::string();
  rt::Log::info("RateMe..........!!!!!" + packageId);
  if (runtime().hasDevice()) runtime().device().openURL(androidStoreAddress + packageId);
  auto* backend = BackendManager::instance();
  if (auto* achievements = backend ? backend->achievements.get() : nullptr)
    achievements->IncrementAchievement("rateus", 1);
}

void UIGameSceneController::ShowToggleTick(const rt::Handle<rt::SceneObject>& tick, bool on) {
  if (auto* t = tick.get()) t->setActive(on);
}

// The ticks are read from the stored preferences in the window's callback, so they match the
// current settings even if those changed since the last pause. The session is paused in the same
// callback, and ClosePauseWindow is its counterpart: it resumes from the callback of the hide.
void UIGameSceneController::ShowPauseWindow() {
  rt::Handle<UIGameSceneController> self(this);
  ShowWindow(UIWindows::PauseWindow, {}, [self](UIWindow&) {
    auto* c = self.get();
    if (!c) return;
    c->ShowToggleTick(c->toggleMusicTickMark, PlayerPreference::isMusicEnabled());
    c->ShowToggleTick(c->toggleSFXTickMark, PlayerPreference::isSFXEnabled());
    if (auto* session = GameManager::instance()) session->PauseGame();
  });
}

void UIGameSceneController::ClosePauseWindow() {
  HideWindow(UIWindows::PauseWindow, [](UIWindow&) {
    if (auto* session = GameManager::instance()) session->ResumeGame();
  });
}

void UIGameSceneController::ToggleMusic() {
  if (auto* sound = SoundManager::instance()) sound->ToggleMusic();
  // The tick is read back after the manager's call rather than flipped here, so it shows the
  // stored setting even when there is no sound manager.
  ShowToggleTick(toggleMusicTickMark, PlayerPreference::isMusicEnabled());
}

void UIGameSceneController::ToggleSFX() {
  if (auto* sound = SoundManager::instance()) sound->ToggleFX();
  ShowToggleTick(toggleSFXTickMark, PlayerPreference::isSFXEnabled());
}

// Nothing changes until the player confirms; a cancel leaves the pause window and the paused
// session alone. On confirm the pause window is told to close before the session restarts. The
// handle covers a controller that is gone by the time the dialog is answered.
void UIGameSceneController::RestartGame() {
  rt::Handle<UIGameSceneController> self(this);
  DialogBox::Show("Restart Game", "Are you sure you want to restart?\n Current game will get reset", "Restart",
                  "Cancel", [self](bool restart, bool /*didCancel*/) {
                    auto* c = self.get();
                    if (!c || !restart) return;
                    c->ClosePauseWindow();
                    c->ShowInterstitial();
                    if (auto* session = GameManager::instance()) session->RestartGame();
                  });
}

std::string UIGameSceneController::ShareTitle(const std::string& productName) {
  return "I want to play " + productName;
}

// Builds the text from its arguments and the two store addresses alone, so it needs neither a
// device nor a session. The package identifier ends the Android link and the app id ends the iOS
// one; an empty value leaves the bare address.
std::string UIGameSceneController::ShareMessage(const std::string& productName, const std::string& packageId,
                                                const std::string& appleAppID) const {
  const std::string androidLink = "App:" + androidStoreAddress + packageId;
  const std::string iosLink = iosStoreAddress + appleAppID;
  return "Hi there,\n    I want to play " + productName + " with you! \n Please download and install the game now\n" +
         "Android : " + androidLink + "\niOS : " + iosLink + "\n\nThanks.";
}

void UIGameSceneController::ShareGame() {
  // Logged before the device check, so the event is recorded even when there is no device to share
  // with.
  if (auto* backend = BackendManager::instance())
    backend->LogEvent(GameEvents::ShareGame, EventBody(toString(GameEvents::ShareGame), "true"));
  if (!runtime().hasDevice()) return;
  rt::Device& device = runtime().device();
  auto* session = GameManager::instance();
  const std::string appleAppID = session ? session->gameData().appleAppID : std::string();
  const std::string title = ShareTitle(device.productName());
  ShareSheet::Share(device, {ShareMessage(device.productName(), device.packageIdentifier(), appleAppID), title, title});
}

void UIGameSceneController::QuitGameDialog() {
  // The interstitial's delay runs from the opening of the dialog, the quit's delay from the
  // confirmation. A confirmation after 0.1 s sets the quit for 0.6 s, ahead of the interstitial at
  // 0.7 s; one after 1 s comes when the interstitial has already been asked for.
  invoke(QUIT_INTERSTITIAL_DELAY, [this] { ShowInterstitial(); });
  rt::Handle<UIGameSceneController> self(this);
  DialogBox::Show(
      "Quit Game", "Are you sure you \nwant to quit the game?", "Quit", "Cancel",
      [self](bool quit, bool /*didCancel*/) {
        auto* c = self.get();
        if (!c || !quit) return;
        // While this overlay shows, HandleBack returns early, so the back key does nothing during
        // the wait before QuitApp.
        DialogBox::ShowLoadingScreen("Quitting game...", false, false, false);
        c->invoke(QUIT_DELAY, [c] { c->QuitApp(); });
      },
      true, false);
}

// One press does one thing, tried from the topmost layer down. The dialog comes before the windows
// because it can lie over one, as the restart question does over the pause window; the press then
// answers the question and leaves the window open.
void UIGameSceneController::HandleBack() {
  rt::Log::info("HandleBack " + toString(Game::uiScreen()) + " DialogBox.showingLoadingScreen " +
                rt::str(DialogBox::showingLoadingScreen()) + " Game.tweeningUI " + rt::str(Game::tweeningUI) +
                " Game.isOnlineGame " + rt::str(Game::isOnlineGame()));
  if (Game::tweeningUI) return;
  if (DialogBox::showingLoadingScreen()) return;
  if (DialogBox::showingDialog()) {
    DialogBox::CloseDialogWithCancelCallback();
    return;
  }
  if (IsAnyWindowOpen()) {
    // This path does not go through ClosePauseWindow, so its ResumeGame is not called. The rule in
    // update() that a paused game with no window left runs again is what restarts the session.
    HideAllWindows(false);
    return;
  }
  QuitGameDialog();
}
