// Scene-flow cases the whole-app script cannot reach: the pause window's own restart control
// (its name is shared with the game-play screen's, which a script tap finds first), names that
// begin with white space (the script trims its lines), the avatar strip's glide, and the exact
// share text. The real panels, dialog box and session run on the headless runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/BackendManager.h"
#include "cardgame/GameManager.h"
#include "core/GameData.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Log.h"
#include "tests/ui/UiWorld.h"
#include "ui/DialogBox.h"
#include "ui/UIGameSceneController.h"
#include "ui/UIGuestAvatar.h"
#include "ui/panels/GameScenePanels.h"

namespace {

struct FlowWorld : uitest::UiWorld {
  GameScenePanels panels;
  UIGameSceneController* controller = nullptr;
  GameManager* session = nullptr;
  BackendManager* backend = nullptr;
  std::vector<std::string> statuses;
  rt::Subscription statusSub = GameManager::onStatusUpdateEvent.add([this](const std::string& s) { statuses.push_back(s); });

  FlowWorld() {
    canvas->addComponent<PlayerPreference>();
    panels = buildGameScenePanels(*canvas);
    auto& game = canvas->createChild("GameManager");
    session = &game.addComponent<GameManager>();
    GameData data;
    for (int i = 0; i < 8; ++i) data.avatars.push_back("art/avatar_" + std::to_string(i) + ".svg");
    data.appleAppID = "6444000000";
    session->setGameData(data);
    backend = &canvas->createChild("BackendManager").addComponent<BackendManager>();  // no client: offline
    auto& o = canvas->createChild("UIController");
    o.setActive(false);
    controller = &o.addComponent<UIGameSceneController>();
    controller->WirePanels(panels);
    // The services and ports as the game scene wires them.
    controller->SetServices({session, backend, {}, {}});
    session->backendSetupComplete = &BackendManager::onBackendSetupCompleteEvent;
    backend->link().setPresenter(rt::Handle<UIBackendPresenter>(&controller->backendPresenter()));
    backend->playerData().setGameData(data);
    PlayerProfile::InstallServices(backend, backend->lifeToken());
    controller->startUp().splashScreenDisplayDuration = 1000;  // the start-up flow stays on the splash
    o.setActive(true);
    frames(2);
  }
  ~FlowWorld() {
    if (backend) backend->sceneObject().destroy();
  }

  bool windowOpen(UIWindows w) const { return controller->GetWindow(w)->IsActive(); }
};

TEST(GameSceneFlow, RestartConfirmedFromThePauseWindowResumesWhenItHasFadedOut) {
  FlowWorld w;
  rt::LogCapture log;
  w.controller->menu().ShowPauseWindow();
  w.seconds(0.3);
  ASSERT_TRUE(w.windowOpen(UIWindows::PauseWindow));
  ASSERT_TRUE(w.session->gamePaused());

  w.panels.pause.restartButton->click();
  w.seconds(0.6);
  ASSERT_TRUE(DialogBox::showingDialog());
  const auto& dialog = DialogBox::view()->layout();
  EXPECT_EQ(dialog.title->text(), "RESTART GAME");  // titles show in capitals
  EXPECT_EQ(dialog.body->text(), "Are you sure you want to restart?\n Current game will get reset");
  EXPECT_EQ(dialog.yesButtonText->text(), "Restart");
  EXPECT_EQ(dialog.noButtonText->text(), "Cancel");
  w.statuses.clear();
  log.clear();
  dialog.yesButton->click();
  w.seconds(0.5);  // the dialog's fade-out, then its answer
  EXPECT_TRUE(log.has("ShowInterstitial : no ads manager")) << "asked for at once";
  EXPECT_EQ(w.statuses, std::vector<std::string>{"Restaring the Game"});
  EXPECT_TRUE(w.session->gamePaused()) << "still fading out";
  w.seconds(0.3);
  EXPECT_FALSE(w.windowOpen(UIWindows::PauseWindow));
  EXPECT_FALSE(w.session->gamePaused());
}

TEST(GameSceneFlow, RestartCancelledChangesNothing) {
  FlowWorld w;
  w.controller->menu().ShowPauseWindow();
  w.seconds(0.3);
  w.controller->menu().RestartGame();
  w.seconds(0.6);
  w.statuses.clear();
  DialogBox::view()->layout().noButton->click();
  w.seconds(1.0);
  EXPECT_TRUE(w.statuses.empty());
  EXPECT_TRUE(w.windowOpen(UIWindows::PauseWindow));
  EXPECT_TRUE(w.session->gamePaused());
}

TEST(GameSceneFlow, NameCheckTakesTheFirstWordAndCountsUtf16Units) {
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {
      {" Anna", false},           // begins with white space: the first word is empty
      {"\tAnna", false},
      {"Anna\tSmith", true},      // a tab ends the word too
      {"J\xC3\xBCrg", true},      // four letters, five bytes
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},  // two emoji are four UTF-16 units
      {"\xC3\xA9t\xC3\xA9", false},                // three letters, five bytes
      {"Ann\xC2\xA0Lee", false},                     // a no-break space ends the word too
      {"Bo\xE3\x80\x80Smith", false},               // and an ideographic space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowWorld w;
    w.backend->setGuestAvatarIndex(1);
    w.controller->ShowWindow(UIWindows::GuestLoginWindow);
    w.seconds(0.3);
    w.controller->startUp().SubmitUserName(c.name);
    w.seconds(0.6);
    // An accepted name logs in; with no backend client that fails with its own alert.
    Dialog* d = DialogBox::existingView();
    const bool refused =
        d && d->showingDialog() && d->layout().body->text() == "Player name should contain \n atleast 4 letters";
    EXPECT_EQ(refused, !c.accepted);
    EXPECT_EQ(w.backend->guestname().empty(), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(PlayerPreference::playerName(), w.backend->guestname());
      EXPECT_FALSE(w.windowOpen(UIWindows::GuestLoginWindow));
    } else {
      EXPECT_TRUE(w.windowOpen(UIWindows::GuestLoginWindow)) << "the sign-up window stays open";
    }
  }
}

