// The game scene controller, in the order a run meets it: the start-up flow (splash, automatic
// login or guest sign-up, the game-play screen, the first-run tutorial), the game-play screen
// (heads-up display, rate-us, pause and its switches, restart, share, quit, the back key), then
// which control calls which operation, and the backend manager's presenter.
//
// Delayed calls are the component's own, so they die with its object; callbacks that outlive a
// call (fades, dialogs, tweens) hold a Handle to the controller. No later action cancels a
// delayed call already scheduled (the quit dialog's interstitial comes even when the player
// cancels).
#include "ui/UIGameSceneController.h"

#include <utility>

#include "backend/BackendManager.h"
#include "backend/EventBody.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "core/ExtensionUtils.h"
#include "core/Game.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Tweener.h"
#include "services/AdsManager.h"
#include "services/SoundManager.h"
#include "ui/BoardCover.h"
#include "ui/DialogBox.h"
#include "ui/ShareSheet.h"
#include "ui/UIGuestAvatar.h"
#include "ui/panels/GameScenePanels.h"
#include "runtime/Translator.h"

namespace {
// Names shorter than this (in UTF-16 units) are refused at sign-up.
constexpr std::size_t kMinNameLength = 4;
}  // namespace

void UIGameSceneController::SetLabel(const rt::Handle<rt::TextLabel>& label, const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}

void UIGameSceneController::Bind(rt::Button* button, std::function<void()> action) {
  if (button) controlSubscriptions_.push_back(button->onClick.add(std::move(action)));
}

void UIGameSceneController::onEnable() {
  eventSubscriptions_.clear();
  eventSubscriptions_.push_back(GameManager::onTimerTickEvent.add([this](float t, float left) { onTimerTick(t, left); }));
  eventSubscriptions_.push_back(GameManager::onStatusUpdateEvent.add([this](const std::string& s) { onStatusUpdate(s); }));
  eventSubscriptions_.push_back(GameManager::onReplayEvent.add([this](bool on) { ShowReplayControls(on); }));
  eventSubscriptions_.push_back(GameManager::onScoreUpdateEvent.add([this](float s) { onScoreUpdate(s); }));
  eventSubscriptions_.push_back(MemoryCardGame::onGameOverEvent.add([this](bool won, double t) { onGameOver(won, t); }));
  eventSubscriptions_.push_back(
      BackendManager::onBackendSetupCompleteEvent.add([this](bool ok) { onBackendSetupCompleteEvent(ok); }));
}

void UIGameSceneController::onDisable() { eventSubscriptions_.clear(); }

void UIGameSceneController::InitApp() {
  HideAllScreens();
  HideAllWindows(true);
  didShowRateUs = false;
  setupCompleteSubscription_ =
      BackendManager::onBackendSetupCompleteEvent.add([this](bool ok) { OnBackendSetupComplete(ok); });
  if (auto* backend = BackendManager::instance(); backend && backend->loggedInToCurrentSession()) {
    ContinueToGameScreen();
    return;
  }
  rt::Handle<UIGameSceneController> self(this);
  ShowScreen(UIScreens::SplashScreen, {}, [self] {
    if (auto* c = self.get()) c->invoke(c->splashScreenDisplayDuration, [c] { c->CloseSplashScreen(); });
  });
}

void UIGameSceneController::CloseSplashScreen() {
  splashClosed_ = true;
  // A stored login type the backend cannot log in with (None) would leave the splash up for
  // ever: such a device signs up again.
  if (PlayerPreference::isLoggedIn() && PlayerPreference::loginType() != LoginType::None) {
    if (auto* backend = BackendManager::instance()) {
      backend->Login(PlayerPreference::loginType());
    } else {
      // Nothing would ever end the splash: go on without the backend.
      rt::Log::error("CloseSplashScreen : no backend manager, continuing offline");
      ContinueToGameScreen();
    }
    return;
  }
  rt::Handle<UIGameSceneController> self(this);
  if (!IsConnectedToInternet([self] {
        if (auto* c = self.get()) c->QuitApp();
      }))
    return;
  SetupGuestAvatars();
  ShowGuestLoginWindow();
}

