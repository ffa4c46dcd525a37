// Panel order on the canvas is draw order: screens first, then windows, so a window always
// covers the screen it opens over.
#include "ui/panels/GameScenePanels.h"

#include <cassert>

#include "runtime/Scene.h"
#include "runtime/UIScaler.h"
#include "ui/panels/DialogTemplate.h"

std::vector<rt::Handle<UIScreen>> GameScenePanels::screens() const { return {splash.screen, gamePlay.screen}; }

std::vector<rt::Handle<UIWindow>> GameScenePanels::windows() const {
  return {guestLogin.window, pause.window, tutorial.window, rateUs.window};
}

void GameScenePanels::registerWith(UIController& controller) const {
  controller.screens = screens();
  controller.windows = windows();
}

GameScenePanels buildGameScenePanels(rt::SceneObject& canvas, const PanelStyle& style) {
  GameScenePanels p;
  p.splash = buildSplashScreen(canvas, style);
  p.gamePlay = buildGamePlayScreen(canvas, style);
  p.guestLogin = buildGuestLoginWindow(canvas, style);
  p.pause = buildPauseWindow(canvas, style);
  p.tutorial = buildTutorialWindow(canvas, style);
  p.rateUs = buildRateUsWindow(canvas, style);

  rt::Scene* scene = canvas.scene();
  assert(scene && "the canvas must belong to a scene");
  auto& dialogCanvas = scene->createObject("DialogCanvas");
  auto* scaler = canvas.getComponent<rt::UIScaler>();
  auto& ownScaler = dialogCanvas.addComponent<rt::UIScaler>(
      scaler ? scaler->referenceResolution() : rt::Vec2{1080, 1920}, scaler ? scaler->matchWidthOrHeight() : 0.5f);
  ownScaler.setSortOrder(kDialogCanvasSortOrder);
  auto& box = dialogCanvas.createChild("DialogBox");
  box.rect().stretchToParent();
  p.dialogBox = &box.addComponent<DialogBox>(makeDialogTemplate(style));
  return p;
}
