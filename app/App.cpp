// Frame driving and the script's commands. Input from a script goes through the same queue as
// real input and takes effect in the next frame, so each such command runs one frame to finish.
#include "app/App.h"

#include <algorithm>
#include <cmath>

#include "runtime/Button.h"
#include "runtime/Device.h"
#include "runtime/Log.h"
#include "runtime/SettingsStore.h"
#include "runtime/TextInput.h"
#include "runtime/UIDraw.h"

namespace app {

App::App(rt::Runtime& runtime, platform::SdlRenderer& renderer, platform::SdlWindow* window,
         platform::SdlAudioBackend* audio, AppHooks& hooks, std::chrono::steady_clock::time_point processStart)
    : runtime_(runtime), renderer_(renderer), window_(window), audio_(audio), hooks_(hooks), processStart_(processStart) {
  if (window_) handlers_ = makeHandlers();
}

void App::draw() {
  rt::buildDrawList(runtime_, list_);
  list_.width = runtime_.screenWidth();
  list_.height = runtime_.screenHeight();
  renderer_.render(list_);
  if (!drawnOnce_) {
    drawnOnce_ = true;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart_);
    rt::Log::info("First frame drawn " + std::to_string(ms.count()) + " ms after start");
  }
}

// Headless frames run as fast as the machine allows, so a backend answer that takes 5 ms of
// real time would otherwise arrive many game seconds late. Waiting for announced work keeps a
// headless run's game time the same whatever the machine's speed; a window runs on real time.
void App::waitForAnswers() {
  auto& dispatcher = runtime_.dispatcher();
  if (dispatcher.outstanding() == 0) {
    answersLate_ = false;
    return;
  }
  if (answersLate_ || dispatcher.pending() > 0) return;
  if (!dispatcher.waitForOutstanding(std::chrono::seconds(15))) {
    answersLate_ = true;
    rt::Log::error("No answer from the backend after 15 s of real time; the game clock goes on");
  }
}

void App::frame(float dt) {
  if (!window_) waitForAnswers();
  runtime_.step(dt);
  if (recording_) recording_->advance(dt);
  if (window_) {
    window_->setTextInput(runtime_.input().focused() != nullptr);
    draw();
  }
}

bool App::quitRequested() const {
  return windowClosed_ || runtime_.quitRequested() || (runtime_.hasDevice() && runtime_.device().quitRequested());
}

platform::WindowHandlers App::makeHandlers() {
  platform::WindowHandlers h;
  auto& in = runtime_.input();
  h.pointerDown = [&in](int id, float x, float y) { in.pointerDown(id, x, y); };
  h.pointerMove = [&in](int id, float x, float y) { in.pointerMove(id, x, y); };
  h.pointerUp = [&in](int id, float x, float y) { in.pointerUp(id, x, y); };
  h.backKey = [&in] { in.releaseBackKey(); };
  h.text = [&in](const std::string& t) { in.textEntered(t); };
  h.key = [&in](rt::Key key, bool shift) { in.keyDown(key, shift); };
  h.hover = [&in](float x, float y, bool inside) { in.hoverAt(x, y, inside); };
  h.resized = [this](int w, int hgt) {
    if (w > 0 && hgt > 0) runtime_.setScreenSize(w, hgt);  // the camera's aspect follows
  };
  h.pauseChanged = [this](bool paused) {
    runtime_.pauseApp(paused);
    if (audio_) paused ? audio_->pauseAll() : audio_->resumeAll();
  };
  h.quit = [this] { windowClosed_ = true; };
  return h;
}

bool App::pumpWindow() {
  if (!window_) return true;
  auto result = window_->pump(handlers_);
  return !result.quit;
}

int App::runWindow() {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  // Frames are paced to about 60 a second even where vsync is claimed but not honoured
  // (software GL, virtual displays); with real vsync the present already took that long.
  while (!quitRequested()) {
    auto result = window_->pump(handlers_);
    if (result.quit) break;
    auto now = clock::now();
    // Time spent minimised does not count, and a long hitch must not leap the game ahead.
    float dt = result.waited ? 0.0f : std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    frame(dt);
    auto spent = clock::now() - now;
    auto budget = std::chrono::microseconds(16000);
    if (spent < budget)
      SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(budget - spent).count()));
  }
  quit();
  return 0;
}

bool App::advance(double seconds) {
  int frames = static_cast<int>(std::ceil(seconds * 60 - 1e-9));
  for (int i = 0; i < frames; ++i) {
    if (quitRequested() || !pumpWindow()) break;
    frame(rt::FrameLoop::kFrame);
  }
  if (quitRequested()) {
    quit();
    return false;
  }
  return true;
}

bool App::tap(const std::string& name, std::string& why) {
  if (!runtime_.input().tapObject(name)) {
    why = "no active, visible object named '" + name + "'";
    return false;
  }
  frame(rt::FrameLoop::kFrame);
  return true;
}

bool App::tapCell(int cell, std::string& why) {
  if (!hooks_.tapCell) {
    why = "no card at cell " + std::to_string(cell);
    return false;
  }
  if (!hooks_.tapCell(cell, why)) return false;
  frame(rt::FrameLoop::kFrame);
  return true;
}

bool App::type(const std::string& text, std::string& why) {
  rt::TextInput* input = nullptr;
  runtime_.forEachActiveComponent([&](rt::Component& c) {
    if (!input && c.isActiveAndEnabled()) input = dynamic_cast<rt::TextInput*>(&c);
  });
  if (!input) {
    why = "no active text input";
    return false;
  }
  input->setText(text);
  frame(rt::FrameLoop::kFrame);
  return true;
}

void App::backKey() {
  runtime_.input().releaseBackKey();
  frame(rt::FrameLoop::kFrame);
}

void App::key(rt::Key key, bool shift) {
  runtime_.input().keyDown(key, shift);
  frame(rt::FrameLoop::kFrame);
}

bool App::resize(int width, int height, std::string& why) {
  if (window_ && !window_->resize(width, height)) {
    why = "the window could not be resized to " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  // The runtime takes the new size at once (a window's own resize event follows with the same
  // drawable size); the next frame lays everything out for it.
  runtime_.setScreenSize(window_ ? window_->drawableWidth() : width, window_ ? window_->drawableHeight() : height);
  frame(rt::FrameLoop::kFrame);
  return true;
}

std::string App::namedControls() {
  std::vector<std::string> names;
  runtime_.forEachActiveComponent([&names](rt::Component& c) {
    if (!dynamic_cast<rt::Button*>(&c) && !dynamic_cast<rt::TextInput*>(&c)) return;
    const std::string& name = c.sceneObject().name();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  });
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out.empty() ? "(none)" : out;
}

void App::setNetwork(rt::NetworkReachability network) {
  if (runtime_.hasDevice()) runtime_.device().setReachabilityOverride(network);
}

std::string App::stateJson() { return hooks_.state.line(); }

bool App::screenshot(const std::string& path, std::string& why) {
  draw();
  if (!renderer_.screenshot(path)) {
    why = "could not write screenshot " + path;
    return false;
  }
  rt::Log::info("Screenshot " + path);
  return true;
}

void App::quit() {
  if (quitDone_) return;
  quitDone_ = true;
  runtime_.quitApp();
  // Nothing typed or earned is lost on the way out, whoever forgot to save.
  if (runtime_.settings().hasPendingChanges()) runtime_.settings().save();
}

}  // namespace app