void UIGameSceneController::SetupGuestAvatars() {
  if (!guestAvatars.empty()) return;  // the strip is made once, however often the window comes back
  if (auto* t = guestAvatarTemplate.get()) t->setActive(false);
  auto* session = GameManager::instance();
  if (!session) return;
  const auto& avatars = session->gameData().avatars;
  rt::Handle<UIGameSceneController> self(this);
  for (int i = 0; i < static_cast<int>(avatars.size()); ++i) {
    rt::SceneObject* copy = copyGuestAvatarTemplate ? copyGuestAvatarTemplate(i) : nullptr;
    auto* entry = copy ? copy->getComponent<UIGuestAvatar>() : nullptr;
    if (!entry) {
      rt::Log::error("SetupGuestAvatars : the avatar template could not be copied");
      return;
    }
    copy->setActive(true);
    entry->SetAvatar(avatars[static_cast<std::size_t>(i)]);
    entry->index = i;
    rt::Handle<rt::Image> bg = entry->bgSprite;
    Bind(copy->getComponent<rt::Button>(), [self, bg, i] {
      if (auto* c = self.get()) c->SelectAvatar(bg.get(), i);
    });
    guestAvatars.push_back(entry);
  }
}

void UIGameSceneController::ShowGuestLoginWindow() {
  rt::Handle<UIGameSceneController> self(this);
  if (!IsConnectedToInternet([self] {
        if (auto* c = self.get()) c->QuitApp();
      }))
    return;
  // Nothing loads while the sign-up waits for the player: no wheel spinning (and redrawing)
  // under it and no "Loading..." beneath it; the login that follows sets the status again.
  SetLabel(splashScreenStatusLabel, "");
  if (auto* wheel = splashScreenWheel.get()) wheel->setActive(false);
  auto setStrip = [self](float x) {
    auto* c = self.get();
    if (auto* strip = c ? c->guestAvatarsScrollView.get() : nullptr)
      strip->setNormalizedPosition({x, strip->normalizedPosition().y});
  };
  ShowWindow(
      UIWindows::GuestLoginWindow, [setStrip](UIWindow&) { setStrip(STRIP_GLIDE_FROM); },
      [self, setStrip](UIWindow&) {
        // A hint that the strip scrolls: it glides back to (just past) its left end.
        if (auto* c = self.get())
          c->runtime()
              .tweener()
              .to(c, STRIP_GLIDE_FROM, STRIP_GLIDE_TO, STRIP_GLIDE_TIME, [setStrip](float x) { setStrip(x); })
              .ease(rt::EaseType::EaseInOutCirc);
      });
}

void UIGameSceneController::SelectAvatar(rt::Image* spriteBG, int index) {
  for (const auto& entry : guestAvatars)
    if (auto* bg = entry ? entry->bgSprite.get() : nullptr) bg->setColor(guestAvatarDeselectedColor);
  if (spriteBG) spriteBG->setColor(guestAvatarSelectedColor);
  if (auto* backend = BackendManager::instance()) backend->setGuestAvatarIndex(index);
  PlayerPreference::avatarIndex(index);
  rt::Log::info("SelectAvatar " + rt::str(index));
}

void UIGameSceneController::SubmitUserName() {
  if (IsConnectedToInternet() && guestNameInputField) SubmitUserName(guestNameInputField->text());
}

void UIGameSceneController::SubmitUserName(const std::string& name) {
  auto* backend = BackendManager::instance();
  const int avatar = backend ? backend->guestAvatarIndex() : -1;
  rt::Log::info("SubmitUserName " + rt::str(avatar));
  if (avatar == -1) {
    DialogBox::Show(rt::tr("Alert"), rt::tr("Choose a suitable Avatar"), rt::tr("OK"), {});
    return;
  }
  const std::string word = BackendManager::FirstWord(name);
  if (word.empty() || ExtensionUtils::Utf16Length(word) < kMinNameLength) {
    DialogBox::Show(rt::tr("Alert"), rt::tr("Player name should contain \n atleast 4 letters"), rt::tr("OK"), [](bool, bool) {});
    return;
  }
  if (const std::string problem = BackendManager::DisplayNameProblem(word); !problem.empty()) {
    DialogBox::Show(rt::tr("Alert"), problem, rt::tr("OK"), [](bool, bool) {});
    return;
  }
  backend->setGuestname(word);
  PlayerProfile::playerName(word);
  PlayerPreference::playerName(word);
  backend->Login(LoginType::Guest);
  HideWindow(UIWindows::GuestLoginWindow);
}

void UIGameSceneController::OnBackendSetupComplete(bool success) {
  rt::Log::info("OnBackendSetupComplete : backend set-up complete, continuing to the game " + rt::str(success));
  setupCompleteSubscription_.reset();
  ContinueToGameScreen();
}

