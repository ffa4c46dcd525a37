// The start-up flow, in the order a run meets it: the splash, the automatic login or the guest
// sign-up (its avatar strip and name check), the game-play screen, the first-run tutorial; then
// the way-on rule and what the backend manager's presenter asks of the flow.
//
// Callbacks that outlive a call capture a Handle to the controller whose panels and scheduler
// run them: this flow is part of that controller, so while the handle holds, so does the flow.
#include "ui/UIStartUpFlow.h"

#include <utility>

#include "backend/BackendManager.h"
#include "cardgame/GameManager.h"
#include "core/ExtensionUtils.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Button.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Translator.h"
#include "runtime/Tweener.h"
#include "ui/DialogBox.h"
#include "ui/UIController.h"
#include "ui/UIGameMenu.h"
#include "ui/UIGuestAvatar.h"
#include "ui/UIHudPresenter.h"

namespace {
// Names shorter than this (in UTF-16 units) are refused at sign-up.
constexpr std::size_t kMinNameLength = 4;

void setText(const rt::Handle<rt::TextLabel>& label, const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}
}  // namespace

void UIStartUpFlow::Begin() {
  setupCompleteSubscription_ =
      BackendManager::onBackendSetupCompleteEvent.add([this](bool ok) { OnBackendSetupComplete(ok); });
  if (auto* manager = backend.get(); manager && manager->loggedInToCurrentSession()) {
    ContinueToGameScreen();
    return;
  }
  rt::Handle<UIController> host(&ui_);
  ui_.ShowScreen(UIScreens::SplashScreen, {}, [host, this] {
    if (host) ui_.invoke(splashScreenDisplayDuration, [this] { CloseSplashScreen(); });
  });
}

void UIStartUpFlow::QuitApp() { menu_.QuitApp(); }

void UIStartUpFlow::CloseSplashScreen() {
  splashClosed_ = true;
  // A stored login type the backend cannot log in with (None) would leave the splash up for
  // ever: such a device signs up again.
  if (PlayerPreference::isLoggedIn() && PlayerPreference::loginType() != LoginType::None) {
    if (auto* manager = backend.get()) {
      manager->Login(PlayerPreference::loginType());
    } else {
      // Nothing would ever end the splash: go on without the backend.
      rt::Log::error("CloseSplashScreen : no backend manager, continuing offline");
      ContinueToGameScreen();
    }
    return;
  }
  rt::Handle<UIController> host(&ui_);
  if (!ui_.IsConnectedToInternet([host, this] {
        if (host) QuitApp();
      }))
    return;
  SetupGuestAvatars();
  ShowGuestLoginWindow();
}

void UIStartUpFlow::SetupGuestAvatars() {
  if (!guestAvatars.empty()) return;  // the strip is made once, however often the window comes back
  if (auto* t = guestAvatarTemplate.get()) t->setActive(false);
  auto* game = session.get();
  if (!game) return;
  const auto& avatars = game->gameData().avatars;
  rt::Handle<UIController> host(&ui_);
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
    if (auto* button = copy->getComponent<rt::Button>())
      avatarSubscriptions_.push_back(button->onClick.add([host, this, bg, i] {
        if (host) SelectAvatar(bg.get(), i);
      }));
    guestAvatars.push_back(entry);
  }
}

void UIStartUpFlow::ShowGuestLoginWindow() {
  rt::Handle<UIController> host(&ui_);
  if (!ui_.IsConnectedToInternet([host, this] {
        if (host) QuitApp();
      }))
    return;
  // Nothing loads while the sign-up waits for the player: no wheel spinning (and redrawing)
  // under it and no "Loading..." beneath it; the login that follows sets the status again.
  setText(splashScreenStatusLabel, "");
  if (auto* wheel = splashScreenWheel.get()) wheel->setActive(false);
  auto setStrip = [host, this](float x) {
    if (auto* strip = host ? guestAvatarsScrollView.get() : nullptr)
      strip->setNormalizedPosition({x, strip->normalizedPosition().y});
  };
  ui_.ShowWindow(
      UIWindows::GuestLoginWindow, [setStrip](UIWindow&) { setStrip(STRIP_GLIDE_FROM); },
      [host, setStrip](UIWindow&) {
        // A hint that the strip scrolls: it glides back to (just past) its left end.
        if (auto* c = host.get())
          c->runtime()
              .tweener()
              .to(c, STRIP_GLIDE_FROM, STRIP_GLIDE_TO, STRIP_GLIDE_TIME, [setStrip](float x) { setStrip(x); })
              .ease(rt::EaseType::EaseInOutCirc);
      });
}