TEST(GameSceneFlow, AvatarStripGlidesBackToItsLeftEndAndSelectionTintsOneEntry) {
  FlowWorld w;
  w.controller->startUp().SetupGuestAvatars();
  ASSERT_EQ(w.controller->startUp().guestAvatars.size(), 8u);
  EXPECT_FALSE(w.panels.guestLogin.guestAvatarTemplate->activeSelf());
  w.controller->startUp().ShowGuestLoginWindow();
  auto* strip = w.panels.guestLogin.guestAvatarsScrollView.get();
  w.frames(2);
  EXPECT_NEAR(strip->normalizedPosition().x, 0.3f, 0.01f);
  w.seconds(0.3);  // faded in: the glide starts
  w.seconds(0.5);
  const float midway = strip->normalizedPosition().x;
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 0.3f);
  w.seconds(0.6);
  EXPECT_NEAR(strip->normalizedPosition().x, 0.0f, 1e-4f);

  auto* third = w.controller->startUp().guestAvatars[2].get();
  third->sceneObject().getComponent<rt::Button>()->click();
  EXPECT_EQ(w.backend->guestAvatarIndex(), 2);
  EXPECT_EQ(PlayerPreference::avatarIndex(), 2);
  for (std::size_t i = 0; i < w.controller->startUp().guestAvatars.size(); ++i) {
    const rt::Color c = w.controller->startUp().guestAvatars[i]->bgSprite->color();
    EXPECT_EQ(c == w.controller->startUp().guestAvatarSelectedColor, i == 2) << i;
  }
  EXPECT_EQ(w.controller->startUp().guestAvatars[5]->index, 5);
  EXPECT_EQ(w.controller->startUp().guestAvatars[5]->avatarSprite->sprite(), "art/avatar_5.svg");
}

TEST(GameSceneFlow, ShareCopiesTheExactInvitationAndOpensAnEncodedMailDraft) {
  FlowWorld w;
  w.device->setProductName("Memory");
  w.device->setPackageIdentifier("org.example.memory");
  w.controller->menu().androidStoreAddress = "https://store.example/details?id=";
  w.controller->menu().iosStoreAddress = "https://store.example/ios/id";
  w.controller->menu().ShareGame();
  EXPECT_EQ(w.device->clipboardText(),
            "Hi there,\n    I want to play Memory with you! \n Please download and install the game now\n"
            "Android : App:https://store.example/details?id=org.example.memory\n"
            "iOS : https://store.example/ios/id6444000000\n\nThanks.");
  ASSERT_EQ(w.device->openedURLs().size(), 1u);
  const std::string& draft = w.device->openedURLs()[0];
  EXPECT_EQ(draft.rfind("mailto:?subject=I%20want%20to%20play%20Memory&body=Hi%20there%2C%0A%20%20%20%20I", 0), 0u)
      << draft;
  EXPECT_EQ(draft.find('&', 20), draft.find("&body="));  // nothing in the text adds a field
}

