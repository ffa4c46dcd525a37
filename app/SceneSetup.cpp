// Scene registry: the boot scene at 0, the game scene at 1, and the app-wide STATE sections.
#include "app/SceneSetup.h"

#include "app/BootScene.h"
#include "app/GameScene.h"
#include "runtime/Device.h"
#include "runtime/Image.h"
#include "runtime/Scene.h"
#include "runtime/UIScaler.h"
#include "ui/layout/UIRootScaler.h"
#include "ui/panels/GameScenePanels.h"

namespace app {
namespace {

const char* networkName(rt::NetworkReachability n) {
  switch (n) {
    case rt::NetworkReachability::NotReachable: return "offline";
    case rt::NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
    case rt::NetworkReachability::ReachableViaLocalAreaNetwork: return "lan";
  }
  return "unknown";
}

}  // namespace

ReferenceHeights referenceHeights(float portraitHeight) {
  return {static_cast<int>(portraitHeight * 0.75f), static_cast<int>(portraitHeight * 5 / 6),
          static_cast<int>(portraitHeight)};
}

rt::Camera& setUpCanvas(rt::SceneObject& canvas, rt::Vec2 referenceResolution, rt::Color backdrop) {
  auto& scaler = canvas.addComponent<rt::UIScaler>(referenceResolution, 0.5f);
  // A right-to-left language mirrors the layout, as phones do; made before any child, so all inherit it.
  if (auto* rt = rt::Runtime::currentOrNull()) canvas.rect().setMirrored(rt->translator().rightToLeft());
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
  rt::Runtime* rt = &runtime;
  hooks.state.addSection("time", [rt] { return rt->clock().time(); });
  hooks.state.addSection("frame", [rt] { return rt->clock().frameCount(); });
  hooks.state.addSection("screen", [rt] {
    return nlohmann::json{{"width", rt->screenWidth()}, {"height", rt->screenHeight()}, {"density", rt->density()}};
  });
  hooks.state.addSection("scene", [rt] {
    auto* s = rt->scenes().activeScene();
    return s ? nlohmann::json(s->name()) : nlohmann::json();
  });
  hooks.state.addSection("network", [rt] {
    return rt->hasDevice() ? nlohmann::json(networkName(rt->device().internetReachability())) : nlohmann::json();
  });
  registerGameScene(runtime, hooks);  // the game scene, its STATE sections and tapcell
  registerBootScene(runtime, hooks);  // scene 0: the boot scene and the device services
}

}  // namespace app
