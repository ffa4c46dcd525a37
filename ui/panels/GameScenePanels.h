// The one entry point that lays out the game scene's interface: every screen and window named
// after its UIScreens / UIWindows member, and the DialogBox with its dialog template on a
// canvas of its own drawn above everything else. Controls are named for scripts
// (PauseButton, ResumeButton, MusicToggle, ...); wiring them is the scene flow's job.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/Handle.h"
#include "runtime/Math.h"
#include "runtime/SceneObject.h"
#include "ui/DialogBox.h"
#include "ui/UIController.h"
#include "ui/panels/AccountPanels.h"
#include "ui/panels/PanelStyle.h"
#include "ui/panels/ProgressPanels.h"
#include "ui/panels/ScreenPanels.h"
#include "ui/panels/ShopPanels.h"
#include "ui/panels/WindowPanels.h"

struct GameScenePanels {
  SplashScreenPanel splash;
  GamePlayScreenPanel gamePlay;
  GuestLoginWindowPanel guestLogin;
  PauseWindowPanel pause;
  TutorialWindowPanel tutorial;
  RateUsWindowPanel rateUs;
  SettingsWindowPanel settings;
  AchievementsWindowPanel achievements;
  StatisticsWindowPanel statistics;
  LeaderboardWindowPanel leaderboard;
  ShopWindowPanel shop;
  AccountWindowPanel account;
  TransferWindowPanel transfer;
  rt::Handle<DialogBox> dialogBox;

  // In layout order, as a UIController lists them.
  std::vector<rt::Handle<UIScreen>> screens() const;
  std::vector<rt::Handle<UIWindow>> windows() const;
  // Fills the controller's lists (replacing what they held).
  void registerWith(UIController& controller) const;
};

// The reference screen the panels are laid out on.
constexpr rt::Vec2 kDesignResolution{1080, 1920};

// The sort order of the dialog canvas: above the game's canvas, below the ad overlays, which
// cover everything while they show.
constexpr int kDialogCanvasSortOrder = 50;

// Avatars the settings window offers (the game data's pictures art/avatar_N.svg).
constexpr int kAvatarCount = 8;

// Builds every panel under `canvas` (REQUIRES: a UI root in a scene; a reference other than
// kDesignResolution puts the panels in a "Panels" child that converts the units) and a
// "DialogCanvas" root with the DialogBox, drawn above. Panels are left active; a controller's
// InitApp hides them. Reparent the board under gamePlay.boardArea: it keeps the canvas's units.
GameScenePanels buildGameScenePanels(rt::SceneObject& canvas, const PanelStyle& style = {});
