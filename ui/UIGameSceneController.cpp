// The controller only wires: services and views to the parts, the panels' controls to the parts'
// operations, and its lifecycle to their subscriptions and per-frame rules.
#include "ui/UIGameSceneController.h"

#include <utility>

#include "ui/UIGuestAvatar.h"
#include "ui/panels/GameScenePanels.h"

void UIGameSceneController::SetServices(const Services& s) {
  hud_.session = s.session;
  hud_.backend = s.backend;
  menu_.session = s.session;
  menu_.backend = s.backend;
  menu_.sound = s.sound;
  menu_.ads = s.ads;
  startUp_.session = s.session;
  startUp_.backend = s.backend;
  backendPresenter_.sound = s.sound;
  stateRegistry = s.stateRecord;
  hud_.stateRegistry = s.stateRecord;
  // The menu reads this record once, in Enable, so it has to be set before the controller is
  // enabled; a later one counts from the next Enable.
  menu_.stateRegistry = s.stateRecord;
}

// A null button is skipped, so a layout may lack a control. Subscriptions are only appended:
// wiring the same button twice would give it a second action.
void UIGameSceneController::Bind(rt::Button* button, std::function<void()> action) {
  if (button) controlSubscriptions_.push_back(button->onClick.add(std::move(action)));
}

void UIGameSceneController::onEnable() {
  UIController::onEnable();
  hud_.Enable();
  menu_.Enable();
}

void UIGameSceneController::onDisable() {
  UIController::onDisable();
  // Ends the menu's game-over subscription, so a game that finishes while the controller is
  // disabled schedules no rate-us prompt or interstitial. The button subscriptions stay.
  hud_.Disable();
  menu_.Disable();
}

void UIGameSceneController::InitApp() {
  HideAllScreens();
  HideAllWindows(true);
  // Rate() sets this flag once it has passed the launch-count and connection checks, and returns
  // early while it is set. At launch count 6, the first finished game may prompt and later ones do
  // not, until this reset.
  menu_.didShowRateUs = false;
  // Comes after the hiding, so that nothing Begin opens is closed again.
  startUp_.Begin();
}

void UIGameSceneController::update() {
  UIController::update();
  hud_.ShowDailyDealCaption();
  startUp_.KeepAWayOn();
}

// The game-play screen and the pause window both offer restart and share; both go to the same
// operations.
void UIGameSceneController::WirePanels(const GameScenePanels& p) {
  p.registerWith(*this);
  startUp_.splashScreenStatusLabel = p.splash.splashScreenStatusLabel;
  startUp_.splashScreenWheel = p.splash.splashScreenWheel;

  const GuestLoginWindowPanel& login = p.guestLogin;
  startUp_.guestAvatarTemplate = login.guestAvatarTemplate;
  startUp_.guestAvatarsScrollContent = login.guestAvatarsScrollContent;
  startUp_.guestAvatarsScrollView = login.guestAvatarsScrollView;
  startUp_.guestAvatarSelectedColor = login.guestAvatarSelectedColor;
  startUp_.guestAvatarDeselectedColor = login.guestAvatarDeselectedColor;
  startUp_.guestNameInputField = login.guestNameInputField;
  // The closure keeps its own copy of the login panel, as `p` need not outlive this call. It is
  // mutable so that addGuestAvatarEntry can work on that copy, and changes to it carry over to the
  // next index.
  startUp_.copyGuestAvatarTemplate = [panel = login](int index) mutable -> rt::SceneObject* {
    GuestAvatarEntry e = addGuestAvatarEntry(panel, index, "");
    rt::SceneObject* object = e.object.get();
    if (!object) return nullptr;
    auto& avatar = object->addComponent<UIGuestAvatar>();
    avatar.avatarSprite = e.avatarSprite;
    avatar.bgSprite = e.bgSprite;
    return object;
  };

  const GamePlayScreenPanel& play = p.gamePlay;
  hud_.turnTimer = play.turnTimer;
  hud_.statusText = play.statusText;
  hud_.streakLabel = play.streakLabel;
  hud_.dailyDealCaption = play.dailyDealCaption;
  hud_.ScoreText = play.ScoreText;
  hud_.timerFillImage = play.timerFillImage;
  hud_.localPlayerNameLabel = play.localPlayerNameLabel;
  hud_.localPlayerStatsLabel = play.localPlayerStatsLabel;
  hud_.localPlayerAvatarImage = play.localPlayerAvatarImage;
  // The HUD gets the handles of these two buttons, while their clicks go to the menu, bound below.
  hud_.dailyButton = play.dailyButton;
  hud_.replaySkipButton = play.replaySkipButton;
  // Besides drawing the switches, the menu reports these marks as musicTick and sfxTick in STATE
  // "pause"; a missing mark reads as false.
  menu_.toggleMusicTickMark = p.pause.toggleMusicTickMark;
  menu_.toggleSFXTickMark = p.pause.toggleSFXTickMark;
  menu_.rateUsStars = p.rateUs.rateUsStars;

  Bind(login.confirmButton.get(), [this] { startUp_.SubmitUserName(); });
  Bind(play.pauseButton.get(), [this] { menu_.ShowPauseWindow(); });
  Bind(play.restartButton.get(), [this] { menu_.RestartGame(); });
  Bind(play.dailyButton.get(), [this] { menu_.PlayDailyDeal(); });
  Bind(play.replaySkipButton.get(), [this] { menu_.SkipReplay(); });
  Bind(play.shareButton.get(), [this] { menu_.ShareGame(); });
  Bind(play.quitButton.get(), [this] { menu_.QuitGameDialog(); });
  // ResumeGame is handed to HideWindow as its callback, not called directly on the click.
  Bind(p.pause.resumeButton.get(), [this] { menu_.ClosePauseWindow(); });
  Bind(p.pause.musicToggle.get(), [this] { menu_.ToggleMusic(); });
  Bind(p.pause.sfxToggle.get(), [this] { menu_.ToggleSFX(); });
  // Restart asks first, and only a confirmed dialog closes the pause window, so the same operation
  // serves a click from either panel.
  Bind(p.pause.restartButton.get(), [this] { menu_.RestartGame(); });
  Bind(p.pause.shareButton.get(), [this] { menu_.ShareGame(); });
  Bind(p.tutorial.closeButton.get(), [this] { startUp_.CloseTutorialWindow(); });
  // RateNow records the rating only when online; offline, didRate stays unset and a later run may
  // prompt again.
  Bind(p.rateUs.rateNowButton.get(), [this] { menu_.RateNow(); });
  Bind(p.rateUs.rateLaterButton.get(), [this] { menu_.RateLater(); });
}
