// The game menu's actions, in the order a game meets them: after a game, the rate-us prompt,
// pause and its switches, restart, the daily deal and a replay's skip, share, quit, the back key.
//
// Callbacks that outlive a call capture a Handle to the controller whose panels and scheduler
// run them: this menu is part of that controller, so while the handle holds, so does the menu.
#include "ui/UIGameMenu.h"

#include <utility>

#include "backend/BackendManager.h"
#include "backend/EventBody.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "core/Game.h"
#include "player/AchievementsHandler.h"
#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"
#include "services/AdsManager.h"
#include "services/SoundManager.h"
#include "ui/DialogBox.h"
#include "ui/ShareSheet.h"
#include "ui/UIController.h"
#include "ui/UIHudPresenter.h"

void to_json(nlohmann::json& out, const PauseState& p) {
  out = {{"paused", p.paused}, {"musicTick", p.musicTick}, {"sfxTick", p.sfxTick}};
}

void UIGameMenu::Enable() {
  gameOverSubscription_ = MemoryCardGame::onGameOverEvent.add([this](bool won, double t) { onGameOver(won, t); });
  if (stateRegistry)
    stateSection_ = stateRegistry->provide([this] {
      auto shown = [](const rt::Handle<rt::SceneObject>& o) { return o && o->activeSelf(); };
      const GameManager* game = session.get();
      return PauseState{game && game->gamePaused(), shown(toggleMusicTickMark), shown(toggleSFXTickMark)};
    });
}

void UIGameMenu::Disable() {
  gameOverSubscription_.reset();
  stateSection_.reset();
}

void UIGameMenu::onGameOver(bool /*won*/, double /*timeTaken*/) {
  rt::Log::info("UI onGameOver");
  if (auto* game = session.get(); game && game->replaying()) return;
  ui_.invoke(RATE_DELAY, [this] { Rate(); });
  // Once the game's score has reached the board, the standing it gives.
  ui_.invoke(STANDING_DELAY, [this] { hud_.RefreshStanding(); });
  ui_.invoke(GAMEOVER_INTERSTITIAL_DELAY, [this] { ShowInterstitial(); });
}

void UIGameMenu::ShowInterstitial() {
  if (auto* a = ads.get())
    a->ShowInterstitial();
  else
    rt::Log::info("ShowInterstitial : no ads manager");
}

void UIGameMenu::Rate() {
  const int launchCount = PlayerPreference::launchCount();
  rt::Log::info("Rate..........!!!!!" + rt::str(launchCount) + " PreferenceManager.didRate " +
                rt::str(PlayerPreference::didRate()));
  // Launches count successful logins: the prompt may come on the 3rd, 6th, 9th, ...
  if (launchCount < 2 || launchCount % 3 != 0) return;
  if (!Game::isConnectedToInternet()) return;
  if (didShowRateUs) return;
  didShowRateUs = true;
  if (PlayerPreference::didRate()) return;
  rt::Handle<UIController> host(&ui_);
  ui_.ShowWindow(UIWindows::RateUsWindow, [host, this](UIWindow&) {
    if (!host) return;
    for (const auto& star : rateUsStars)
      if (auto* r = star.get()) r->setLocalScale({100, 100, 1});
  });
}

void UIGameMenu::RateLater() { ui_.HideWindow(UIWindows::RateUsWindow); }

void UIGameMenu::RateNow() {
  ui_.HideWindow(UIWindows::RateUsWindow);
  if (!ui_.IsConnectedToInternet()) return;
  PlayerPreference::didRate(true);
  rt::Runtime& runtime = ui_.runtime();
  const std::string packageId = runtime.hasDevice() ? runtime.device().packageIdentifier() : std::string();
  rt::Log::info("RateMe..........!!!!!" + packageId);
  if (runtime.hasDevice()) runtime.device().openURL(androidStoreAddress + packageId);
  auto* manager = backend.get();
  if (auto* achievements = manager ? manager->achievements() : nullptr)
    achievements->IncrementAchievement("rateus", 1);
}

void UIGameMenu::ShowToggleTick(const rt::Handle<rt::SceneObject>& tick, bool on) {
  if (auto* t = tick.get()) t->setActive(on);
}

void UIGameMenu::ShowPauseWindow() {
  rt::Handle<UIController> host(&ui_);
  ui_.ShowWindow(UIWindows::PauseWindow, {}, [host, this](UIWindow&) {
    if (!host) return;
    ShowToggleTick(toggleMusicTickMark, PlayerPreference::isMusicEnabled());
    ShowToggleTick(toggleSFXTickMark, PlayerPreference::isSFXEnabled());
    if (auto* game = session.get()) game->PauseGame();
  });
}

void UIGameMenu::OnApplicationPause(bool paused) {
  if (!paused || quitting_) return;
  const UIScreen* game = ui_.GetScreen(UIScreens::GamePlayScreen);
  if (!game || !game->IsActive() || !session) return;
  // Shown and at rest: nothing to do. Closing (the player had just resumed) it opens again.
  if (const UIWindow* pause = ui_.GetWindow(UIWindows::PauseWindow); pause && pause->IsActive() && !pause->fading())
    return;
  rt::Log::info("onApplicationPause : the game waits under the pause window");
  ShowPauseWindow();
}

