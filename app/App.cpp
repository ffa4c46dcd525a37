// Frame driving and the script's commands. Input from a script goes through the same queue as
// real input and takes effect in the next frame, so each such command runs one frame to finish.
#include "app/App.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "runtime/Button.h"
#include "runtime/Device.h"
#include "runtime/HitTest.h"
#include "runtime/Log.h"
#include "runtime/SettingsStore.h"
#include "runtime/TextInput.h"
#include "runtime/UIDraw.h"

namespace app {

void to_json(nlohmann::json& out, const FramesState& f) {
  out = {{"presented", f.presented}, {"idleFor", f.idleFor ? nlohmann::json(*f.idleFor) : nlohmann::json()}};
}

App::App(rt::Runtime& runtime, platform::SdlRenderer& renderer, platform::SdlWindow* window,
         platform::SdlAudioBackend* audio, AppHooks& hooks, std::chrono::steady_clock::time_point processStart)
    : runtime_(runtime), renderer_(renderer), window_(window), audio_(audio), hooks_(hooks), processStart_(processStart) {
  if (window_) {
    handlers_ = makeHandlers();
    runtime_.dispatcher().setWakeHook(window_->waker());  // backend answers end an idle sleep
  }
  framesSection_ = hooks_.state.provide([this] {
    return FramesState{runtime_.frames().presentedCount(), runtime_.frames().idleFor()};
  });
}

App::~App() {
  runtime_.dispatcher().setWakeHook(nullptr);
}

void App::draw() {
  rt::buildDrawList(runtime_, list_);
  list_.width = runtime_.screenWidth();
  list_.height = runtime_.screenHeight();
  renderer_.render(list_);
  noteDrawn();
}

void App::noteDrawn() {
  if (drawnOnce_) return;
  drawnOnce_ = true;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart_);
  rt::Log::info("First frame drawn " + std::to_string(ms.count()) + " ms after start");
}

void App::present() {
  auto& demand = runtime_.frames();
  rt::buildDrawList(runtime_, list_);
  list_.width = runtime_.screenWidth();
  list_.height = runtime_.screenHeight();
  if (!demand.changed(list_)) return;
  renderer_.render(list_);
  demand.presented(list_);
  noteDrawn();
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
  if (!window_ || scripting_) waitForAnswers();
  runtime_.step(dt);
  if (recording_) recording_->advance(dt);
  bool typing = runtime_.input().focused() != nullptr;
  if (keyboardHook_) {
    if (typing != keyboardOn_) keyboardHook_(typing);
    keyboardOn_ = typing;
  } else if (window_) {
    window_->setTextInput(typing);
  }
  if (window_ || presentFrames_) present();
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
  h.wheel = [&in](float x, float y, float notches) { in.wheelAt(x, y, notches); };
  h.resized = [this](int w, int hgt) {
    if (w > 0 && hgt > 0) runtime_.setScreenSize(w, hgt);  // the camera's aspect follows
    runtime_.frames().invalidate();  // the next frame is laid out anew and presented whole
  };
  h.exposed = [this] { runtime_.frames().invalidate(); };
  h.pauseChanged = [this](bool paused) { pauseApp(paused); };
  h.quit = [this] { windowClosed_ = true; };
  return h;
}

int App::runWindow() {
  runLoop(std::nullopt);
  quit();
  return 0;
}

bool App::runLoop(std::optional<double> gameSeconds) {
  using clock = std::chrono::steady_clock;
  const double until = runtime_.clock().time() + gameSeconds.value_or(0);
  auto remaining = [&]() -> std::optional<double> {
    if (!gameSeconds) return std::nullopt;
    return until - runtime_.clock().time();
  };
  auto last = clock::now();
  auto events = window_->pump(handlers_);
  bool slept = false;
  while (!quitRequested() && !events.quit && (!gameSeconds || *remaining() > 1e-6)) {
    auto now = clock::now();
    float elapsed = std::chrono::duration<float>(now - last).count();
    // Time spent minimised does not count, and a long hitch must not leap the game ahead; an
    // idle sleep counts in full, since nothing moved while it lasted.
    float dt = events.waited ? 0.0f : slept ? elapsed : std::min(0.1f, elapsed);
    if (auto left = remaining()) dt = std::min(dt, static_cast<float>(*left));
    last = now;
    frame(dt);
    if (quitRequested()) break;
    auto idle = runtime_.frames().idleFor();
    if (auto left = remaining(); left && (!idle || *idle > *left)) idle = *left;
    slept = !idle || *idle > 0;
    if (slept) {
      // Nothing moves: sleep until an event, a backend answer or the next timer (rounded up,
      // so the timer is due when the frame runs).
      std::optional<int> ms;
      if (idle) ms = static_cast<int>(std::ceil(*idle * 1000.0));
      events = window_->wait(ms, handlers_);
      continue;
    }
    // Frames are paced to the display's refresh even where vsync is claimed but not honoured
    // (software GL, virtual displays); with real vsync the present already took that long.
    // Sleeping to a time point, not by whole milliseconds, keeps 60 a second at 60, not 64.
    std::this_thread::sleep_until(now + std::chrono::microseconds(1'000'000 / std::max(1, window_->refreshRate())));
    events = window_->pump(handlers_);
  }
  if (events.quit) windowClosed_ = true;
  return !quitRequested();
}

