// memory-game: wires the options, SDL, the runtime's services and the scenes together, then
// runs the window or the automation script. Exit codes: 0 done, 1 could not start or a
// command failed, 2 bad command line or script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/App.h"
#include "app/BackendSetup.h"
#include "app/LanguageSetup.h"
#include "app/Options.h"
#include "app/SceneSetup.h"
#include "platform/DesktopMotion.h"
#include "platform/SdlAudioBackend.h"
#include "platform/SdlDevice.h"
#include "platform/SdlRenderer.h"
#include "platform/SdlSystem.h"
#include "platform/SdlWindow.h"
#include "platform/speech/DesktopSpeech.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Resources.h"
#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"

namespace {

int fail(int code, const std::string& message) {
  std::cerr << "memory-game: " << message << '\n';
  return code;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// What a player without a display can do, naming only what this machine has.
std::string noDisplayHint(const std::string& self) {
  std::string hint = ". Without a display, play headless: " + self +
                     " --headless (script commands on standard input; 'help' lists them)";
  if (onPath("xvfb-run"))
    hint += ", or in a virtual display: xvfb-run -a " + self;
  else
    hint += ", or install a virtual display (apt-get install xvfb) and run it under xvfb-run -a";
  return hint + ".";
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << "memory-game: " << parsed.error << '\n' << app::usage();
    return 2;
  }
  app::Options opt = *parsed.options;
  if (opt.help) {
    std::cout << app::usage();
    return 0;
  }
  std::ifstream scriptFile;
  if (opt.script && *opt.script != "-") {
    scriptFile.open(*opt.script);
    if (!scriptFile) return fail(2, "cannot read script " + *opt.script);
  }
  if (opt.dataDir.empty()) opt.dataDir = app::defaultDataDir();
  // Every file this process makes (settings, device id, databases, unsent writes) is the
  // player's alone.
  ::umask(077);
  if (auto error = app::prepareDataDir(opt.dataDir); !error.empty()) return fail(1, error);

  platform::SdlSystem::Config sdlConfig;
  sdlConfig.headless = opt.headless;
  sdlConfig.audio = !opt.headless;  // a headless run records its sound and never plays it
  std::string error;
  auto sdl = platform::SdlSystem::start(sdlConfig, &error);
  if (!sdl) return fail(1, error + noDisplayHint(argv[0]));

  std::unique_ptr<platform::SdlWindow> window;
  if (!opt.headless) {
    window = platform::SdlWindow::open("Memory", opt.windowWidth, opt.windowHeight, &error);
    if (!window) return fail(1, error + noDisplayHint(argv[0]));
  }

  rt::RuntimeOptions rtOptions;
  rtOptions.screenWidth = window ? window->drawableWidth() : opt.windowWidth;
  rtOptions.screenHeight = window ? window->drawableHeight() : opt.windowHeight;
  rtOptions.realTimeClock = !opt.headless;
  rtOptions.density = opt.density.value_or(window ? window->density() : 1.0f);
  rt::Runtime runtime(rtOptions);

  rt::Resources resources;
  runtime.setResources(std::make_unique<rt::Resources>(resources));
  runtime.setSettings(std::make_unique<rt::SettingsStore>(rt::SettingsStore::defaultPath(opt.dataDir)));

  platform::SdlDevice sdlDevice(opt.headless);
  auto device = std::make_unique<rt::SystemDevice>(opt.dataDir);
  device->setAccelerometerSource([&sdlDevice] {
    auto a = sdlDevice.accelerometer();
    return rt::Vec3{a[0], a[1], a[2]};
  });
  device->setHapticsHook([&sdlDevice] { sdlDevice.rumble(0.75f, 400); });
  // A window follows the desktop's motion setting; headless runs stay the same on every machine.
  if (!opt.headless) device->setReducedMotionSource([] { return platform::desktopPrefersReducedMotion(); });
  device->setOpenURLHook([&sdlDevice](const std::string& url) { sdlDevice.openURL(url); });
  device->setClipboardHook([&sdlDevice](const std::string& text) { sdlDevice.setClipboard(text); });
  // Headless runs keep what would be said (STATE access.spoken) and say nothing.
  platform::DesktopSpeech speech;
  if (!opt.headless) device->setSpeechHook([&speech](const std::string& text) { speech.say(text); });
  // The embedded backend is always there, so the device counts as on the local network.
  if (opt.network)
    device->setReachabilityOverride(opt.network);
  else if (opt.backend == "embedded")
    device->setReachabilityOverride(rt::NetworkReachability::ReachableViaLocalAreaNetwork);
  // Headless runs read no OS language, so that they show the same texts everywhere.
  if (!opt.headless) device->setPreferredLanguagesSource(&platform::SdlDevice::preferredLocales);
  runtime.setDevice(std::move(device));
  app::setUpLanguage(runtime, opt.language);

  platform::SdlAudioBackend* sdlAudio = nullptr;
  rt::RecordingAudioBackend* recording = nullptr;
  if (!opt.headless && sdl->audioOpen()) {
    auto a = std::make_unique<platform::SdlAudioBackend>(resources.root());
    sdlAudio = a.get();
    runtime.setAudio(std::move(a));
  } else {
    auto a = std::make_unique<rt::RecordingAudioBackend>(resources);
    recording = a.get();
    runtime.setAudio(std::move(a));
  }

  auto renderer = window ? platform::SdlRenderer::forWindow(window->sdl(), resources.root())
                         : platform::SdlRenderer::offscreen(opt.windowWidth, opt.windowHeight, resources.root());
  if (!renderer) return fail(1, "no renderer could be made");

  app::AppHooks hooks;
  hooks.seed = opt.seed;
  platform::SdlRenderer* drawing = renderer.get();
  hooks.textFit = [drawing](const std::string& text, int size, bool bold, bool wrap, int w, int h, bool ellipsis) {
    return drawing->texts().fit(text, size, bold, wrap, w, h, ellipsis).pixelSize;
  };
  app::BackendOptions backendOptions;
  backendOptions.dataDir = opt.dataDir;
  backendOptions.backend = opt.backend;
  backendOptions.caFile = opt.caFile;
  app::setBackendOptions(backendOptions);
  app::setUpScenes(runtime, hooks);
  app::App application(runtime, *renderer, window.get(), sdlAudio, hooks, processStart);
  application.setRecordingAudio(recording);
  application.setPresentFrames(opt.headless && opt.presentFrames);
  runtime.scenes().loadScene(app::kFirstScene);

  // Headless without a script takes its commands from standard input.
  if (opt.headless && !opt.script) {
    opt.script = "-";
    std::cerr << "memory-game is running headless: type script commands, one a line (help lists them and the "
                 "controls; dump prints the state; quit or end of input stops). The clock moves only with "
                 "'wait S': 'wait 3' lets the splash screen pass before the first tap.\n";
  }
  if (!opt.script) return application.runWindow();

  std::istream& in = *opt.script == "-" ? std::cin : scriptFile;
  auto result = app::runScript(in, application, std::cout, *opt.script != "-");
  if (result.exitCode != 0) {
    rt::Log::error(result.error);
    return fail(result.exitCode, result.error);
  }
  return 0;
}