void UIGameMenu::ClosePauseWindow() {
  rt::Handle<GameManager> game = session;
  ui_.HideWindow(UIWindows::PauseWindow, [game](UIWindow&) {
    if (auto* g = game.get()) g->ResumeGame();
  });
}

void UIGameMenu::ToggleMusic() {
  if (auto* s = sound.get()) s->ToggleMusic();
  ShowToggleTick(toggleMusicTickMark, PlayerPreference::isMusicEnabled());
}

void UIGameMenu::ToggleSFX() {
  if (auto* s = sound.get()) s->ToggleFX();
  ShowToggleTick(toggleSFXTickMark, PlayerPreference::isSFXEnabled());
}

void UIGameMenu::RestartGame() {
  rt::Handle<UIController> host(&ui_);
  DialogRequest request{rt::tr("Restart Game"), rt::tr("Are you sure you want to restart?\n Current game will get reset"),
                        rt::tr("Restart"), rt::tr("Cancel")};
  request.destructive = true;
  request.callback = [host, this](bool restart, bool /*didCancel*/) {
    if (!host || !restart) return;
    ClosePauseWindow();
    ShowInterstitial();
    if (auto* game = session.get()) game->RestartGame();
  };
  DialogBox::Show(std::move(request));
}

void UIGameMenu::PlayDailyDeal() {
  if (auto* game = session.get()) game->RequestDailyDeal();
}

void UIGameMenu::SkipReplay() {
  if (auto* game = session.get()) game->SkipReplay();
}

std::string UIGameMenu::ShareTitle(const std::string& productName) {
  return rt::fill(rt::tr("I want to play {game}"), {{"game", productName}});
}

std::string UIGameMenu::ShareMessage(const std::string& productName, const std::string& packageId,
                                     const std::string& appleAppID) const {
  const std::string androidLink = "App:" + androidStoreAddress + packageId;
  const std::string iosLink = iosStoreAddress + appleAppID;
  return rt::fill(rt::tr("Hi there,\n    I want to play {game} with you! \n Please download and install the game now\n"
                         "Android : {android}\niOS : {ios}\n\nThanks."),
                  {{"game", productName}, {"android", androidLink}, {"ios", iosLink}});
}

void UIGameMenu::ShareGame() {
  if (auto* manager = backend.get())
    manager->LogEvent(GameEvents::ShareGame, EventBody(toString(GameEvents::ShareGame), "true"));
  rt::Runtime& runtime = ui_.runtime();
  if (!runtime.hasDevice()) return;
  rt::Device& device = runtime.device();
  auto* game = session.get();
  const std::string appleAppID = game ? game->gameData().appleAppID : std::string();
  const std::string title = ShareTitle(device.productName());
  ShareSheet::Share(device, {ShareMessage(device.productName(), device.packageIdentifier(), appleAppID), title, title});
}

void UIGameMenu::QuitGameDialog() {
  ui_.invoke(QUIT_INTERSTITIAL_DELAY, [this] { ShowInterstitial(); });
  rt::Handle<UIController> host(&ui_);
  DialogRequest request{rt::tr("Quit Game"), rt::tr("Are you sure you \nwant to quit the game?"), rt::tr("Quit"),
                        rt::tr("Cancel")};
  request.destructive = true;  // Quit in the destructive style; Cancel, the safe choice, is the default
  request.callback = [host, this](bool quit, bool /*didCancel*/) {
    if (!host || !quit) return;
    DialogBox::ShowLoadingScreen(rt::tr("Quitting game..."));
    ui_.invoke(QUIT_DELAY, [this] { QuitApp(); });
  };
  DialogBox::Show(std::move(request));
}

void UIGameMenu::QuitApp() {
  rt::Log::info("QuitApp");
  quitting_ = true;
  if (ui_.runtime().hasDevice()) ui_.runtime().device().quit();
}

void UIGameMenu::HandleBack() {
  rt::Log::info("HandleBack " + toString(Game::uiScreen()) + " DialogBox.showingLoadingScreen " +
                rt::str(DialogBox::showingLoadingScreen()) + " Game.tweeningUI " + rt::str(Game::tweeningUI) +
                " Game.isOnlineGame " + rt::str(Game::isOnlineGame()));
  if (Game::tweeningUI) return;
  using Kind = UILayerStack::Kind;
  const UILayerStack* layers = ui_.layers.get();
  if (layers && layers->has(Kind::Loading)) return;
  if (layers && layers->has(Kind::Dialog)) {
    DialogBox::CloseDialogWithCancelCallback();
    return;
  }
  if (auto* signUp = ui_.GetWindow(UIWindows::GuestLoginWindow); signUp && signUp->IsActive()) {
    // Closing the sign-up alone would leave the splash with no control: ask to quit, and a
    // cancel brings the sign-up back (the start-up flow's way on).
    ui_.HideWindow(UIWindows::GuestLoginWindow);
    QuitGameDialog();
    return;
  }
  // A pause window closed this way resumes the game as its resume control does (the layer
  // stack ends the pause once no window is up).
  if (ui_.IsAnyWindowOpen()) {
    ui_.HideAllWindows(false);
    return;
  }
  QuitGameDialog();
}
