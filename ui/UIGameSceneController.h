// UIGameSceneController: the one controller of the game scene, the component the rest of the
// game reaches. It owns the scene's screens and windows (UIController) and the four parts that
// run over them, and wires the panels' controls to them:
//   - the start-up flow (splash, sign-up, the game-play screen, the tutorial, the way on);
//   - the heads-up display's presenter;
//   - the game menu's actions (pause, restart, share, quit, the back key, rate-us);
//   - the backend manager's presenter (the scene set-up hands it to the manager).
// It gives the parts its lifecycle: their event subscriptions live while it is enabled, their
// delayed calls run on it, and their callbacks that outlive a call hold a Handle to it, so none
// runs once it is gone. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "runtime/Button.h"
#include "runtime/Handle.h"
#include "ui/GameServices.h"
#include "ui/UIBackendPresenter.h"
#include "ui/UIController.h"
#include "ui/UIGameMenu.h"
#include "ui/UIHudPresenter.h"
#include "ui/UIStartUpFlow.h"

struct GameScenePanels;

class UIGameSceneController : public UIController {
 public:
  // The game's services the parts use; each may be missing (a part then skips what needs it).
  using Services = GameServices;

  // Hands the services to the parts that use them.
  void SetServices(const Services& services);
  // Takes the panels' screens, windows and views and binds their controls to the parts.
  void WirePanels(const GameScenePanels& panels);

  UIStartUpFlow& startUp() { return startUp_; }
  UIHudPresenter& hud() { return hud_; }
  const UIHudPresenter& hud() const { return hud_; }
  UIGameMenu& menu() { return menu_; }
  const UIGameMenu& menu() const { return menu_; }
  UIBackendPresenter& backendPresenter() { return backendPresenter_; }

  // Hides every panel and begins the start-up flow.
  void InitApp() override;
  void HandleBack() override { menu_.HandleBack(); }

  void onEnable() override;
  void onDisable() override;
  void onApplicationPause(bool paused) override { menu_.OnApplicationPause(paused); }
  // The back key, then the rules that keep the player from being stranded: a paused game with
  // no window left runs again, and the splash always offers a way on.
  void update() override;

 private:
  void Bind(rt::Button* button, std::function<void()> action);

  // Declared in the order they depend on one another.
  UIHudPresenter hud_;
  UIGameMenu menu_{*this, hud_};
  UIStartUpFlow startUp_{*this, hud_, menu_};
  UIBackendPresenter backendPresenter_{startUp_, hud_};
  std::vector<rt::Subscription> controlSubscriptions_;
};
