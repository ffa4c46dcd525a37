/*
 * Registers the providers behind two STATE sections, the screen layout with its cards and the
 * stored preferences. provideGameSceneState hands both to the registry in hooks.state and keeps
 * what provide returns in hooks.appSections. Each provider looks up its objects or reads its
 * preferences again when called, so no scene object is held between calls. The board provider
 * captures the addresses of the runtime and the hooks, so both have to outlive it.
 */
#include "app/GameSceneState.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "core/StateValue.h"
#include "player/PlayerPreference.h"
#include "runtime/Device.h"
#include "runtime/SceneObject.h"
#include "ui/UILayoutState.h"

namespace app {
namespace {

// Where everything is on the screen, the cards included (ui/UILayoutState.h has its shape).
using LayoutState = state::Value<"layout", nlohmann::json>;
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
// The JSON library finds this overload by argument-dependent lookup, so it has to stay in the
// namespace of PrefsState. The keys come from PlayerPreference, so changing one there changes the
// record as well.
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

// Null without a session and also when the session has no board, so callers test one pointer.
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
    // Stays an empty array when there is no board. Inactive views are left out, so a pool larger
    // than the deal adds no entries for its hidden cards.
    auto cards = nlohmann::json::array();
    if (auto* b = board())
      for (const auto& handle : b->uiGameCards())
        if (auto* view = handle.get(); view && view->sceneObject().activeInHierarchy())
          cards.push_back({{"cell", b->cellOf(*view)}, {"rect", screenRectOf(view->sceneObject())}});
    // Orders the entries by cell, so the record does not depend on the order of the view pool:
    // views at cells 7, 0 and 3 come out as 0, 3, 7.
    std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& c) { return a["cell"] < c["cell"]; });
    out["cards"] = cards;
    return LayoutState{std::move(out)};
  }));
}

void providePrefsState(AppHooks& hooks) {
  hooks.state.declare<PrefsState>(nlohmann::json::object());
  hooks.appSections.push_back(hooks.state.provide([]() -> std::optional<PrefsState> {
    // The initialiser below calls Runtime::current(), so a missing runtime is settled first; the
    // section then falls back to the empty object declared above.
    if (!rt::Runtime::currentOrNull()) return std::nullopt;
    // Filled by position, so the order must match the fields of PrefsState. Swapping coins and
    // playerXP would still compile and put each figure under the other's key. Reduced motion falls
    // back to the device's wish, and to false when the device reports none.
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
  providePrefsState(hooks);
}

}  // namespace app
