#include "app/GameSceneState.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgressSetup.h"
#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/PairFeedback.h"
#include "cardgame/UICard.h"
#include "cardgame/rules/Board.h"
#include "core/StateValue.h"
#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/Scene.h"
#include "runtime/SceneObject.h"
#include "runtime/TextLabel.h"
#include "services/SoundManager.h"
#include "services/Vibrations.h"
#include "ui/KeyboardFocus.h"
#include "ui/ScreenReader.h"
#include "ui/UIController.h"
#include "ui/UIControllerState.h"
#include "ui/UIGameSceneController.h"
#include "ui/UILayoutState.h"

namespace app {
namespace {

// Where everything is on the screen, the cards included (ui/UILayoutState.h has its shape).
using LayoutState = state::Value<"layout", nlohmann::json>;
// What the keyboard focus is on: a control's name, "cell:K", or null.
using FocusState = state::Value<"focus", std::optional<std::string>>;

// The screen in words (what a screen reader is given) and the announcements spoken so far.
struct AccessState {
  static constexpr const char* kName = "access";
  nlohmann::json description;  // ScreenReader::describe()
  std::vector<std::string> spoken;
  std::uint64_t spokenCount = 0;
};
void to_json(nlohmann::json& out, const AccessState& a) {
  out = a.description;
  out["spoken"] = a.spoken;
  out["spokenCount"] = a.spokenCount;
}

struct HudState {
  static constexpr const char* kName = "hud";
  float timer = 0, score = 0;
  std::string status, name, standing;
  bool covered = false;
  int wastedFlips = 0;
  nlohmann::json progress;  // level, coins, best... (app/ProgressSetup)
};
void to_json(nlohmann::json& out, const HudState& h) {
  out = {{"timer", h.timer}, {"score", h.score}, {"status", h.status}, {"name", h.name},
         {"standing", h.standing}, {"covered", h.covered}, {"wastedFlips", h.wastedFlips}};
  out.update(h.progress);
}

// The feedback a judged pair gives, as it shows now.
struct FeedbackState {
  static constexpr const char* kName = "feedback";
  bool reducedMotion = false;
  std::optional<bool> systemReducedMotion;
  int streak = 0;
  std::vector<std::string> rising;
  int bursts = 0;
  std::vector<int> shaking;  // cells
};
void to_json(nlohmann::json& out, const FeedbackState& f) {
  out = {{"reducedMotion", f.reducedMotion},
         {"systemReducedMotion", f.systemReducedMotion ? nlohmann::json(*f.systemReducedMotion) : nlohmann::json(nullptr)},
         {"streak", f.streak},
         {"rising", f.rising},
         {"bursts", f.bursts},
         {"shaking", f.shaking}};
}

// The pause window's switches as drawn, and the session's own pause flag.
struct PauseState {
  static constexpr const char* kName = "pause";
  bool paused = false, musicTick = false, sfxTick = false;
};
void to_json(nlohmann::json& out, const PauseState& p) {
  out = {{"paused", p.paused}, {"musicTick", p.musicTick}, {"sfxTick", p.sfxTick}};
}

// Every preference by its key.
struct PrefsState {
  static constexpr const char* kName = "prefs";
  std::string playerName;
  int avatarIndex = 0, coins = 0, playerXP = 0, launchCount = 0;
  bool didRate = false, didShowTutorial = false, transferCodeShown = false, vibration = false, sfx = false,
       music = false;
  std::string language;
  bool loggedIn = false;
  std::string loginType, difficulty, cardTheme, cardBack;
  bool reducedMotion = false;
};
void to_json(nlohmann::json& out, const PrefsState& p) {
  out = {
      {PlayerPreference::KEY_PLAYERNAME, p.playerName},
      {PlayerPreference::KEY_AVATARINDEX, p.avatarIndex},
      {PlayerPreference::KEY_COINS, p.coins},
      {PlayerPreference::KEY_PLAYERXP, p.playerXP},
      {PlayerPreference::KEY_LAUNCHCOUNT, p.launchCount},
      {PlayerPreference::KEY_DIDRATE, p.didRate},
      {PlayerPreference::KEY_DIDSHOWTUTORIAL, p.didShowTutorial},
      {PlayerPreference::KEY_TRANSFERCODESHOWN, p.transferCodeShown},
      {PlayerPreference::KEY_VIBRATION, p.vibration},
      {PlayerPreference::KEY_SFX, p.sfx},
      {PlayerPreference::KEY_MUSIC, p.music},
      {PlayerPreference::KEY_LANGUAGE, p.language},
      {PlayerPreference::KEY_LOGGEDIN, p.loggedIn},
      {PlayerPreference::KEY_LOGINTYPE, p.loginType},
      {PlayerPreference::KEY_DIFFICULTY, p.difficulty},
      {PlayerPreference::KEY_CARDTHEME, p.cardTheme},
      {PlayerPreference::KEY_CARDBACK, p.cardBack},
      {PlayerPreference::KEY_REDUCEDMOTION, p.reducedMotion},
  };
}

MemoryCardGame* board() {
  auto* session = GameManager::instance();
  return session ? session->memoryCardGame.get() : nullptr;
}

template <class T>
T* activeComponent(rt::Runtime& runtime, const char* object) {
  auto* o = runtime.findActive(object);
  return o ? o->getComponent<T>() : nullptr;
}

void provideBoardState(rt::Runtime* rt, AppHooks& hooks) {
  auto& kept = hooks.appSections;
  AppHooks* appHooks = &hooks;
  kept.push_back(hooks.state.provide([rt, appHooks] {
    nlohmann::json out = layoutState(*rt, {{"hud", "TopBar"},
                                           {"controls", "Controls"},
                                           {"bannerStrip", "BannerStrip"},
                                           {"banner", "AdBanner"},
                                           {"board", "Board"}},
                                     appHooks->textFit);
    auto cards = nlohmann::json::array();
    if (auto* b = board())
      for (const auto& handle : b->uiGameCards())
        if (auto* view = handle.get(); view && view->sceneObject().activeInHierarchy())
          cards.push_back({{"cell", b->cellOf(*view)}, {"rect", screenRectOf(view->sceneObject())}});
    std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& c) { return a["cell"] < c["cell"]; });
    out["cards"] = cards;
    return LayoutState{std::move(out)};
  }));
  kept.push_back(hooks.state.provide([rt] {
    auto* reader = activeComponent<ScreenReader>(*rt, "KeyboardFocus");
    AccessState out;
    out.description = reader ? reader->describe()
                             : nlohmann::json{{"layer", ""}, {"rows", 0}, {"columns", 0}, {"nodes", nlohmann::json::array()}};
    if (rt->hasDevice()) {
      out.spoken = rt->device().spokenTexts();
      out.spokenCount = rt->device().spokenCount();
    }
    return out;
  }));
  kept.push_back(hooks.state.provide([rt] {
    auto* focus = activeComponent<KeyboardFocus>(*rt, "KeyboardFocus");
    const std::string name = focus ? focus->focusName() : std::string();
    return FocusState{name.empty() ? std::nullopt : std::optional<std::string>(name)};
  }));
}