void App::browserStep() {
  using clock = std::chrono::steady_clock;
  auto events = window_->poll(handlers_);
  auto now = clock::now();
  if (events.quit) windowClosed_ = true;
  if (pageHidden_ || !window_->visible() || quitRequested()) {
    stepFresh_ = true;
    return;
  }
  bool due = stepFresh_ || events.handled > 0 || runtime_.dispatcher().pending() > 0 || (dueAt_ && now >= *dueAt_);
  if (!due) return;  // nothing moves and nothing came: no frame, nothing drawn
  float elapsed = std::chrono::duration<float>(now - lastStep_).count();
  // An idle wait counts in full (nothing moved meanwhile); a busy frame's hitch is capped.
  float dt = stepFresh_ ? 0.0f : (dueAt_ && *dueAt_ > lastStep_ + std::chrono::milliseconds(20)) ? elapsed
                                                                                               : std::min(0.1f, elapsed);
  lastStep_ = now;
  stepFresh_ = false;
  frame(dt);
  auto idle = runtime_.frames().idleFor();
  if (!idle)
    dueAt_.reset();
  else
    dueAt_ = now + std::chrono::microseconds(static_cast<long long>(*idle * 1e6));
}

void App::setPageVisible(bool visible) {
  if (visible == !pageHidden_) return;
  pageHidden_ = !visible;
  setBackground(!visible);
  if (!visible && runtime_.settings().hasPendingChanges()) runtime_.settings().save();
  stepFresh_ = true;  // time spent hidden does not count
  runtime_.frames().invalidate();
}

void App::setScripting(bool on) {
  scripting_ = on;
  if (!on) stepFresh_ = true;  // the script ran its own game time
}

bool App::advance(double seconds) {
  if (window_ && scripting_) {
    int frames = static_cast<int>(std::ceil(seconds * 60 - 1e-9));
    for (int i = 0; i < frames && !quitRequested(); ++i) frame(rt::FrameLoop::kFrame);
  } else if (window_) {
    runLoop(seconds);  // a window's script waits in real time, frames on demand
  } else {
    int frames = static_cast<int>(std::ceil(seconds * 60 - 1e-9));
    for (int i = 0; i < frames && !quitRequested(); ++i) frame(rt::FrameLoop::kFrame);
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

bool App::activate(const std::string& id, std::string& why) {
  if (!hooks_.accessActivate) {
    why = "no screen reader";
    return false;
  }
  if (!hooks_.accessActivate(id, why)) return false;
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

bool App::wheel(const std::string& name, double notches, std::string& why) {
  rt::SceneObject* target = runtime_.findActive(name);
  if (!target) {
    why = "no active object named '" + name + "'";
    return false;
  }
  const rt::Vec2 c = target->rect().screenCenter();
  runtime_.input().wheelAt(c.x, c.y, static_cast<float>(notches));
  frame(rt::FrameLoop::kFrame);
  return true;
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
  // A control counts when `tap NAME` would reach it now: the tap at its centre lands on it
  // (nothing covers it, no fading panel holds taps back) and it takes taps.
  auto handlerAt = [this](rt::Vec2 at) -> rt::Component* {
    const rt::HitResult hit = rt::hitTest(runtime_, at);
    if (!hit.object || !hit.interactable) return nullptr;
    for (rt::SceneObject* o = hit.object; o; o = o->parent())
      for (auto& c : o->components())
        if (dynamic_cast<rt::PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return c.get();
    return nullptr;
  };
  std::vector<std::string> names;
  runtime_.forEachActiveComponent([&](rt::Component& c) {
    auto* button = dynamic_cast<rt::Button*>(&c);
    if (!button && !dynamic_cast<rt::TextInput*>(&c)) return;
    if (button && !button->interactable()) return;
    if (handlerAt(c.sceneObject().rect().screenCenter()) != &c) return;
    const std::string& name = c.sceneObject().name();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  });
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

void App::pauseApp(bool paused) {
  runtime_.pauseApp(paused);
  if (audio_) paused ? audio_->pauseAll() : audio_->resumeAll();
}

void App::setBackground(bool background) {
  if (runtime_.paused() == background) return;  // the system says it once per change, too
  pauseApp(background);
  frame(rt::FrameLoop::kFrame);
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
  if (window_ || presentFrames_)
    rt::Log::info("Frames presented " + std::to_string(runtime_.frames().presentedCount()) + " of " +
                  std::to_string(runtime_.clock().frameCount()) + " run");
  runtime_.quitApp();
  // Nothing typed or earned is lost on the way out, whoever forgot to save.
  if (runtime_.settings().hasPendingChanges()) runtime_.settings().save();
}

}  // namespace app
