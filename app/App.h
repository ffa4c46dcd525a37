// The running app: drives the runtime frame by frame, draws it, and answers the automation
// script. Built by main from the options; owns nothing but the draw list it fills.
//
// In a window, frames follow real time and run only on demand: a frame whose draw list equals
// the last presented one is not painted, and while nothing moves the loop sleeps until the next
// event, timer or backend answer (rt::FrameDemand decides); while something moves frames run
// at about 60 a second. Frames stand still while the window is minimised. Headless, frames are
// fixed 1/60 s and drawn only for screenshots, or, with presentFrames, painted offscreen
// whenever a window would present them. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/Automation.h"
#include "app/AppHooks.h"
#include "platform/SdlAudioBackend.h"
#include "platform/SdlRenderer.h"
#include "platform/SdlWindow.h"
#include "runtime/DrawList.h"
#include "runtime/RecordingAudioBackend.h"
#include "runtime/Runtime.h"

namespace app {

// STATE "frames": frames presented so far, and how long the loop would now sleep (null: it
// waits for an event).
struct FramesState {
  static constexpr const char* kName = "frames";
  std::uint64_t presented = 0;
  std::optional<double> idleFor;
};
void to_json(nlohmann::json& out, const FramesState& f);

class App : public AutomationHost {
 public:
  // REQUIRES: everything passed outlives the App; window and audio may be null (headless,
  // silent).
  App(rt::Runtime& runtime, platform::SdlRenderer& renderer, platform::SdlWindow* window,
      platform::SdlAudioBackend* audio, AppHooks& hooks, std::chrono::steady_clock::time_point processStart);
  ~App();
  App(const App&) = delete;  // the window handlers hold `this`
  App& operator=(const App&) = delete;

  // Headless: paint offscreen every frame a window would present (tests, benchmarks).
  void setPresentFrames(bool on) { presentFrames_ = on; }

  // Interactive run in the window until it is closed or the game quits. Returns the exit code.
  int runWindow();
  // A page in a browser: one turn of the window loop that never blocks, called once per
  // animation frame. It runs a frame only when an event came, a timer is due or something
  // moves, so an idle page draws nothing. REQUIRES: a window.
  void browserStep();
  // The page hidden (false) or shown again: the game goes to the background as with
  // setBackground (paused, sounds held) with its settings saved, and comes back with no leap
  // of game time.
  void setPageVisible(bool visible);
  // While on, script commands wait for backend answers as a headless run does (the page's
  // automation entry runs scenarios deterministically); `wait S` runs fixed frames.
  void setScripting(bool on);
  // Where the keyboard goes when a text field takes or loses the focus (a page's hidden text
  // field); none: the window's own text input.
  void setKeyboardHook(std::function<void(bool on)> hook) { keyboardHook_ = std::move(hook); }
  // One frame of dt seconds, drawn when there is a window.
  void frame(float dt);
  bool quitRequested() const;
  // Headless sound: the recording backend's voices move on with game time.
  void setRecordingAudio(rt::RecordingAudioBackend* audio) { recording_ = audio; }

  // AutomationHost
  bool advance(double seconds) override;
  bool tap(const std::string& name, std::string& why) override;
  bool tapCell(int cell, std::string& why) override;
  bool activate(const std::string& id, std::string& why) override;
  bool type(const std::string& text, std::string& why) override;
  void backKey() override;
  void key(rt::Key key, bool shift) override;
  bool wheel(const std::string& name, double notches, std::string& why) override;
  bool resize(int width, int height, std::string& why) override;
  std::string namedControls() override;
  void setNetwork(rt::NetworkReachability network) override;
  void setBackground(bool background) override;
  // The app leaves the screen or comes back: every component hears it, the sound stops.
  void pauseApp(bool paused);
  std::string stateJson() override;
  bool screenshot(const std::string& path, std::string& why) override;
  void quit() override;

 private:
  void draw();
  void present();  // paints the frame when it differs from the last presented one
  void noteDrawn();  // logs the time to the first drawn frame, once
  void waitForAnswers();
  // Runs frames in real time until the window closes, the game quits or `gameSeconds` of game
  // time have passed; false when it stopped for a quit.
  bool runLoop(std::optional<double> gameSeconds);
  platform::WindowHandlers makeHandlers();

  rt::Runtime& runtime_;
  platform::SdlRenderer& renderer_;
  platform::SdlWindow* window_;
  platform::SdlAudioBackend* audio_;
  rt::RecordingAudioBackend* recording_ = nullptr;
  AppHooks& hooks_;
  std::chrono::steady_clock::time_point processStart_;
  platform::WindowHandlers handlers_;  // made once; they only forward to the runtime and this
  rt::DrawList list_;
  bool drawnOnce_ = false;
  bool presentFrames_ = false;
  bool windowClosed_ = false;
  bool quitDone_ = false;
  bool answersLate_ = false;  // a wait for announced work timed out; stop waiting until it ends
  // browserStep's state: when the last frame ran, and when the next is due (none: at an event).
  std::chrono::steady_clock::time_point lastStep_{};
  std::optional<std::chrono::steady_clock::time_point> dueAt_;
  bool stepFresh_ = true;  // the next step starts the frame clock anew (first, or after hidden)
  bool pageHidden_ = false;
  bool scripting_ = false;
  std::function<void(bool)> keyboardHook_;
  bool keyboardOn_ = false;
  state::Registration framesSection_;
};

}  // namespace app
