// Which control calls which operation, and the backend manager's presenter. The game-play
// screen and the pause window both offer restart and share; both go to the same operations.
#include "services/SoundManager.h"
#include "ui/DialogBox.h"
#include "ui/UIGameSceneController.h"
#include "ui/UIGuestAvatar.h"
#include "ui/panels/GameScenePanels.h"

// Registers the panels first, then copies the view handles, then binds the buttons. The bound
// actions capture this controller directly, which relies on Bind's promise that a press runs them
// only while the controller lives.
void UIGameSceneController::WirePanels(const GameScenePanels& p) {
  p.registerWith(*this);
  splashScreenStatusLabel = p.splash.splashScreenStatusLabel;

  const GuestLoginWindowPanel& login = p.guestLogin;
  guestAvatarTemplate = login.guestAvatarTemplate;
  guestAvatarsScrollContent = login.guestAvatarsScrollContent;
  guestAvatarsScrollView = login.guestAvatarsScrollView;
  guestAvatarSelectedColor = login.guestAvatarSelectedColor;
  guestAvatarDeselectedColor = login.guestAvatarDeselectedColor;
  guestNameInputField = login.guestNameInputField;
  // The function keeps its own copy of the login panel, because it is called later, when the strip
  // is built, and the panels passed in here may be gone by then.
  copyGuestAvatarTemplate = [panel = login](int index) mutable -> rt::SceneObject* {
    GuestAvatarEntry e = addGuestAvatarEntry(panel, index, "");
    rt::SceneObject* object = e.object.get();
    // A failed copy is reported as null before any component is added, as the declaration of
    // copyGuestAvatarTemplate promises.
    if (!object) return nullptr;
    // The component is added to the new copy here and given the images of that same copy, so
    // tinting one entry cannot touch another. Its index stays at -1 until the strip's builder sets
    // it.
    auto& avatar = object->addComponent<UIGuestAvatar>();
    avatar.avatarSprite = e.avatarSprite;
    avatar.bgSprite = e.bgSprite;
    return object;
  };

  const GamePlayScreenPanel& play = p.gamePlay;
  turnTimer = play.turnTimer;
  statusText = play.statusText;
  ScoreText = play.ScoreText;
  timerFillImage = play.timerFillImage;
  localPlayerNameLabel = play.localPlayerNameLabel;
  localPlayerStatsLabel = play.localPlayerStatsLabel;
  localPlayerAvatarImage = play.localPlayerAvatarImage;
  toggleMusicTickMark = p.pause.toggleMusicTickMark;
  toggleSFXTickMark = p.pause.toggleSFXTickMark;
  rateUsStars = p.rateUs.rateUsStars;

  // Goes to the overload without an argument, which makes the online check and reads the name
  // field before the name itself is checked.
  Bind(login.confirmButton.get(), [this] { SubmitUserName(); });
  Bind(play.pauseButton.get(), [this] { ShowPauseWindow(); });
  Bind(play.restartButton.get(), [this] { RestartGame(); });
  Bind(play.shareButton.get(), [this] { ShareGame(); });
  Bind(play.quitButton.get(), [this] { QuitGameDialog(); });
  Bind(p.pause.resumeButton.get(), [this] { ClosePauseWindow(); });
  Bind(p.pause.musicToggle.get(), [this] { ToggleMusic(); });
  Bind(p.pause.sfxToggle.get(), [this] { ToggleSFX(); });
  Bind(p.pause.restartButton.get(), [this] { RestartGame(); });
  Bind(p.pause.shareButton.get(), [this] { ShareGame(); });
  Bind(p.tutorial.closeButton.get(), [this] { CloseTutorialWindow(); });
  Bind(p.rateUs.rateNowButton.get(), [this] { RateNow(); });
  Bind(p.rateUs.rateLaterButton.get(), [this] { RateLater(); });
}

void UIGameSceneController::setSplashStatus(const std::string& text) { SetLabel(splashScreenStatusLabel, text); }

void UIGameSceneController::setShownName(const std::string& name) { SetLabel(localPlayerNameLabel, name); }

void UIGameSceneController::showSignUp() { ShowWindow(UIWindows::GuestLoginWindow); }

void UIGameSceneController::alert(const std::string& title, const std::string& body, const std::string& button,
                                  std::function<void()> onClose) {
  Dialog::Callback callback;
  // An empty onClose must leave the callback empty too. Wrapped regardless, it would become a
  // callable that throws std::bad_function_call when the dialog is answered. Both answer flags are
  // dropped, so onClose runs the same way whichever button the flags report.
  if (onClose) callback = [onClose = std::move(onClose)](bool, bool) { onClose(); };
  DialogBox::Show(title, body, button, std::move(callback));
}

void UIGameSceneController::hideLoadingOverlay() {
  // The check makes the call do nothing when no overlay is up, so the caller need not know whether
  // one was shown.
  if (DialogBox::showingLoadingScreen()) DialogBox::HideLoadingScreen();
}

void UIGameSceneController::playCoinSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CoinJingle, 1.0f);
}
