// The desktop window and its event pump: turns SDL events into the runtime's input calls and
// the app's pause / resume / quit steps.
//
// Coordinates handed on are drawable pixels (y down), so on a high-DPI screen they match the
// renderer's output, not the window's size in points. The mouse is pointer 0; touches get ids
// from 1 in the order they go down. While the window is minimised or hidden, pump() blocks in
// SDL_WaitEvent until it comes back (no busy loop, and no frames, so game time stands still).
// A loop with nothing to draw sleeps in wait(); waker() lets other threads end that sleep.
// Main thread only, apart from the function waker() returns.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Input.h"

namespace platform {

struct WindowHandlers {
  std::function<void(int id, float x, float y)> pointerDown, pointerMove, pointerUp;
  std::function<void()> backKey;  // Escape or the phone back button, on release
  std::function<void(const std::string& utf8)> text;
  std::function<void(rt::Key key, bool shift)> key;      // Enter, Tab, arrows, editing keys...
  std::function<void(float x, float y, bool inside)> hover;  // mouse moving with no button held
  std::function<void(float x, float y, float notches)> wheel;  // notches > 0 towards the user
  std::function<void(int width, int height)> resized;  // drawable pixels
  std::function<void()> exposed;  // shown, exposed or resized: the whole window needs painting
  std::function<void(bool paused)> pauseChanged;       // focus lost / minimised, and back
  std::function<void()> quit;                          // window closed
};

class SdlWindow {
 public:
  // A resizable, high-DPI-aware window of width x height points; null with `error` set.
  static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height,
                                         std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  struct PumpResult {
    bool quit = false;    // the window was closed (handlers.quit has run)
    bool waited = false;  // pump blocked while hidden: the caller restarts its frame timer
    int handled = 0;      // events handled
  };
  // Handles every pending event and returns at once, hidden or not (a browser page's loop).
  PumpResult poll(const WindowHandlers& handlers);
  // Handles every pending event; blocks while the window is minimised or hidden.
  PumpResult pump(const WindowHandlers& handlers);
  // Sleeps until an event arrives or `timeoutMs` passes (none: until an event), then pumps.
  PumpResult wait(std::optional<int> timeoutMs, const WindowHandlers& handlers);
  // A function any thread may call to end a wait() (it queues an event of our own).
  std::function<void()> waker() const;

  void setTextInput(bool active);
  void setIcon(SDL_Surface* icon) { SDL_SetWindowIcon(window_, icon); }
  SDL_Window* sdl() const { return window_; }
  int drawableWidth() const;
  int drawableHeight() const;
  // Drawable pixels per density-independent unit: the system's own scale where it draws the
  // window in more pixels than points, else the display's DPI over 96 on a dense display
  // (120 DPI and up), else 1.
  float density() const;
  // The refresh rate of the display the window is on, in frames a second (60 when SDL cannot
  // tell).
  int refreshRate() const;
  bool visible() const { return !minimised_ && !hidden_; }
  // Asks for a new size in points; false when SDL refuses.
  bool resize(int width, int height);

 private:
  explicit SdlWindow(SDL_Window* window) : window_(window), wakeEvent_(SDL_RegisterEvents(1)) {}
  void handle(const SDL_Event& e, const WindowHandlers& h, PumpResult& result);
  void toWindowPixels(float& x, float& y) const;
  void updatePause(const WindowHandlers& h);

  SDL_Window* window_;  // owned
  Uint32 wakeEvent_;    // SDL_RegisterEvents' type for waker(); (Uint32)-1 when none was left
  bool minimised_ = false, hidden_ = false, focused_ = true, paused_ = false;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace platform
