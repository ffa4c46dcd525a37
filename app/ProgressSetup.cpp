#include "app/ProgressSetup.h"

#include <filesystem>

#include "app/GameScene.h"
#include "app/MyDataFile.h"

#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"
#include "cardgame/GameManager.h"
#include "services/LocalNotificationHandler.h"
#include "ui/AchievementToasts.h"
#include "ui/KeyboardFocus.h"
#include "ui/UIAccountWindow.h"
#include "ui/UIAchievementsWindow.h"
#include "ui/UIGameSceneController.h"
#include "ui/UILeaderboardWindow.h"
#include "ui/UIPlayerProgress.h"
#include "ui/UISettingsWindow.h"
#include "ui/UIShopWindow.h"
#include "ui/UIPeekButton.h"
#include "ui/UIStatisticsWindow.h"
#include "ui/UITransferWindow.h"
#include "ui/panels/GameScenePanels.h"

namespace app {
namespace {

template <class T>
T* progressPart(rt::Runtime& runtime) {
  auto* o = runtime.findActive("ProgressUI");
  return o ? o->getComponent<T>() : nullptr;
}

// The control the keyboard focus is on, null when the keys are not in use.
const rt::SceneObject* focusedControl(rt::Runtime& runtime) {
  auto* o = runtime.findActive("KeyboardFocus");
  auto* focus = o ? o->getComponent<KeyboardFocus>() : nullptr;
  return focus && !focus->focusName().empty() ? focus->focusedControl() : nullptr;
}

}  // namespace

void addProgressUI(rt::SceneObject& canvas, const GameScenePanels& panels, UIGameSceneController& controller,
                   const GameServices& services, const std::vector<std::string>& avatarSprites, std::function<void()> onLanguageChanged,
                   bool openSettings) {
  auto& object = canvas.createChild("ProgressUI");
  object.setActive(false);  // the components bind their controls when they wake, once filled in
  const GamePlayScreenPanel& play = panels.gamePlay;

  auto& progress = object.addComponent<UIPlayerProgress>();
  progress.services = services;
  progress.levelRingFill = play.levelRingFill;
  progress.levelLabel = play.levelLabel;
  progress.coinsLabel = play.coinsLabel;
  progress.bestLabel = play.bestLabel;
  progress.newBestBadge = play.newBestBadge;
  progress.celebration = play.celebration;
  progress.resultLine = play.resultLine;
  auto& summary = object.addComponent<UIGameSummary>();
  summary.services = services;
  summary.panel = play.summary.root;
  summary.headline = play.summary.headline;
  summary.score = play.summary.score;
  summary.timeLeft = play.summary.timeLeft;
  summary.matches = play.summary.matches;
  summary.mistakes = play.summary.mistakes;
  summary.best = play.summary.best;
  summary.extraLine = play.summary.extraLine;
  summary.stars = play.summary.stars;
  summary.newBestBadge = play.newBestBadge;
  const PanelStyle style;
  summary.earnedStar = style.gold;
  summary.unearnedStar = {style.slate.r, style.slate.g, style.slate.b, 0.35f};
  summary.wonColor = style.gold;
  summary.lostColor = style.coral;
  progress.summary = &summary;
  progress.pendingSyncMark = play.pendingSyncMark;
  progress.pendingXPMark = play.pendingXPMark;
  progress.pendingBestMark = play.pendingBestMark;

  auto& settings = object.addComponent<UISettingsWindow>();
  settings.services = services;
  settings.controller = &controller;
  settings.openButton = play.settingsButton;
  settings.panel = panels.settings;
  settings.avatarSprites = avatarSprites;
  settings.playerNameLabel = play.localPlayerNameLabel;
  settings.playerAvatarImage = play.localPlayerAvatarImage;
  auto replanReminder = [] {
    if (auto* o = rt::Runtime::current().findActive("LocalNotificationHandler"))
      if (auto* reminders = o->getComponent<LocalNotificationHandler>()) reminders->Reschedule();
  };
  settings.onReminderChanged = replanReminder;
  settings.onLanguageChanged = std::move(onLanguageChanged);
  settings.openOnStart = openSettings;
  settings.systemReducedMotion = [] { return rt::Runtime::current().device().prefersReducedMotion().value_or(false); };

  auto& statistics = object.addComponent<UIStatisticsWindow>();
  statistics.services = services;
  statistics.controller = &controller;
  statistics.openButton = panels.settings.statisticsButton;
  statistics.panel = panels.statistics;
  statistics.onGameRecorded = replanReminder;

  auto& account = object.addComponent<UIAccountWindow>();
  account.services = services;
  account.controller = &controller;
  account.openButton = panels.settings.accountButton;
  account.panel = panels.account;
  account.saveMyData = [](const std::string& name, const std::string& contents, std::string& where) {
    const auto dataDir = std::filesystem::path(rt::Runtime::current().settings().path()).parent_path();
    return saveMyDataFile(dataDir.string(), name, contents, where);
  };
  // A device that forgot its account comes back as at a first launch: splash, then the sign-up.
  account.startOver = [] { rt::Runtime::current().scenes().loadScene(kGameSceneIndex); };

  auto& transfer = object.addComponent<UITransferWindow>();
  transfer.services = services;
  transfer.controller = &controller;
  transfer.openButton = panels.guestLogin.alreadyPlayButton;
  transfer.panel = panels.transfer;

  object.addComponent<AchievementToasts>();
  auto& achievements = object.addComponent<UIAchievementsWindow>();
  achievements.services = services;
  achievements.controller = &controller;
  achievements.openButton = play.achievementsButton;
  achievements.panel = panels.achievements;

  auto& peek = object.addComponent<UIPeekButton>();
  peek.services = services;
  peek.button = play.peekButton;

  auto& shop = object.addComponent<UIShopWindow>();
  shop.services = services;
  shop.controller = &controller;
  shop.openButtons = {play.shopButton, panels.settings.shopButton};
  shop.panel = panels.shop;

  auto& leaderboard = object.addComponent<UILeaderboardWindow>();
  leaderboard.services = services;
  leaderboard.controller = &controller;
  leaderboard.openButton = play.leaderboardButton;
  leaderboard.panel = panels.leaderboard;
  leaderboard.avatarSprites = avatarSprites;
  leaderboard.replays.play = [session = services.session](const LeaderboardReplays::Game& game) {
    return session && session->PlayReplay(game.seed, game.board, game.log);
  };
  object.setActive(true);
}

nlohmann::json progressHud(rt::Runtime& runtime) {
  auto* p = progressPart<UIPlayerProgress>(runtime);
  if (!p) return nlohmann::json::object();
  return {{"level", p->level()},
          {"levelProgress", p->ringFill()},
          {"coins", p->coins()},
          {"best", p->best()},
          {"pendingSync", p->pendingSync()},
          {"pendingGames", p->pendingGames()},
          {"pendingXP", p->pendingXP()},
          {"bestPending", p->bestPending()}};
}

void addProgressState(AppHooks& hooks, rt::Runtime& runtime) {
  rt::Runtime* rt = &runtime;
  hooks.state.addSection("achievements", [rt] {
    auto list = nlohmann::json::array();
    if (auto* w = progressPart<UIAchievementsWindow>(*rt))
      for (const auto& e : w->Entries())
        list.push_back({{"id", e.id},
                        {"title", e.title},
                        {"steps", e.steps},
                        {"target", e.target},
                        {"reward", e.reward},
                        {"completed", e.completed}});
    return list;
  });
  // The finished game's summary: whether it shows (and holds the next preview), its stars and texts.
  hooks.state.addSection("summary", [rt] {
    auto* w = progressPart<UIGameSummary>(*rt);
    if (!w) return nlohmann::json::object();
    auto text = [](const rt::Handle<rt::TextLabel>& l) { return l ? l->text() : std::string(); };
    return nlohmann::json{{"showing", w->showing()}, {"holds", w->holds()},       {"stars", w->shownStars()},
                          {"headline", text(w->headline)}, {"score", text(w->score)}, {"timeLeft", text(w->timeLeft)},
                          {"matches", text(w->matches)}, {"mistakes", text(w->mistakes)}, {"best", text(w->best)}};
  });
  hooks.state.addSection("statistics", [rt] {
    auto* w = progressPart<UIStatisticsWindow>(*rt);
    if (!w) return nlohmann::json::object();
    return nlohmann::json{{"source", w->fromServer() ? "server" : "device"}, {"figures", w->shown().toJson()}};
  });
  hooks.state.addSection("leaderboard", [rt] {
    auto* w = progressPart<UILeaderboardWindow>(*rt);
    if (!w) return nlohmann::json::object();
    auto rows = nlohmann::json::array();
    for (const auto& r : w->rows())
      rows.push_back({{"position", r.position}, {"name", r.name}, {"value", r.value}, {"me", r.me}});
    return nlohmann::json{{"tab", UILeaderboardWindow::TabName(w->tab())},
                          {"board", w->board() == UILeaderboardWindow::Board::Daily ? "daily" : "allTime"},
                          {"day", w->day()},
                          {"statistic", w->statistic()},
                          {"boardLabel", w->panel.boardLabel ? w->panel.boardLabel->text() : std::string()},
                          {"rows", rows},
                          {"shown", w->shownPositions()},
                          {"focusRow", w->positionOf(focusedControl(*rt))},
                          {"loading", w->loading()},
                          {"message", w->message()}};
  });
  hooks.state.addSection("shop", [rt] {
    auto* w = progressPart<UIShopWindow>(*rt);
    if (!w) return nlohmann::json::object();
    auto items = nlohmann::json::array();
    for (const auto* list : {&w->parts().themes, &w->parts().backs})
      for (const auto& t : *list) {
        const auto price = w->priceOf(t.itemId);
        items.push_back({{"control", t.button ? t.button->sceneObject().name() : ""},
                         {"itemId", t.itemId},
                         {"price", price ? nlohmann::json(*price) : nlohmann::json()},
                         {"owned", w->owns(t.itemId)},
                         {"inUse", UIShopWindow::InUse(t)}});
      }
    return nlohmann::json{{"loaded", w->loaded()}, {"balance", w->balance()}, {"message", w->message()},
                          {"items", items}};
  });
}

}  // namespace app
