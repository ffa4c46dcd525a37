// Scene registry: the boot scene at 0, the game scene at 1, and the app-wide STATE sections.
#include "app/SceneSetup.h"

#include "app/BootScene.h"
#include "app/GameScene.h"
#include "app/StateSections.h"
#include "core/StateValue.h"
#include "runtime/Device.h"
#include "runtime/Image.h"
#include "runtime/Scene.h"
#include "runtime/UIScaler.h"
#include "ui/layout/UIRootScaler.h"
#include "ui/panels/GameScenePanels.h"

namespace app {
namespace {

// The switch has no default, so a value outside the three enumerators falls through to "unknown"
// rather than returning nothing.
const char* networkName(rt::NetworkReachability n) {
  switch (n) {
    case rt::NetworkReachability::NotReachable: return "offline";
    case rt::NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
    case rt::NetworkReachability::ReachableViaLocalAreaNetwork: return "lan";
  }
  return "unknown";
}

// The runtime's own sections: game time, frames run, the screen, the active scene, the network.
using TimeState = state::Value<"time", double>;
using FrameState = state::Value<"frame", std::uint64_t>;
using SceneState = state::Value<"scene", std::optional<std::string>>;
using NetworkState = state::Value<"network", std::optional<std::string>>;

struct ScreenState {
  static constexpr const char* kName = "screen";
  int width = 0, height = 0;
  float density = 0;
};
void to_json(nlohmann::json& out, const ScreenState& s) {
  out = {{"width", s.width}, {"height", s.height}, {"density", s.density}};
}

void provideRuntimeState(rt::Runtime& runtime, AppHooks& hooks) {
  rt::Runtime* rt = &runtime;
  auto& kept = hooks.appSections;
  kept.push_back(hooks.state.provide([rt] { return TimeState{rt->clock().time()}; }));
  kept.push_back(hooks.state.provide([rt] { return FrameState{rt->clock().frameCount()}; }));
  kept.push_back(hooks.state.provide([rt] { return ScreenState{rt->screenWidth(), rt->screenHeight(), rt->density()}; }));
  kept.push_back(hooks.state.provide([rt] {
    auto* s = rt->scenes().activeScene();
    return SceneState{s ? std::optional<std::string>(s->name()) : std::nullopt};
  }));
  kept.push_back(hooks.state.provide([rt] {
    if (!rt->hasDevice()) return NetworkState{};
    return NetworkState{networkName(rt->device().internetReachability())};
  }));
}

}  // namespace

// The casts drop any fraction. A portrait height of 1920 gives 1440 for 16:9, 1600 for 16:10 and
// 1920 for 4:3.
ReferenceHeights referenceHeights(float portraitHeight) {
  return {static_cast<int>(portraitHeight * 0.75f), static_cast<int>(portraitHeight * 5 / 6),
          static_cast<int>(portraitHeight)};
}

rt::Camera& setUpCanvas(rt::SceneObject& canvas, rt::Vec2 referenceResolution, rt::Color backdrop) {
  auto& scaler = canvas.addComponent<rt::UIScaler>(referenceResolution, 0.5f);
  // A right-to-left language mirrors the layout, as phones do; made before any child, so all inherit it.
  if (auto* scene = canvas.scene()) canvas.rect().setMirrored(scene->runtime().translator().rightToLeft());
  scaler.setScreenMatchMode(rt::UIScaler::ScreenMatchMode::Expand);
  // The panels are made in design units of kDesignResolution; a canvas unit is that many of them.
  scaler.setMinUnitSize(kDesignUnitMinDp * kDesignResolution.x / referenceResolution.x);
  auto& camera = canvas.addComponent<rt::Camera>(true);
  auto& rootScaler = canvas.addComponent<UIRootScaler>();
  rootScaler.uiCam = &camera;
  const ReferenceHeights heights = referenceHeights(referenceResolution.y);
  rootScaler.tenXNinHeight = heights.tenXNin;
  rootScaler.tenXSixtenHeight = heights.tenXSixten;
  rootScaler.fourXThreeHeight = heights.fourXThree;
  canvas.addComponent<rt::Image>("", backdrop).setRaycastTarget(false);
  return camera;
}

void setUpScenes(rt::Runtime& runtime, AppHooks& hooks) {
  declareOwnedSections(hooks.state);
  provideRuntimeState(runtime, hooks);
  registerGameScene(runtime, hooks);  // the game scene, its STATE sections and tapcell
  registerBootScene(runtime, hooks);  // scene 0: the boot scene and the device services
}

}  // namespace app
