// Scene registry. Until the game scene is set up here, scene 0 is the demo scene; the cell
// hook then has no cards to tap.
#include "app/SceneSetup.h"

#include "app/BootScene.h"
#include "app/DemoScene.h"
#include "app/GameScene.h"
#include "runtime/Device.h"
#include "runtime/Scene.h"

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

void setUpScenes(rt::Runtime& runtime, AppHooks& hooks) {
  runtime.scenes().registerScene(0, "Demo", [](rt::Scene& scene) { buildDemoScene(scene); });

  rt::Runtime* rt = &runtime;
  hooks.state.addSection("time", [rt] { return rt->clock().time(); });
  hooks.state.addSection("frame", [rt] { return rt->clock().frameCount(); });
  hooks.state.addSection("screen", [rt] {
    return nlohmann::json{{"width", rt->screenWidth()}, {"height", rt->screenHeight()}};
  });
  hooks.state.addSection("scene", [rt] {
    auto* s = rt->scenes().activeScene();
    return s ? nlohmann::json(s->name()) : nlohmann::json();
  });
  hooks.state.addSection("network", [rt] {
    return rt->hasDevice() ? nlohmann::json(networkName(rt->device().internetReachability())) : nlohmann::json();
  });
  hooks.tapCell = [](int cell, std::string& why) {
    why = "no card at cell " + std::to_string(cell);
    return false;
  };
  registerGameScene(runtime, hooks);  // the game scene, its STATE sections and tapcell
  registerBootScene(runtime, hooks);  // scene 0: the boot scene and the device services
}

}  // namespace app
