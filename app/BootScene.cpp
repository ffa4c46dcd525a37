// The notification center goes next to the settings database, so the reminder file lives in
// the same data directory; a store without a file keeps reminders in memory for the run.
#include "app/BootScene.h"

#include "app/SceneSetup.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "backend/BackendManager.h"
#include "backend/EventBody.h"
#include "player/PlayRecord.h"
#include "player/PlayerPreference.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebHaptics.h"
#include "app/WebPresenter.h"
#else
#include "platform/haptics/SdlHaptics.h"
#include "services/notifications/DesktopPresenter.h"
#endif
#include "runtime/Image.h"
#include "runtime/SceneObject.h"
#include "runtime/SettingsStore.h"
#include "runtime/TextLabel.h"
#include "services/AdsManager.h"
#include "services/LocalNotificationHandler.h"
#include "services/ads/OverlayPresenter.h"
#include "runtime/Haptics.h"
#include "services/notifications/NotificationCenter.h"
#include "services/notifications/UserTimerScheduler.h"
#include "ui/layout/RotateTransform.h"
#include "ui/layout/UIBootScene.h"

namespace app {
namespace {

void installDeviceServices(rt::Runtime& runtime) {
  std::filesystem::path file;
  if (runtime.settings().persistent()) {
    auto dataDir = std::filesystem::path(runtime.settings().path()).parent_path();
    file = notifications::NotificationCenter::defaultPath(dataDir);
  }
#ifdef __EMSCRIPTEN__
  notifications::NotificationCenter::install(
      std::make_unique<notifications::NotificationCenter>(file, std::make_unique<WebPresenter>()));
  runtime.setHaptics(std::make_unique<platform::WebHaptics>());
#else
  auto center = std::make_unique<notifications::NotificationCenter>(
      file, std::make_unique<notifications::DesktopPresenter>());
  // Only a windowed session on a player's own data folder hands reminders to the user's
  // service manager: headless runs (scripts, tests) and runs in memory leave the user's
  // configuration alone.
  if (!file.empty() && runtime.clock().realTime())
    center->setSystemScheduler(std::make_unique<notifications::UserTimerScheduler>(
        notifications::UserTimerScheduler::Options{.configHome = notifications::UserTimerScheduler::defaultConfigHome()}));
  notifications::NotificationCenter::install(std::move(center));
  // A window means a real device session; headless runs keep the recording service.
  if (runtime.clock().realTime()) runtime.setHaptics(std::make_unique<platform::SdlHaptics>());
#endif
}

}  // namespace

void buildBootScene(rt::Scene& scene, state::Registry* stateRecord) {
  auto& canvas = scene.createObject("BootCanvas");
  setUpCanvas(canvas, rt::Vec2{540, 960}, rt::Color{0.05f, 0.27f, 0.18f, 1});

  auto& logo = canvas.createChild("BootLogo");
  logo.rect().setAnchoredPosition({0, 120});
  logo.rect().setSizeDelta({420, 180});
  logo.addComponent<rt::Image>("art/title_logo.svg").setPreserveAspect(true);

  auto& wheel = canvas.createChild("BootLoadingWheel");
  wheel.rect().setAnchoredPosition({0, -120});
  wheel.rect().setSizeDelta({96, 96});
  wheel.addComponent<rt::Image>("art/loading_wheel.svg");
  wheel.addComponent<RotateTransform>().Speed = {0, 0, -240};

  auto& label = canvas.createChild("BootLabel");
  label.rect().setAnchoredPosition({0, -210});
  label.rect().setSizeDelta({400, 50});
  label.addComponent<rt::TextLabel>("Loading...", 28.0f);

  scene.createObject("BootLoader").addComponent<UIBootScene>();

  // Long-lived services: the ads controller keeps itself across scenes; the reminder scheduler
  // is kept too, so its delivery check runs for the whole session.
  scene.createObject("AdsManager").addComponent<AdsManager>().stateRegistry = stateRecord;
  auto& reminders = scene.createObject("LocalNotificationHandler");
  // Its analytics event goes to the backend manager once one lives.
  auto& handler = reminders.addComponent<LocalNotificationHandler>();
  handler.logEvent = [](GameEvents event, const std::string& key, const std::string& value) {
    if (auto* m = BackendManager::instance()) m->LogEvent(event, EventBody(key, value));
  };
  handler.playerState = [run = &scene.runtime()] {
    ReminderState state;
    state.coins = PlayerPreference::coins();
    state.dailyDays = PlayRecord::dailyDays(PlayRecord::load(run->settings()));
    return state;
  };
  reminders.keepAcrossScenes();
}

void registerBootScene(rt::Runtime& runtime, AppHooks& hooks) {
  installDeviceServices(runtime);
  runtime.scenes().registerScene(kBootSceneIndex, "BootScene",
                                 [stateRecord = &hooks.state](rt::Scene& scene) { buildBootScene(scene, stateRecord); });
}

}  // namespace app