void UIGameSceneController::ContinueToGameScreen() {
  if (!PlayerPreference::didShowTutorial()) invoke(TUTORIAL_DELAY, [this] { ShowTutorialWindow(); });
  rt::Handle<UIGameSceneController> self(this);
  ShowScreen(UIScreens::GamePlayScreen, [self] {
    auto* c = self.get();
    if (!c) return;
    SetLabel(c->localPlayerNameLabel, PlayerProfile::playerName());
    auto* session = GameManager::instance();
    auto* image = c->localPlayerAvatarImage.get();
    if (!session || !image) return;
    auto* backend = BackendManager::instance();
    // The backend manager's index (a negative one becomes 0); the preference only without one.
    int avatar = backend ? backend->guestAvatarIndex() : PlayerPreference::avatarIndex();
    image->setSprite(session->gameData().GetLocalPlayerAvatar(avatar));
    if (backend) backend->setGuestAvatarIndex(avatar);
  });
}

void UIGameSceneController::ShowTutorialWindow() {
  ShowWindow(UIWindows::TutorialWindow);
  PlayerPreference::didShowTutorial(true);
}

void UIGameSceneController::CloseTutorialWindow() { HideWindow(UIWindows::TutorialWindow); }

void UIGameSceneController::QuitApp() {
  rt::Log::info("QuitApp");
  quitting_ = true;
  if (runtime().hasDevice()) runtime().device().quit();
}

// --- the game-play screen ---

void UIGameSceneController::onBackendSetupCompleteEvent(bool /*success*/) { RefreshStanding(); }

void UIGameSceneController::RefreshStanding() {
  auto* backend = BackendManager::instance();
  if (!backend) return;
  // The board in play (before the first deal, the one the next deal is on: Normal until chosen).
  auto* session = GameManager::instance();
  const std::string statistic = session ? session->highScoreStatistic() : std::string(Game::STATS_HIGHSCORE);
  rt::Handle<UIGameSceneController> self(this);
  backend->GetLeaderboardAroundCurrentUser(
      statistic, 1, [self](bool success, const BackendManager::LeaderboardEntries& entries) {
        auto* c = self.get();
        if (!c || !success || entries.empty()) return;
        SetLabel(c->localPlayerStatsLabel, rt::fill(rt::tr("Standing: {n}"), {{"n", rt::num(entries.front().position + 1)}}));
      });
}

void UIGameSceneController::onTimerTick(float gameTimer, float ticks) {
  hudTimer_ = ticks;
  SetLabel(turnTimer, rt::digits(rt::str(ticks)));
  if (auto* bar = timerFillImage.get()) bar->setFillAmount(gameTimer > 0 ? ticks / gameTimer : 0.0f);
}

void UIGameSceneController::onScoreUpdate(float score) {
  hudScore_ = score;
  SetLabel(ScoreText, rt::fill(rt::tr("Score: {score}"), {{"score", rt::digits(rt::str(score))}}));
}

void UIGameSceneController::onStatusUpdate(const std::string& status) {
  hudStatus_ = status;
  SetLabel(statusText, StatusText(status));
  // A game's end reads at a glance: a win in gold, a loss in coral; the next line as before.
  if (auto* l = statusText.get()) {
    if (!statusColor_) statusColor_ = l->color();
    const bool won = status.rfind("You Won", 0) == 0, lost = status.rfind("You Lost", 0) == 0;
    l->setColor(won ? kWonColor : lost ? kLostColor : *statusColor_);
  }
}

std::string UIGameSceneController::StatusText(const std::string& status) {
  // The session speaks English (STATE keeps it); the player reads it in their language.
  static const std::string lost = "You Lost Time Taken ";
  if (status.rfind(lost, 0) == 0)
    return rt::fill(rt::tr("You Lost Time Taken {time}"), {{"time", rt::digits(status.substr(lost.size()))}});
  if (status == "You Won") return rt::tr("You Won");
  if (status == "Replay") return rt::tr("Replay");
  if (status == "Starting new Game") return rt::tr("Starting new Game");
  if (status == "Restaring the Game") return rt::tr("Restaring the Game");
  return status;
}

// While a replay plays, the Daily button's place holds the replay's Skip.
void UIGameSceneController::ShowReplayControls(bool replaying) {
  if (auto* b = dailyButton_.get()) b->sceneObject().setActive(!replaying);
  if (auto* b = replaySkipButton_.get()) b->sceneObject().setActive(replaying);
}

