// UIAchievementsWindow: lists every achievement the keeper defines, in definition order, with
// its title, icon, progress (steps of target, and a bar), coin reward and a mark once
// completed. Progress comes from the keeper's document; before it is loaded (offline) every
// achievement shows 0 steps. Rows are made once, the first time the window opens, and filled
// again at every opening and whenever an achievement completes.
//
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/UIController.h"
#include "ui/panels/ProgressPanels.h"
#include "ui/GameServices.h"

class AchievementsHandler;

class UIAchievementsWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  struct Entry {
    std::string id, title, icon;
    int steps = 0, target = 1, reward = 0;
    bool completed = false;
  };

  // --- set-up ---
  rt::Handle<UIController> controller;
  rt::Handle<rt::Button> openButton;  // on the game-play screen
  AchievementsWindowPanel panel;
  // The keeper; when null, the backend manager's.
  rt::Handle<AchievementsHandler> achievements;

  // Every achievement with the player's progress, in definition order.
  std::vector<Entry> Entries() const;

  void Open();
  void Close();
  void Fill();

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  AchievementsHandler* keeper() const;

  std::vector<AchievementRowParts> rows_;
  rt::Subscription completed_;
  rt::Subscription closeClicked_, openClicked_;
};
