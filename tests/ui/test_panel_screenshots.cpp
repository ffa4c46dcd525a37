// Every panel of the game scene opened the way the scene flow opens it, painted by the
// offscreen renderer at the 540 x 960 window size and written as PNGs into the build folder
// (ui-screenshots/) for a look. Each shot must show its panel's own named controls and be far
// from blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/SdlRenderer.h"
#include "platform/SdlSystem.h"
#include "runtime/Resources.h"
#include "runtime/Runtime.h"
#include "runtime/Image.h"
#include "runtime/UIDraw.h"
#include "runtime/UIScaler.h"
#include "tests/ui/UiWorld.h"
#include "ui/DialogBox.h"
#include "ui/UIController.h"
#include "ui/panels/GameScenePanels.h"

namespace {

namespace fs = std::filesystem;

// Walks one controller through the splash, guest login, game play, pause, tutorial and rate-us
// panels and then the static dialog box, in one test on one world, so a step starts from whatever
// the step before left open. SceneWorld starts SDL headless, builds the panels and wakes the
// controller. For a shot the test shows a panel, lets time run past its fade, and calls shoot,
// which draws the frame offscreen, saves it and returns a colour count to compare with a minimum.
// SDL sits in a function-local static, so it starts on first use and is shared from then on.
platform::SdlSystem& sdl() {
  static std::unique_ptr<platform::SdlSystem> sys = [] {
    std::string error;
    platform::SdlSystem::Config config;
    config.headless = true;
    config.audio = false;
    auto s = platform::SdlSystem::start(config, &error);
    if (!s) ADD_FAILURE() << error;
    return s;
  }();
  return *sys;
}

fs::path shotDir() {
  const char* bin = std::getenv("MEMORY_BINARY_DIR");
  fs::path dir = fs::path(bin ? bin : ".") / "ui-screenshots";
  fs::create_directories(dir);
  return dir;
}

struct SceneWorld : uitest::UiWorld {
  GameScenePanels panels;
  UIController* controller = nullptr;
  std::unique_ptr<platform::SdlRenderer> renderer;