void UIGameSceneController::onGameOver(bool /*won*/, double /*timeTaken*/) {
  rt::Log::info("UI onGameOver");
  if (auto* session = GameManager::instance(); session && session->replaying()) return;
  invoke(RATE_DELAY, [this] { Rate(); });
  // Once the game's score has reached the board, the standing it gives.
  invoke(STANDING_DELAY, [this] { RefreshStanding(); });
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

void UIGameSceneController::RateNow() {
  HideWindow(UIWindows::RateUsWindow);
  if (!IsConnectedToInternet()) return;
  PlayerPreference::didRate(true);
  const std::string packageId = runtime().hasDevice() ? runtime().device().packageIdentifier() : std::string();
  rt::Log::info("RateMe..........!!!!!" + packageId);
  if (runtime().hasDevice()) runtime().device().openURL(androidStoreAddress + packageId);
  auto* backend = BackendManager::instance();
  if (auto* achievements = backend ? backend->achievements() : nullptr)
    achievements->IncrementAchievement("rateus", 1);
}

void UIGameSceneController::ShowToggleTick(const rt::Handle<rt::SceneObject>& tick, bool on) {
  if (auto* t = tick.get()) t->setActive(on);
}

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

void UIGameSceneController::onApplicationPause(bool paused) {
  if (!paused || quitting_) return;
  const UIScreen* game = GetScreen(UIScreens::GamePlayScreen);
  if (!game || !game->IsActive() || !GameManager::instance()) return;
  // Shown and at rest: nothing to do. Closing (the player had just resumed) it opens again.
  if (const UIWindow* pause = GetWindow(UIWindows::PauseWindow); pause && pause->IsActive() && !pause->fading())
    return;
  rt::Log::info("onApplicationPause : the game waits under the pause window");
  ShowPauseWindow();
}

void UIGameSceneController::ClosePauseWindow() {
  HideWindow(UIWindows::PauseWindow, [](UIWindow&) {
    if (auto* session = GameManager::instance()) session->ResumeGame();
  });
}

void UIGameSceneController::ToggleMusic() {
  if (auto* sound = SoundManager::instance()) sound->ToggleMusic();
  ShowToggleTick(toggleMusicTickMark, PlayerPreference::isMusicEnabled());
}

void UIGameSceneController::ToggleSFX() {
  if (auto* sound = SoundManager::instance()) sound->ToggleFX();
  ShowToggleTick(toggleSFXTickMark, PlayerPreference::isSFXEnabled());
}

void UIGameSceneController::RestartGame() {
  rt::Handle<UIGameSceneController> self(this);
  DialogRequest request{rt::tr("Restart Game"), rt::tr("Are you sure you want to restart?\n Current game will get reset"),
                        rt::tr("Restart"), rt::tr("Cancel")};
  request.destructive = true;
  request.callback = [self](bool restart, bool /*didCancel*/) {
                    auto* c = self.get();
                    if (!c || !restart) return;
                    c->ClosePauseWindow();
                    c->ShowInterstitial();
                    if (auto* session = GameManager::instance()) session->RestartGame();
                  };
  DialogBox::Show(std::move(request));
}

std::string UIGameSceneController::ShareTitle(const std::string& productName) {
  return rt::fill(rt::tr("I want to play {game}"), {{"game", productName}});
}

std::string UIGameSceneController::ShareMessage(const std::string& productName, const std::string& packageId,
                                                const std::string& appleAppID) const {
  const std::string androidLink = "App:" + androidStoreAddress + packageId;
  const std::string iosLink = iosStoreAddress + appleAppID;
  return rt::fill(rt::tr("Hi there,\n    I want to play {game} with you! \n Please download and install the game now\n"
                         "Android : {android}\niOS : {ios}\n\nThanks."),
                  {{"game", productName}, {"android", androidLink}, {"ios", iosLink}});
}

void UIGameSceneController::ShareGame() {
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
  invoke(QUIT_INTERSTITIAL_DELAY, [this] { ShowInterstitial(); });
  rt::Handle<UIGameSceneController> self(this);
  DialogRequest request{rt::tr("Quit Game"), rt::tr("Are you sure you \nwant to quit the game?"), rt::tr("Quit"),
                        rt::tr("Cancel")};
  request.destructive = true;  // Quit in the destructive style; Cancel, the safe choice, is the default
  request.callback = [self](bool quit, bool /*didCancel*/) {
    auto* c = self.get();
    if (!c || !quit) return;
    DialogBox::ShowLoadingScreen(rt::tr("Quitting game..."));
    c->invoke(QUIT_DELAY, [c] { c->QuitApp(); });
  };
  DialogBox::Show(std::move(request));
}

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
  if (auto* signUp = GetWindow(UIWindows::GuestLoginWindow); signUp && signUp->IsActive()) {
    // Closing the sign-up alone would leave the splash with no control: ask to quit, and a
    // cancel brings the sign-up back (KeepAWayOn).
    HideWindow(UIWindows::GuestLoginWindow);
    QuitGameDialog();
    return;
  }
  // A pause window closed this way resumes the game as its resume control does (update()).
  if (IsAnyWindowOpen()) {
    HideAllWindows(false);
    return;
  }
  QuitGameDialog();
}

