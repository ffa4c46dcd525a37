/*
 * Builds the ProgressUI object with the player's progress display, the game summary and the
 * windows around them, and reports what they show. addProgressUI fills the components in from the
 * scene's panels while the object is inactive, then wakes it. The reporting half, progressHud and
 * the providers of addProgressState, keeps no pointer to those components: it finds the object by
 * the name ProgressUI on each read. Both halves therefore depend on that name, and the sections
 * keep working when the scene is built again.
 */
#include "app/ProgressSetup.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Null when ProgressUI does not exist, is inactive or lacks the component, so each caller has to
// supply its own empty form.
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

// Several callbacks stored in the components capture the runtime's address, so the runtime has to
// outlive them. openSettings is only passed on to the settings window, and onLanguageChanged is
// moved there.
void addProgressUI(rt::SceneObject& canvas, const GameScenePanels& panels, UIGameSceneController& controller,
                   const GameServices& services, const std::vector<std::string>& avatarSprites, std::function<void()> onLanguageChanged,
                   bool openSettings) {
  auto& object = canvas.createChild("ProgressUI");
  object.setActive(false);  // the components bind their controls when they wake, once filled in
  const GamePlayScreenPanel& play = panels.gamePlay;

  auto& progress = object.addComponent<UIPlayerProgress>();
  progress.services = services;
  controller.hud().progress = &progress;  // the display's figures in STATE "hud"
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
  // The same badge progress was given above, so both components can change it.
  summary.newBestBadge = play.newBestBadge;
  const PanelStyle style;
  summary.earnedStar = style.gold;
  // Slate at 0.35 opacity: an unearned star is faint, not hidden.
  summary.unearnedStar = {style.slate.r, style.slate.g, style.slate.b, 0.35f};
  summary.wonColor = style.gold;
  summary.lostColor = style.coral;
  // Set here because the summary is added after progress.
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
  rt::Runtime* run = &canvas.scene()->runtime();
  // Looks the handler up at each call and does nothing when it is not there, so the order in which
  // the two are built does not matter. Settings and statistics both get a copy, since the reminder
  // is planned again after a change of the setting and after a recorded game.
  auto replanReminder = [run] {
    if (auto* o = run->findActive("LocalNotificationHandler"))
      if (auto* reminders = o->getComponent<LocalNotificationHandler>()) reminders->Reschedule();
  };
  settings.onReminderChanged = replanReminder;
  settings.onLanguageChanged = std::move(onLanguageChanged);
  settings.openOnStart = openSettings;
  // Asks the device at each call instead of storing one answer; a device that reports nothing
  // counts as not wanting reduced motion.
  settings.systemReducedMotion = [run] { return run->device().prefersReducedMotion().value_or(false); };

  auto& statistics = object.addComponent<UIStatisticsWindow>();
  statistics.services = services;
  statistics.controller = &controller;
  // This button and the account one sit in the settings panel, so these windows are opened from
  // there.
  statistics.openButton = panels.settings.statisticsButton;
  statistics.panel = panels.statistics;
  statistics.onGameRecorded = replanReminder;

  auto& account = object.addComponent<UIAccountWindow>();
  account.services = services;
  account.controller = &controller;
  account.openButton = panels.settings.accountButton;
  account.panel = panels.account;
  account.saveMyData = [run](const std::string& name, const std::string& contents, std::string& where) {
    // The data folder is taken from where the settings file lies: a settings path of /d/s gives
    // /d. The browser build ignores it.
    const auto dataDir = std::filesystem::path(run->settings().path()).parent_path();
    return saveMyDataFile(dataDir.string(), name, contents, where);
  };
  // A device that forgot its account comes back as at a first launch: splash, then the sign-up.
  account.startOver = [run] { run->scenes().loadScene(kGameSceneIndex); };

  auto& transfer = object.addComponent<UITransferWindow>();
  transfer.services = services;
  transfer.controller = &controller;
  // Opened from the guest login panel, not from the game display.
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
  // Captures the session alone, not the whole of services. Without a session the answer is false
  // and nothing is played.
  leaderboard.replays.play = [session = services.session](const LeaderboardReplays::Game& game) {
    return session && session->PlayReplay(game.seed, game.board, game.log);
  };
  // Has to come last: a component binds the controls it has when it wakes, so a field set after
  // this line could be missed.
  object.setActive(true);
}

// Gives an empty object while ProgressUI is away, so a reader has to expect that the keys are
// missing.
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