void provideSessionState(rt::Runtime* rt, AppHooks& hooks) {
  auto& kept = hooks.appSections;
  hooks.state.declare<HudState>(nlohmann::json::object());
  kept.push_back(hooks.state.provide([rt]() -> std::optional<HudState> {
    auto* c = activeComponent<UIGameSceneController>(*rt, "UIController");
    if (!c) return std::nullopt;
    auto text = [](const rt::Handle<rt::TextLabel>& l) { return l ? l->text() : std::string(); };
    auto* session = GameManager::instance();
    const rules::Game* game = session ? session->game() : nullptr;
    const UIHudPresenter& shown = c->hud();
    return HudState{shown.hudTimer(),
                    shown.hudScore(),
                    shown.hudStatus(),
                    text(shown.localPlayerNameLabel),
                    text(shown.localPlayerStatsLabel),
                    session && session->covered(),
                    game ? game->wastedFlips() : 0,
                    progressHud(*rt)};
  }));
  kept.push_back(hooks.state.provide([rt] {
    auto* f = activeComponent<PairFeedback>(*rt, "GameManager");
    auto* session = GameManager::instance();
    FeedbackState out;
    if (auto* b = board())
      for (const auto& handle : b->uiGameCards())
        if (auto* view = handle.get(); view && view->shaking()) out.shaking.push_back(b->cellOf(*view));
    std::sort(out.shaking.begin(), out.shaking.end());
    out.reducedMotion = f && f->motionReduced();
    out.systemReducedMotion = rt->device().prefersReducedMotion();
    out.streak = session ? session->streak() : 0;
    if (f) {
      out.rising = f->risingTexts();
      out.bursts = f->burstsShowing();
    }
    return out;
  }));
  kept.push_back(hooks.state.provide([rt] {
    auto* c = activeComponent<UIGameSceneController>(*rt, "UIController");
    auto* session = GameManager::instance();
    auto shown = [](const rt::Handle<rt::SceneObject>& o) { return o && o->activeSelf(); };
    return PauseState{session && session->gamePaused(), c && shown(c->menu().toggleMusicTickMark),
                      c && shown(c->menu().toggleSFXTickMark)};
  }));
}

void providePrefsState(AppHooks& hooks) {
  hooks.state.declare<PrefsState>(nlohmann::json::object());
  hooks.appSections.push_back(hooks.state.provide([]() -> std::optional<PrefsState> {
    if (!rt::Runtime::currentOrNull()) return std::nullopt;
    return PrefsState{
        PlayerPreference::playerName(),
        PlayerPreference::avatarIndex(),
        PlayerPreference::coins(),
        PlayerPreference::playerXP(),
        PlayerPreference::launchCount(),
        PlayerPreference::didRate(),
        PlayerPreference::didShowTutorial(),
        PlayerPreference::transferCodeShown(),
        PlayerPreference::vibrationEnabled(),
        PlayerPreference::isSFXEnabled(),
        PlayerPreference::isMusicEnabled(),
        PlayerPreference::language(),
        PlayerPreference::isLoggedIn(),
        toString(PlayerPreference::loginType()),
        toString(PlayerPreference::difficulty()),
        PlayerPreference::cardTheme(),
        PlayerPreference::cardBack(),
        PlayerPreference::reducedMotionOr(rt::Runtime::current().device().prefersReducedMotion().value_or(false)),
    };
  }));
}

}  // namespace

void provideGameSceneState(rt::Runtime& runtime, AppHooks& hooks) {
  rt::Runtime* rt = &runtime;
  provideBoardState(rt, hooks);
  provideSessionState(rt, hooks);
  providePrefsState(hooks);
  provideInterfaceState(hooks.state, hooks.appSections, [rt]() -> UIController* {
    return activeComponent<UIController>(*rt, "UIController");
  });
}

}  // namespace app