void UIGameSceneController::update() {
  UIController::update();
  auto* session = GameManager::instance();
  if (session && session->gamePaused() && !BoardCover::AnyWindowShowing(runtime())) session->ResumeGame();
  KeepAWayOn();
}

void UIGameSceneController::KeepAWayOn() {
  if (!splashClosed_ || quitting_ || Game::tweeningUI) return;
  const UIScreen* splash = GetScreen(UIScreens::SplashScreen);
  const UIScreen* game = GetScreen(UIScreens::GamePlayScreen);
  if (!splash || !splash->IsActive() || (game && game->IsActive())) return;
  if (DialogBox::showingDialog() || DialogBox::showingLoadingScreen()) return;
  if (auto* ads = AdsManager::instance(); ads && ads->showingFullScreenAd()) return;
  for (const auto& w : windows)
    if (w && (w->IsActive() || w->fading())) return;
  if (PlayerPreference::isLoggedIn()) return;  // the automatic login leads on
  if (auto* backend = BackendManager::instance(); backend && (backend->loginInProgress() || backend->loggedInToCurrentSession()))
    return;
  rt::Log::info("KeepAWayOn : the sign-up window again");
  SetupGuestAvatars();
  ShowGuestLoginWindow();
}

// --- controls and the presenter ---
// The game-play screen and the pause window both offer restart and share; both go to the same
// operations.

void UIGameSceneController::WirePanels(const GameScenePanels& p) {
  p.registerWith(*this);
  splashScreenStatusLabel = p.splash.splashScreenStatusLabel;
  splashScreenWheel = p.splash.splashScreenWheel;

  const GuestLoginWindowPanel& login = p.guestLogin;
  guestAvatarTemplate = login.guestAvatarTemplate;
  guestAvatarsScrollContent = login.guestAvatarsScrollContent;
  guestAvatarsScrollView = login.guestAvatarsScrollView;
  guestAvatarSelectedColor = login.guestAvatarSelectedColor;
  guestAvatarDeselectedColor = login.guestAvatarDeselectedColor;
  guestNameInputField = login.guestNameInputField;
  copyGuestAvatarTemplate = [panel = login](int index) mutable -> rt::SceneObject* {
    GuestAvatarEntry e = addGuestAvatarEntry(panel, index, "");
    rt::SceneObject* object = e.object.get();
    if (!object) return nullptr;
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

  Bind(login.confirmButton.get(), [this] { SubmitUserName(); });
  Bind(play.pauseButton.get(), [this] { ShowPauseWindow(); });
  Bind(play.restartButton.get(), [this] { RestartGame(); });
  Bind(play.dailyButton.get(), [] {
    if (auto* session = GameManager::instance()) session->RequestDailyDeal();
  });
  Bind(play.replaySkipButton.get(), [] {
    if (auto* session = GameManager::instance()) session->SkipReplay();
  });
  dailyButton_ = play.dailyButton;
  replaySkipButton_ = play.replaySkipButton;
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

void UIGameSceneController::setSplashStatus(const std::string& text) {
  SetLabel(splashScreenStatusLabel, text);
  if (auto* wheel = splashScreenWheel.get()) wheel->setActive(true);
}

void UIGameSceneController::setShownName(const std::string& name) { SetLabel(localPlayerNameLabel, name); }

void UIGameSceneController::showSignUp() {
  SetupGuestAvatars();  // a device that starts over comes here without having been through the sign-up
  ShowWindow(UIWindows::GuestLoginWindow);
}

void UIGameSceneController::alert(const std::string& title, const std::string& body, const std::string& button,
                                  std::function<void()> onClose) {
  Dialog::Callback callback;
  if (onClose) callback = [onClose = std::move(onClose)](bool, bool) { onClose(); };
  DialogBox::Show(title, body, button, std::move(callback));
}

void UIGameSceneController::hideLoadingOverlay() {
  if (DialogBox::showingLoadingScreen()) DialogBox::HideLoadingScreen();
}

void UIGameSceneController::notify(const std::string& text) { DialogBox::ShowToastMessage(text, 3.0f); }

void UIGameSceneController::playCoinSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CoinJingle, 1.0f);
}
