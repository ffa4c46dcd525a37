// Panel order on the canvas is draw order: screens first, then windows, so a window always
// covers the screen it opens over.
#include "ui/panels/GameScenePanels.h"

#include <cassert>

#include "runtime/Scene.h"
#include "runtime/UIScaler.h"
#include "ui/panels/DialogTemplate.h"
#include "ui/panels/PanelUnits.h"
#include "ui/layout/UIRootScaler.h"

std::vector<rt::Handle<UIScreen>> GameScenePanels::screens() const { return {splash.screen, gamePlay.screen}; }

std::vector<rt::Handle<UIWindow>> GameScenePanels::windows() const {
  return {guestLogin.window, pause.window,        tutorial.window,   rateUs.window,
          settings.window,   achievements.window, leaderboard.window, statistics.window,
          shop.window,       account.window,    transfer.window};
}

void GameScenePanels::registerWith(UIController& controller) const {
  controller.screens = screens();
  controller.windows = windows();
}

GameScenePanels buildGameScenePanels(rt::SceneObject& canvas, const PanelStyle& style) {
  GameScenePanels p;
  auto* scaler = canvas.getComponent<rt::UIScaler>();
  const rt::Vec2 reference = scaler ? scaler->referenceResolution() : kDesignResolution;
  // Canvas units per design unit. The width decides: the root scaler changes only the
  // reference height (by aspect class), and the panels fit any height by their own layout.
  const float ratio = reference.x / kDesignResolution.x;
  rt::SceneObject* parent = &canvas;
  if (ratio != 1.0f) {
    parent = &canvas.createChild("Panels");
    parent->addComponent<PanelUnits>(ratio);
  }
  p.splash = buildSplashScreen(*parent, style);
  p.gamePlay = buildGamePlayScreen(*parent, style);
  p.guestLogin = buildGuestLoginWindow(*parent, style);
  p.pause = buildPauseWindow(*parent, style);
  p.tutorial = buildTutorialWindow(*parent, style);
  p.rateUs = buildRateUsWindow(*parent, style);
  p.settings = buildSettingsWindow(*parent, kAvatarCount, style);
  p.achievements = buildAchievementsWindow(*parent, style);
  p.leaderboard = buildLeaderboardWindow(*parent, style);
  p.statistics = buildStatisticsWindow(*parent, style);
  p.shop = buildShopWindow(*parent, style);
  p.account = buildAccountWindow(*parent, style);
  p.transfer = buildTransferWindow(*parent, style);

  rt::Scene* scene = canvas.scene();
  assert(scene && "the canvas must belong to a scene");
  auto& dialogCanvas = scene->createObject("DialogCanvas");
  dialogCanvas.rect().setMirrored(canvas.rect().mirrored());
  auto& ownScaler =
      dialogCanvas.addComponent<rt::UIScaler>(kDesignResolution, scaler ? scaler->matchWidthOrHeight() : 0.5f);
  ownScaler.setSortOrder(kDialogCanvasSortOrder);
  ownScaler.setMinUnitSize(kDesignUnitMinDp);
  // The dialogs take the canvas's units in design measure, aspect classes included, so a dialog
  // and a window drawn together are drawn at one scale.
  if (scaler) {
    ownScaler.setScreenMatchMode(scaler->screenMatchMode());
    ownScaler.setReferenceResolution(scaler->referenceResolution() / ratio);
  }
  if (auto* chooser = canvas.getComponent<UIRootScaler>()) {
    auto& own = dialogCanvas.addComponent<UIRootScaler>();
    own.uiCam = chooser->uiCam;
    const auto design = [ratio](int height) { return static_cast<int>(static_cast<float>(height) / ratio); };
    own.tenXNinHeight = design(chooser->tenXNinHeight);
    own.tenXSixtenHeight = design(chooser->tenXSixtenHeight);
    own.fourXThreeHeight = design(chooser->fourXThreeHeight);
  }
  auto& box = dialogCanvas.createChild("DialogBox");
  box.rect().stretchToParent();
  p.dialogBox = &box.addComponent<DialogBox>(makeDialogTemplate(style));
  return p;
}