void UIStartUpFlow::SelectAvatar(rt::Image* spriteBG, int index) {
  for (const auto& entry : guestAvatars)
    if (auto* bg = entry ? entry->bgSprite.get() : nullptr) bg->setColor(guestAvatarDeselectedColor);
  if (spriteBG) spriteBG->setColor(guestAvatarSelectedColor);
  if (auto* manager = backend.get()) manager->setGuestAvatarIndex(index);
  PlayerPreference::avatarIndex(index);
  rt::Log::info("SelectAvatar " + rt::str(index));
}

void UIStartUpFlow::SubmitUserName() {
  if (ui_.IsConnectedToInternet() && guestNameInputField) SubmitUserName(guestNameInputField->text());
}

void UIStartUpFlow::SubmitUserName(const std::string& name) {
  auto* manager = backend.get();
  const int avatar = manager ? manager->guestAvatarIndex() : -1;
  rt::Log::info("SubmitUserName " + rt::str(avatar));
  if (avatar == -1) {
    DialogBox::Show(rt::tr("Alert"), rt::tr("Choose a suitable Avatar"), rt::tr("OK"), {});
    return;
  }
  const std::string word = BackendPlayerData::FirstWord(name);
  if (word.empty() || ExtensionUtils::Utf16Length(word) < kMinNameLength) {
    DialogBox::Show(rt::tr("Alert"), rt::tr("Player name should contain \n atleast 4 letters"), rt::tr("OK"), [](bool, bool) {});
    return;
  }
  if (const std::string problem = BackendPlayerData::DisplayNameProblem(word); !problem.empty()) {
    DialogBox::Show(rt::tr("Alert"), problem, rt::tr("OK"), [](bool, bool) {});
    return;
  }
  manager->setGuestname(word);
  PlayerProfile::playerName(word);
  PlayerPreference::playerName(word);
  manager->Login(LoginType::Guest);
  ui_.HideWindow(UIWindows::GuestLoginWindow);
}

void UIStartUpFlow::OnBackendSetupComplete(bool success) {
  rt::Log::info("OnBackendSetupComplete : backend set-up complete, continuing to the game " + rt::str(success));
  setupCompleteSubscription_.reset();
  ContinueToGameScreen();
}

void UIStartUpFlow::ContinueToGameScreen() {
  if (!PlayerPreference::didShowTutorial()) ui_.invoke(TUTORIAL_DELAY, [this] { ShowTutorialWindow(); });
  rt::Handle<UIController> host(&ui_);
  ui_.ShowScreen(UIScreens::GamePlayScreen, [host, this] {
    if (host) hud_.ShowLocalPlayer();
  });
}

void UIStartUpFlow::ShowTutorialWindow() {
  ui_.ShowWindow(UIWindows::TutorialWindow);
  PlayerPreference::didShowTutorial(true);
}

void UIStartUpFlow::CloseTutorialWindow() { ui_.HideWindow(UIWindows::TutorialWindow); }

void UIStartUpFlow::KeepAWayOn() {
  if (!splashClosed_ || menu_.quitting() || Game::tweeningUI) return;
  const UIScreen* splash = ui_.GetScreen(UIScreens::SplashScreen);
  const UIScreen* game = ui_.GetScreen(UIScreens::GamePlayScreen);
  if (!splash || !splash->IsActive() || (game && game->IsActive())) return;
  // Anything on the layer stack over the splash is a way on; so is a window on its way up.
  if (const UILayerStack* layers = ui_.layers.get()) {
    using Kind = UILayerStack::Kind;
    if (layers->has(Kind::Dialog) || layers->has(Kind::Loading) || layers->has(Kind::FullScreenAd) ||
        layers->has(Kind::Window))
      return;
  }
  for (const auto& w : ui_.windows)
    if (w && w->fading()) return;
  if (PlayerPreference::isLoggedIn()) return;  // the automatic login leads on
  if (auto* manager = backend.get();
      manager && (manager->login().loginInProgress() || manager->loggedInToCurrentSession()))
    return;
  rt::Log::info("KeepAWayOn : the sign-up window again");
  SetupGuestAvatars();
  ShowGuestLoginWindow();
}

void UIStartUpFlow::ShowSplashStatus(const std::string& text) {
  setText(splashScreenStatusLabel, text);
  if (auto* wheel = splashScreenWheel.get()) wheel->setActive(true);
}

void UIStartUpFlow::ShowSignUp() {
  SetupGuestAvatars();  // a device that starts over comes here without having been through the sign-up
  ui_.ShowWindow(UIWindows::GuestLoginWindow);
}