  // The game scene's canvas uses a 540 x 960 reference: the panels convert their units.
  SceneWorld() {
    // SDL has to be running before the offscreen renderer is created at the end of this
    // constructor.
    sdl();
    canvas->getComponent<rt::UIScaler>()->setReferenceResolution({540, 960});
    panels = buildGameScenePanels(*canvas);
    for (int i = 0; i < 8; ++i) addGuestAvatarEntry(panels.guestLogin, i, "art/avatar_" + std::to_string(i) + ".svg");
    auto& o = canvas->createChild("Controller");
    // The object stays inactive while the controller is added and given its panels; activating it
    // and running one frame then lets the controller start with its lists already filled.
    o.setActive(false);
    controller = &o.addComponent<UIController>();
    panels.registerWith(*controller);
    o.setActive(true);
    frames(1);
    renderer = platform::SdlRenderer::offscreen(540, 960, rt::Resources().root());
  }
  // Paints the current frame, writes it and answers how many distinct colours a coarse grid
  // of samples found (a blank or single-colour frame gives 1).
  int shoot(const std::string& name) {
    rt::DrawList list;
    rt::buildDrawList(runtime, list);
    renderer->render(list);
    EXPECT_TRUE(renderer->screenshot((shotDir() / (name + ".png")).string()));
    std::set<std::uint32_t> colours;
    // The grid has 24 rows (y = 10 to 930) and 14 columns (x = 10 to 530), so the count can be at
    // most 336. The 10 pixel offset keeps samples off the very edge.
    for (int y = 10; y < 960; y += 40)
      for (int x = 10; x < 540; x += 40) {
        auto p = renderer->pixel(x, y);
        // Red, green and blue are packed into one integer as the set's key; alpha is left out, so
        // pixels differing only in alpha count as one colour.
        colours.insert(p.r << 16 | p.g << 8 | p.b);
      }
    return static_cast<int>(colours.size());
  }
  bool visible(const std::string& name) { return runtime.findActive(name) != nullptr; }
};

TEST(PanelScreenshots, EveryPanelShowsItsControls) {
  SceneWorld w;
  ASSERT_NE(w.renderer, nullptr);

  w.controller->ShowScreen(UIScreens::SplashScreen);
  w.seconds(0.5);
  w.panels.splash.splashScreenStatusLabel->setText("Logging in...");
  EXPECT_GT(w.shoot("splash"), 4);

  w.controller->ShowWindow(UIWindows::GuestLoginWindow);
  w.seconds(0.5);
  for (const char* n : {"NameInput", "Avatar0", "Avatar3", "ConfirmButton"}) EXPECT_TRUE(w.visible(n)) << n;
  w.panels.guestLogin.guestNameInputField->setText("Anna");
  EXPECT_GT(w.shoot("guest_login"), 8);
  w.controller->HideAllWindows();

  w.controller->ShowScreen(UIScreens::GamePlayScreen);
  w.seconds(0.5);
  w.panels.gamePlay.turnTimer->setText("27");
  w.panels.gamePlay.timerFillImage->setFillAmount(0.6f);
  w.panels.gamePlay.ScoreText->setText("Score: 120");
  w.panels.gamePlay.statusText->setText("Matched!");
  w.panels.gamePlay.localPlayerNameLabel->setText("Anna");
  w.panels.gamePlay.localPlayerStatsLabel->setText("Standing: 3");
  w.panels.gamePlay.localPlayerAvatarImage->setSprite("art/avatar_2.svg");
  // The board is scaled uniformly to fill the space between the bars and centred across it.
  auto& cell = w.panels.gamePlay.boardArea->createChild("Cell");
  cell.rect().stretchToParent();
  cell.addComponent<rt::Image>("art/card_back.svg");
  w.panels.gamePlay.layout->setBoardSize({520, 568});
  w.frames(1);
  auto corners = cell.rect().worldCorners();
  const float width = corners[2].x - corners[0].x, height = corners[2].y - corners[0].y;
  EXPECT_NEAR(width / height, 520.0f / 568.0f, 1e-3) << "the board keeps its aspect";
  EXPECT_GT(width, 500) << "and fills the screen's width but for the margins";
  EXPECT_NEAR((corners[0].x + corners[2].x) / 2, 270, 0.01);
  // Share and the shop give way to the peek on this narrow bar (the pause and settings windows have them).
  for (const char* n : {"PauseButton", "RestartButton", "PeekButton", "QuitButton"}) EXPECT_TRUE(w.visible(n)) << n;
  EXPECT_GT(w.shoot("game_play"), 8);

  struct Shot {
    UIWindows window;
    const char* file;
    std::vector<const char*> controls;
  };
  const Shot shots[] = {
      {UIWindows::PauseWindow, "pause", {"MusicToggle", "SFXToggle", "ResumeButton", "RestartButton", "ShareButton"}},
      {UIWindows::TutorialWindow, "tutorial", {"TutorialCloseButton"}},
      {UIWindows::RateUsWindow, "rate_us", {"RateNowButton", "RateLaterButton"}},
  };
  for (const auto& s : shots) {
    w.controller->ShowWindow(s.window);
    w.seconds(0.5);
    for (const char* n : s.controls) EXPECT_TRUE(w.visible(n)) << s.file << " " << n;
    EXPECT_GT(w.shoot(s.file), 6) << s.file;
  }
  w.panels.pause.toggleSFXTickMark->setActive(false);  // effects off, music on
  w.controller->ShowWindow(UIWindows::PauseWindow);
  w.seconds(0.6);
  w.shoot("pause_sfx_off");
  w.controller->HideAllWindows();

  DialogBox::Show("Quit Game", "Are you sure you \nwant to quit the game?", "Quit", "Cancel", {});
  w.seconds(0.6);
  for (const char* n : {"DialogYesButton", "DialogNoButton"}) EXPECT_TRUE(w.visible(n)) << n;
  EXPECT_FALSE(w.visible("DialogOKButton"));
  EXPECT_GT(w.shoot("dialog_two_buttons"), 6);
  DialogBox::ForceCloseDialogWithCancelCallback();

  DialogBox::Show("Alert", "Player name should contain \n atleast 4 letters", "OK", {});
  w.seconds(0.6);
  EXPECT_TRUE(w.visible("DialogOKButton"));
  w.shoot("dialog_one_button");
  DialogBox::ForceCloseDialogWithCancelCallback();

  DialogBox::ShowLoadingScreen("Quitting game...");
  DialogBox::ShowToastMessage("Welcome back, Anna!");
  w.seconds(0.7);
  EXPECT_GT(w.shoot("loading_and_toast"), 3);
}

}  // namespace
