// The start-up flow: splash, automatic login or guest sign-up, the game-play screen and the
// first-run tutorial. Delayed calls are the component's own, so they die with its object;
// callbacks that outlive a call (fades, dialogs, tweens) hold a Handle to the controller.
#include "ui/UIGameSceneController.h"

#include <utility>

#include "backend/BackendManager.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "core/ExtensionUtils.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Tweener.h"
#include "ui/DialogBox.h"
#include "ui/UIGuestAvatar.h"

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
  if (auto* backend = BackendManager::instance(); backend && backend->loggedInToCurrentSession) {
    ContinueToGameScreen();
    return;
  }
  rt::Handle<UIGameSceneController> self(this);
  ShowScreen(UIScreens::SplashScreen, {}, [self] {
    if (auto* c = self.get()) c->invoke(c->splashScreenDisplayDuration, [c] { c->CloseSplashScreen(); });
  });
}

void UIGameSceneController::CloseSplashScreen() {
  if (PlayerPreference::isLoggedIn()) {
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
  if (auto* backend = BackendManager::instance()) backend->guestAvatarIndex = index;
  PlayerPreference::avatarIndex(index);
  rt::Log::info("SelectAvatar " + rt::str(index));
}

void UIGameSceneController::SubmitUserName() {
  if (IsConnectedToInternet() && guestNameInputField) SubmitUserName(guestNameInputField->text());
}

void UIGameSceneController::SubmitUserName(const std::string& name) {
  auto* backend = BackendManager::instance();
  const int avatar = backend ? backend->guestAvatarIndex : -1;
  rt::Log::info("SubmitUserName " + rt::str(avatar));
  if (avatar == -1) {
    DialogBox::Show("Alert", "Choose a suitable Avatar", "OK", {});
    return;
  }
  const std::string word = BackendManager::FirstWord(name);
  if (word.empty() || ExtensionUtils::Utf16Length(word) < kMinNameLength) {
    DialogBox::Show("Alert", "Player name should contain \n atleast 4 letters", "OK", [](bool, bool) {});
    return;
  }
  backend->guestname = word;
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
    int fallback = PlayerPreference::avatarIndex();  // only without a backend manager
    image->setSprite(session->gameData().GetLocalPlayerAvatar(backend ? backend->guestAvatarIndex : fallback));
  });
}

void UIGameSceneController::ShowTutorialWindow() {
  ShowWindow(UIWindows::TutorialWindow);
  PlayerPreference::didShowTutorial(true);
}

void UIGameSceneController::CloseTutorialWindow() { HideWindow(UIWindows::TutorialWindow); }

void UIGameSceneController::QuitApp() {
  rt::Log::info("QuitApp");
  if (runtime().hasDevice()) runtime().device().quit();
}
