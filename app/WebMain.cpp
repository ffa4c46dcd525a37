// memory-game in a browser page: the same wiring as main.cpp, then the page's animation frames
// drive the window loop (App::browserStep) instead of a blocking loop. The page's script
// (web/glue.js) has mounted and loaded the data folder before this runs, passes the options as
// arguments, and calls the exported memory_* functions below for what only it sees: the page
// hidden or shown, the browser's back, the hidden text field's input, and automation commands.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Automation.h"
#include "app/BackendSetup.h"
#include "app/LanguageSetup.h"
#include "app/Options.h"
#include "app/SceneSetup.h"
#include "platform/DeferredAudioBackend.h"
#include "platform/SdlAudioBackend.h"
#include "platform/SdlDevice.h"
#include "platform/SdlRenderer.h"
#include "platform/SdlSystem.h"
#include "platform/SdlWindow.h"
#include "platform/web/WebPage.h"
#include "player/PlayerProfile.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Resources.h"
#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"

namespace {

// Everything main() would keep on its stack; it lives as long as the page.
struct Page {
  app::Options options;
  std::unique_ptr<platform::SdlSystem> sdl;
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<rt::Runtime> runtime;
  std::unique_ptr<platform::SdlRenderer> renderer;
  app::AppHooks hooks;
  std::unique_ptr<app::App> app;
  std::uint64_t savedAtFrame = 0;
  std::optional<int> xp;  // the player's XP as last seen: a finished game raises it
  double stepMs = 0;      // time spent in steps that ran a frame, for the page's figures
  platform::DeferredAudioBackend* deferredAudio = nullptr;  // the runtime's, when sound plays
  std::vector<std::string> assetsToFetch;   // asked before the first frame, fetched after it
  std::vector<std::string> arrivedHidden;   // come while the page was hidden: started when shown
  bool visible = true;
  bool firstFrameTold = false;
  std::string language;  // as the page was last told
};

// The page's one game: the exported functions below are the page script's way in.
Page* page = nullptr;

int fail(const std::string& message) {
  std::cerr << "memory-game: " << message << '\n';
  EM_ASM({ Module.memoryPage.fatal(UTF8ToString($0)); }, message.c_str());
  return 1;
}

void step(void*) {
  const auto frameBefore = page->runtime->clock().frameCount();
  const auto t0 = std::chrono::steady_clock::now();
  page->app->browserStep();
  if (page->runtime->clock().frameCount() != frameBefore)
    page->stepMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // What the first frame can do without (the music, the service worker) comes once it is drawn.
  if (page->runtime->frames().presentedCount() > 0) {
    if (!page->firstFrameTold) platform::WebPage::firstFrameDrawn();
    page->firstFrameTold = true;
    for (const auto& path : page->assetsToFetch) platform::WebPage::fetchAsset(path);
    page->assetsToFetch.clear();
  }
  const auto& translator = page->runtime->translator();
  if (translator.language() != page->language) {
    page->language = translator.language();
    platform::WebPage::setLanguage(page->language, translator.rightToLeft());
  }
  // Saved between frames only, and only while no backend request is running, so the embedded
  // service's database is never caught inside a transaction.
  auto frames = page->runtime->clock().frameCount();
  if (frames != page->savedAtFrame && page->runtime->dispatcher().outstanding() == 0) {
    page->savedAtFrame = frames;
    platform::WebPage::saveDataIfChanged();
    // Reminders are offered once a game has been played to its end, never on load.
    int xp = PlayerProfile::playerXP();
    if (page->xp && xp > *page->xp) platform::WebPage::offerNotifications();
    page->xp = xp;
  }
}

}  // namespace