namespace {

struct AchievementsState {
  static constexpr const char* kName = "achievements";
  std::vector<UIAchievementsWindow::Entry> entries;
};
// Like the other to_json functions below, found by argument-dependent lookup, so it stays in the
// namespace of its struct.
void to_json(nlohmann::json& out, const AchievementsState& a) {
  // Makes the result [] when there are no entries; a json value left untouched would be null.
  out = nlohmann::json::array();
  for (const auto& e : a.entries)
    out.push_back({{"id", e.id},
                   {"title", e.title},
                   {"steps", e.steps},
                   {"target", e.target},
                   {"reward", e.reward},
                   {"completed", e.completed}});
}

// The finished game's summary: whether it shows (and holds the next preview), its stars and texts.
struct SummaryState {
  static constexpr const char* kName = "summary";
  bool showing = false, holds = false;
  int stars = 0;
  std::string headline, score, timeLeft, matches, mistakes, best;
};
void to_json(nlohmann::json& out, const SummaryState& s) {
  out = {{"showing", s.showing}, {"holds", s.holds},       {"stars", s.stars},
         {"headline", s.headline}, {"score", s.score}, {"timeLeft", s.timeLeft},
         {"matches", s.matches}, {"mistakes", s.mistakes}, {"best", s.best}};
}

struct StatisticsState {
  static constexpr const char* kName = "statistics";
  bool fromServer = false;
  nlohmann::json figures;
};
void to_json(nlohmann::json& out, const StatisticsState& s) {
  out = {{"source", s.fromServer ? "server" : "device"}, {"figures", s.figures}};
}

struct LeaderboardState {
  static constexpr const char* kName = "leaderboard";
  std::string tab;
  bool daily = false;
  std::string day, statistic, boardLabel;
  UILeaderboardWindow::Rows rows;
  std::vector<int> shown;
  // Comes from positionOf for the control under the keyboard focus, which is null when the keys
  // are not in use.
  int focusRow = 0;
  bool loading = false;
  std::string message;
};
void to_json(nlohmann::json& out, const LeaderboardState& l) {
  auto rows = nlohmann::json::array();
  for (const auto& r : l.rows)
    rows.push_back({{"position", r.position}, {"name", r.name}, {"value", r.value}, {"me", r.me}});
  out = {{"tab", l.tab},
         {"board", l.daily ? "daily" : "allTime"},
         {"day", l.day},
         {"statistic", l.statistic},
         {"boardLabel", l.boardLabel},
         {"rows", rows},
         {"shown", l.shown},
         {"focusRow", l.focusRow},
         {"loading", l.loading},
         {"message", l.message}};
}

struct ShopState {
  static constexpr const char* kName = "shop";
  struct Item {
    std::string control, itemId;
    // Empty turns into null in the JSON, which keeps an item without a price apart from one that
    // costs 0.
    std::optional<int> price;
    bool owned = false, inUse = false;
  };
  bool loaded = false;
  int balance = 0;
  std::string message;
  std::vector<Item> items;
};
void to_json(nlohmann::json& out, const ShopState& s) {
  auto items = nlohmann::json::array();
  for (const auto& i : s.items)
    items.push_back({{"control", i.control},
                     {"itemId", i.itemId},
                     {"price", i.price ? nlohmann::json(*i.price) : nlohmann::json()},
                     {"owned", i.owned},
                     {"inUse", i.inUse}});
  out = {{"loaded", s.loaded}, {"balance", s.balance}, {"message", s.message}, {"items", items}};
}

// An empty handle gives an empty string, so a section can be filled in without its labels.
std::string textOf(const rt::Handle<rt::TextLabel>& l) { return l ? l->text() : std::string(); }

}  // namespace

// The providers capture the runtime's address and look their components up when called, so this
// can run before any scene exists, but the runtime has to outlive them.
void addProgressState(AppHooks& hooks, rt::Runtime& runtime) {
  rt::Runtime* rt = &runtime;
  auto& kept = hooks.appSections;
  // Without the progress pieces (no game scene) these show {}.
  hooks.state.declare<SummaryState>(nlohmann::json::object());
  hooks.state.declare<StatisticsState>(nlohmann::json::object());
  hooks.state.declare<LeaderboardState>(nlohmann::json::object());
  hooks.state.declare<ShopState>(nlohmann::json::object());
  // Needs no declared empty form: without the window it still returns a section, with an empty
  // list.
  kept.push_back(hooks.state.provide([rt] {
    auto* w = progressPart<UIAchievementsWindow>(*rt);
    return AchievementsState{w ? w->Entries() : std::vector<UIAchievementsWindow::Entry>{}};
  }));
  // The return type is spelled out because nullopt and the section value would not deduce to one
  // type. With nullopt the section shows the {} declared above.
  kept.push_back(hooks.state.provide([rt]() -> std::optional<SummaryState> {
    auto* w = progressPart<UIGameSummary>(*rt);
    if (!w) return std::nullopt;
    // Filled by position: the six texts follow the order of SummaryState's fields, and two of them
    // swapped would still compile.
    return SummaryState{w->showing(),        w->holds(),          w->shownStars(),  textOf(w->headline),
                        textOf(w->score),    textOf(w->timeLeft), textOf(w->matches), textOf(w->mistakes),
                        textOf(w->best)};
  }));
  kept.push_back(hooks.state.provide([rt]() -> std::optional<StatisticsState> {
    auto* w = progressPart<UIStatisticsWindow>(*rt);
    if (!w) return std::nullopt;
    return StatisticsState{w->fromServer(), w->shown().toJson()};
  }));
  kept.push_back(hooks.state.provide([rt]() -> std::optional<LeaderboardState> {
    auto* w = progressPart<UILeaderboardWindow>(*rt);
    if (!w) return std::nullopt;
    // Also by position, with day, statistic and boardLabel as three strings in a row. The focused
    // control is looked up again at each read.
    return LeaderboardState{UILeaderboardWindow::TabName(w->tab()),
                            w->board() == UILeaderboardWindow::Board::Daily,
                            w->day(),
                            w->statistic(),
                            textOf(w->panel.boardLabel),
                            w->rows(),
                            w->shownPositions(),
                            w->positionOf(focusedControl(*rt)),
                            w->loading(),
                            w->message()};
  }));
  kept.push_back(hooks.state.provide([rt]() -> std::optional<ShopState> {
    auto* w = progressPart<UIShopWindow>(*rt);
    if (!w) return std::nullopt;
    ShopState shop{w->loaded(), w->balance(), w->message(), {}};
    // Themes come first, then backs, in one flat list; the entries carry no field that says which
    // kind they are. A tile without a button gets an empty control name.
    for (const auto* list : {&w->parts().themes, &w->parts().backs})
      for (const auto& t : *list)
        shop.items.push_back({t.button ? t.button->sceneObject().name() : "", t.itemId, w->priceOf(t.itemId),
                              w->owns(t.itemId), UIShopWindow::InUse(t)});
    return shop;
  }));
}

}  // namespace app