TEST(GameSceneFlow, RateNowOpensTheStorePageOnlyWhenOnline) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online);
    FlowWorld w;
    w.setOnline(online);
    w.device->setPackageIdentifier("org.example.memory");
    w.controller->ShowWindow(UIWindows::RateUsWindow);
    w.seconds(0.3);
    w.controller->menu().RateNow();
    w.seconds(0.3);
    EXPECT_FALSE(w.windowOpen(UIWindows::RateUsWindow)) << "closed either way";
    EXPECT_EQ(PlayerPreference::didRate(), online);
    EXPECT_EQ(w.device->openedURLs(),
              online ? std::vector<std::string>{w.controller->menu().androidStoreAddress + "org.example.memory"}
                     : std::vector<std::string>{});
    EXPECT_EQ(DialogBox::showingDialog(), !online) << "offline: the No Internet dialog";
  }
}

// A device that logged in before but whose stored login type is None has nothing to log in
// with: the splash leads to the sign-up instead of waiting for ever.
TEST(GameSceneFlow, ASplashWithTheStoredLoginTypeNoneGoesToTheSignUp) {
  FlowWorld w;
  PlayerPreference::isLoggedIn(true);
  PlayerPreference::loginType(LoginType::None);
  w.controller->startUp().CloseSplashScreen();
  w.seconds(1.0);
  EXPECT_TRUE(w.windowOpen(UIWindows::GuestLoginWindow));
}

// Launches count logins: the prompt may come on the 3rd, 6th, ... only online, only when the
// player has not rated, and it is considered once per run of the scene.
TEST(GameSceneFlow, RateUsComesOnEveryThirdLaunchOnceARunOnlineAndUnrated) {
  struct Case {
    int launches;
    bool online, rated, shown;
  } cases[] = {
      {0, true, false, false}, {1, true, false, false}, {2, true, false, false}, {3, true, false, true},
      {4, true, false, false}, {5, true, false, false}, {6, true, false, true},  {9, true, false, true},
      {3, false, false, false}, {3, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.launches << (c.online ? " online" : " offline") << (c.rated ? " rated" : ""));
    FlowWorld w;
    w.setOnline(c.online);
    PlayerPreference::launchCount(c.launches);
    PlayerPreference::didRate(c.rated);
    w.controller->menu().Rate();
    w.seconds(0.3);
    EXPECT_EQ(w.windowOpen(UIWindows::RateUsWindow), c.shown);
    EXPECT_FALSE(DialogBox::showingDialog()) << "offline, no dialog either";
    if (!c.shown) continue;
    w.controller->menu().RateLater();
    w.seconds(0.3);
    w.controller->menu().Rate();
    w.seconds(0.3);
    EXPECT_FALSE(w.windowOpen(UIWindows::RateUsWindow)) << "once per run";
  }
}

// A device that logged in before, in a scene built without a backend manager: nothing would
// end the splash, so the flow goes on to the game-play screen.
TEST(GameSceneFlow, ALoggedInDeviceWithoutABackendGoesOnToTheGame) {
  FlowWorld w;
  rt::LogCapture log;
  w.controller->SetServices({w.session, {}, {}, {}});
  PlayerPreference::isLoggedIn(true);
  PlayerPreference::loginType(LoginType::Guest);
  w.controller->startUp().CloseSplashScreen();
  w.seconds(1.0);
  EXPECT_TRUE(log.has("CloseSplashScreen : no backend manager, continuing offline"));
  EXPECT_TRUE(w.controller->GetScreen(UIScreens::GamePlayScreen)->IsActive());
  EXPECT_FALSE(w.windowOpen(UIWindows::GuestLoginWindow));
}

}  // namespace