extern "C" {

// Figures for benchmarks: 0 frames presented, 1 milliseconds spent in the steps that ran a frame.
EMSCRIPTEN_KEEPALIVE double memory_figure(int which) {
  if (!page) return 0;
  if (which == 0) return static_cast<double>(page->runtime->frames().presentedCount());
  if (which == 1) return page->stepMs;
  return 0;
}

// The page was hidden (0) or shown again (1).
EMSCRIPTEN_KEEPALIVE void memory_visibility(int visible) {
  if (!page) return;
  page->visible = visible != 0;
  page->app->setPageVisible(page->visible);
  if (!visible) platform::WebPage::saveDataIfChanged();
  if (visible && page->deferredAudio) {
    for (const auto& path : page->arrivedHidden) page->deferredAudio->arrived(path);
    page->arrivedHidden.clear();
  }
}

// An asset the game asked for (WebPage::fetchAsset) is now in the page's file system. A sound
// that comes while the page is hidden waits until it is shown, as the rest of the sound does.
EMSCRIPTEN_KEEPALIVE void memory_asset_arrived(const char* resourcePath) {
  if (!page || !page->deferredAudio) return;
  if (page->visible)
    page->deferredAudio->arrived(resourcePath);
  else
    page->arrivedHidden.emplace_back(resourcePath);
}

// The browser's back (button, gesture or history): the game's back key.
EMSCRIPTEN_KEEPALIVE void memory_back() {
  if (page) page->runtime->input().releaseBackKey();
}

// A font file the game asked for (WebPage::fetchFont) is now in the page's file system: texts
// drawn without it are drawn again.
EMSCRIPTEN_KEEPALIVE void memory_fonts_arrived() {
  if (!page) return;
  page->renderer->fontsArrived();
  page->runtime->frames().invalidate();
  page->runtime->dispatcher().post([] {});  // a frame is due
}

// Text typed or composed in the page's hidden text field.
EMSCRIPTEN_KEEPALIVE void memory_text(const char* utf8) {
  if (page) page->runtime->input().textEntered(utf8);
}

// An editing key in the hidden text field: 0 Enter, 1 Backspace, 2 Delete, 3 Left, 4 Right,
// 5 Home, 6 End, 7 Tab.
EMSCRIPTEN_KEEPALIVE void memory_key(int code, int shift) {
  static const rt::Key keys[] = {rt::Key::Enter, rt::Key::Backspace, rt::Key::Delete, rt::Key::Left,
                                 rt::Key::Right, rt::Key::Home,      rt::Key::End,    rt::Key::Tab};
  if (page && code >= 0 && code < 8) page->runtime->input().keyDown(keys[code], shift != 0);
}

// Runs automation commands (as memory-game --script takes them) and returns what they print,
// STATE lines included, then "EXIT n" and the error when a command failed. The caller frees
// the text.
EMSCRIPTEN_KEEPALIVE char* memory_run(const char* commands) {
  std::ostringstream out;
  if (!page) {
    out << "EXIT 1 the game has not started\n";
  } else {
    std::istringstream in(commands);
    page->app->setScripting(true);
    auto result = app::runCommands(in, *page->app, out);
    page->app->setScripting(false);
    if (result.exitCode != 0) out << "EXIT " << result.exitCode << ' ' << result.error << '\n';
  }
  std::string text = out.str();
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // extern "C"

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) return fail(parsed.error);
  auto owned = std::make_unique<Page>();
  Page& p = *owned;
  p.options = *parsed.options;
  if (p.options.dataDir.empty()) p.options.dataDir = "/data";  // the page mounted it
  if (auto error = app::prepareDataDir(p.options.dataDir); !error.empty()) return fail(error);

  // The canvas takes the keys only while it has the focus; the hidden text field has its own.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  std::string error;
  p.sdl = platform::SdlSystem::start({}, &error);
  if (!p.sdl) return fail(error);
  // The page's style sizes the canvas to the viewport; SDL then makes it device pixels deep.
  p.window = platform::SdlWindow::open("Memory", p.options.windowWidth, p.options.windowHeight, &error);
  if (!p.window) return fail(error);

  rt::RuntimeOptions rtOptions;
  rtOptions.screenWidth = p.window->drawableWidth();
  rtOptions.screenHeight = p.window->drawableHeight();
  rtOptions.realTimeClock = true;
  p.runtime = std::make_unique<rt::Runtime>(rtOptions);
  rt::Runtime& runtime = *p.runtime;

  rt::Resources resources("/assets");
  runtime.setResources(std::make_unique<rt::Resources>(resources));
  runtime.setSettings(std::make_unique<rt::SettingsStore>(rt::SettingsStore::defaultPath(p.options.dataDir)));

  auto device = std::make_unique<rt::SystemDevice>(p.options.dataDir);
  device->setHapticsHook([] { platform::WebPage::vibrate({400}); });
  device->setReducedMotionSource([]() -> std::optional<bool> { return platform::WebPage::prefersReducedMotion(); });
  device->setOpenURLHook([](const std::string& url) { platform::WebPage::openURL(url); });
  device->setClipboardHook([](const std::string& text) { platform::WebPage::share(text); });
  // The browser's screen reader reads the page's accessible elements and its live region.
  device->setAccessibleTreeHook([](const std::string& json) { platform::WebPage::publishAccessibleTree(json); });
  device->setSpeechHook([](const std::string& text) { platform::WebPage::announce(text); });
  device->setPlatformOverride(rt::RuntimePlatform::Android);  // a phone's page: the phone's store links
  // The embedded backend is always there; a remote one is reached through the browser's own
  // network, which the page cannot probe beforehand (failed requests tell instead).
  device->setReachabilityOverride(p.options.network.value_or(rt::NetworkReachability::ReachableViaLocalAreaNetwork));
  device->setPreferredLanguagesSource(&platform::SdlDevice::preferredLocales);  // navigator.languages
  runtime.setDevice(std::move(device));
  app::setUpLanguage(runtime, p.options.language);

  platform::SdlAudioBackend* sdlAudio = nullptr;
  if (p.sdl->audioOpen()) {
    auto a = std::make_unique<platform::SdlAudioBackend>(resources.root());
    sdlAudio = a.get();
    // The music is not in the first download: the page fetches it once the first frame is drawn.
    auto deferred = std::make_unique<platform::DeferredAudioBackend>(
        std::move(a), std::vector<std::string>{"Music/"}, [&p](const std::string& path) { p.assetsToFetch.push_back(path); });
    p.deferredAudio = deferred.get();
    runtime.setAudio(std::move(deferred));
  } else {
    runtime.setAudio(std::make_unique<rt::RecordingAudioBackend>(resources));
  }

  p.renderer = platform::SdlRenderer::forWindow(p.window->sdl(), resources.root());
  if (!p.renderer) return fail("no renderer could be made");
  // The page asks for a canvas that keeps its pixels (web/glue.js): a frame then paints only
  // what changed, which is most of a frame's cost where WebGL is drawn in software.
  p.renderer->setBackBufferKept(EM_ASM_INT({
    return typeof GLctx !== 'undefined' && GLctx && GLctx.getContextAttributes().preserveDrawingBuffer ? 1 : 0;
  }) != 0);
  // Faces for other scripts are not in the first download: the page fetches each on first need.
  p.renderer->setMissingFontHook([](const std::string& path) { return platform::WebPage::fetchFont(path); });

  p.hooks.seed = p.options.seed;
  app::BackendOptions backendOptions;
  backendOptions.dataDir = p.options.dataDir;
  backendOptions.backend = p.options.backend;
  app::setBackendOptions(backendOptions);
  app::setUpScenes(runtime, p.hooks);
  p.app = std::make_unique<app::App>(runtime, *p.renderer, p.window.get(), sdlAudio, p.hooks, processStart);
  p.app->setKeyboardHook([](bool on) { platform::WebPage::setKeyboard(on); });
  runtime.scenes().loadScene(app::kFirstScene);

  page = owned.release();  // the page's for as long as it is open
  EM_ASM({ Module.memoryPage.started(); });
  // One step per animation frame; main returns to the browser and the loop goes on.
  emscripten_set_main_loop_arg(step, nullptr, 0, 0);
  return 0;
}
