// SDL event translation. Pause follows "in the background": focus lost or minimised; resume
// when the window is both visible and focused again. Each change is reported once.
#include "platform/SdlWindow.h"

#include <optional>
#include <algorithm>

namespace platform {
namespace {

// Keypad Enter counts as Enter, and the phone back button and Escape are absent because handle()
// deals with them on release. Keys that yield nullopt never reach the key handler; printable ones
// arrive as text instead.
std::optional<rt::Key> gameKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return rt::Key::Enter;
    case SDLK_TAB: return rt::Key::Tab;
    case SDLK_SPACE: return rt::Key::Space;
    case SDLK_UP: return rt::Key::Up;
    case SDLK_DOWN: return rt::Key::Down;
    case SDLK_LEFT: return rt::Key::Left;
    case SDLK_RIGHT: return rt::Key::Right;
    case SDLK_HOME: return rt::Key::Home;
    case SDLK_END: return rt::Key::End;
    case SDLK_BACKSPACE: return rt::Key::Backspace;
    case SDLK_DELETE: return rt::Key::Delete;
    case SDLK_PAGEUP: return rt::Key::PageUp;
    case SDLK_PAGEDOWN: return rt::Key::PageDown;
    default: return std::nullopt;
  }
}

}  // namespace

// Width and height are in points. The drawable size that results reaches the app later, through
// the SIZE_CHANGED event in handle().
bool SdlWindow::resize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  SDL_SetWindowSize(window_, width, height);
  return true;
}


std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height,
                                           std::string* error) {
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!w) {
    if (error) *error = std::string("window could not be opened: ") + SDL_GetError();
    return nullptr;
  }
  SDL_StopTextInput();  // only while a text input has focus
  // The constructor is private, which std::make_unique could not call. From here the SdlWindow
  // owns the SDL window and destroys it.
  return std::unique_ptr<SdlWindow>(new SdlWindow(w));
}

SdlWindow::~SdlWindow() { SDL_DestroyWindow(window_); }

int SdlWindow::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return w;
}

int SdlWindow::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return h;
}

// Falls back to 60 when the window's display is unknown, its mode cannot be read, or SDL reports
// the rate as 0 (unspecified).
int SdlWindow::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

float SdlWindow::density() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A window 1440 points wide drawn in 2880 pixels gives 2.0, and the DPI below is then not
  // consulted.
  if (w > 0 && drawableWidth() > w) return float(drawableWidth()) / float(w);
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // 144 DPI gives 1.5 and the threshold of 120 gives 1.25; 480 DPI would give 5 and is held to 4.
  // Below 120 the result is 1, so ordinary screens are not scaled by odd fractions.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi >= 120)
    return std::min(ddpi / 96.0f, 4.0f);
  return 1.0f;
}

void SdlWindow::setTextInput(bool active) {
  // Compares with SDL's own state rather than a stored flag, so repeated calls with the same value
  // do nothing.
  if (active == bool(SDL_IsTextInputActive())) return;
  if (active)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

// Converts mouse positions, which SDL gives in points, to drawable pixels: with 800 points over
// 1600 pixels, x = 100 becomes 200. A window of zero size leaves them unchanged, which avoids a
// division by zero.
void SdlWindow::toWindowPixels(float& x, float& y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w > 0 && h > 0) {
    x *= float(drawableWidth()) / float(w);
    y *= float(drawableHeight()) / float(h);
  }
}

// Folds the three flags into one state and reports only its changes: minimising, which may also
// bring a focus loss, pauses once. paused_ starts false and focused_ true, so a new window reports
// nothing until it goes to the background.
void SdlWindow::updatePause(const WindowHandlers& h) {
  bool background = minimised_ || hidden_ || !focused_;
  if (background == paused_) return;
  paused_ = background;
  if (h.pauseChanged) h.pauseChanged(paused_);
}

void SdlWindow::handle(const SDL_Event& e, const WindowHandlers& h, PumpResult& result) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the last window makes SDL send both a CLOSE and a QUIT event; the flag in the
      // shared result keeps the second from running the handler again.
      if (!result.quit && h.quit) h.quit();
      result.quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          hidden_ = false;
          if (h.exposed) h.exposed();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_LEAVE:
          // The position is only a filler here; inside = false is what counts.
          if (h.hover) h.hover(0, 0, false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; minimised_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The new size goes out before the request to repaint, so the repaint can already use
          // it.
          if (h.resized) h.resized(drawableWidth(), drawableHeight());
          if (h.exposed) h.exposed();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          if (!result.quit && h.quit) h.quit();
          result.quit = true;
          break;
        default: break;
      }
      // Runs after the switch has updated the flags, whichever window event it was.
      updatePause(h);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
      {
        float x = float(e.button.x), y = float(e.button.y);
        toWindowPixels(x, y);
        mouseDown_ = true;
        if (h.pointerDown) h.pointerDown(0, x, y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      {
        float x = float(e.motion.x), y = float(e.motion.y);
        toWindowPixels(x, y);
        // One motion is either a drag or a hover, depending on whether a left press was seen here.
        if (mouseDown_ && h.pointerMove) h.pointerMove(0, x, y);
        if (!mouseDown_ && h.hover) h.hover(x, y, true);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // A release without a press seen here is dropped, so each pointerUp for the mouse has its
      // pointerDown.
      if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_ || e.button.which == SDL_TOUCH_MOUSEID) break;
      {
        float x = float(e.button.x), y = float(e.button.y);
        toWindowPixels(x, y);
        mouseDown_ = false;
        if (h.pointerUp) h.pointerUp(0, x, y);
      }
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID || !h.wheel) break;
      {
        int mx = 0, my = 0;
        // The pointer position is read from SDL's mouse state, in points like the other mouse
        // events.
        SDL_GetMouseState(&mx, &my);
        float x = float(mx), y = float(my);
        toWindowPixels(x, y);
        // SDL counts a turn away from the user as positive; the game counts towards.
        float notches = -e.wheel.preciseY;
        // Flipped means the system has already reversed the sign, so it is turned back: preciseY =
        // 1 gives -1 normally and 1 when flipped.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // A purely horizontal scroll has no vertical notches and is not passed on.
        if (notches != 0) h.wheel(x, y, notches);
      }
      break;
    case SDL_FINGERDOWN: {
      // SDL's finger ids are arbitrary, so each touch gets a small id of its own; 0 stays with the
      // mouse.
      int id = nextFinger_++;
      fingers_[e.tfinger.fingerId] = id;
      // Touch positions are fractions of the window, so they are scaled directly: 0.5 on a
      // 1920-pixel width is 960. toWindowPixels() must not be applied to them.
      if (h.pointerDown) h.pointerDown(id, e.tfinger.x * drawableWidth(), e.tfinger.y * drawableHeight());
      break;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it != fingers_.end() && h.pointerMove)
        h.pointerMove(it->second, e.tfinger.x * drawableWidth(), e.tfinger.y * drawableHeight());
      break;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) break;
      int id = it->second;
      fingers_.erase(it);
      // Numbering restarts only once no finger is down; restarting earlier could give a new touch
      // the id of one still held.
      if (fingers_.empty()) nextFinger_ = 1;
      if (h.pointerUp) h.pointerUp(id, e.tfinger.x * drawableWidth(), e.tfinger.y * drawableHeight());
      break;
    }
    case SDL_KEYUP:
      if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) && h.backKey)
        h.backKey();
      break;
    case SDL_KEYDOWN:
      // A held Enter or Space presses once: repeats would go on to press whatever the first
      // press brought up (the window's default button). Held arrows and Tab keep moving.
      if (auto k = gameKey(e.key.keysym.sym);
          k && h.key && !(e.key.repeat && (*k == rt::Key::Enter || *k == rt::Key::Space)))
        h.key(*k, (e.key.keysym.mod & KMOD_SHIFT) != 0);
      // Comes after the key handler, so editing keys work in either state, while pasting needs
      // active text input.
      if (!SDL_IsTextInputActive()) break;
      if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && h.text && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        if (clip) h.text(clip);
        SDL_free(clip);
      }
      break;
    case SDL_TEXTINPUT:
      if (h.text) h.text(e.text.text);
      break;
    default:
      break;
  }
}

SdlWindow::PumpResult SdlWindow::pump(const WindowHandlers& h) {
  PumpResult result;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, h, result);
  // Visibility alone decides: a window that is shown but unfocused is paused without blocking
  // here. The quit test lets a hidden window be closed.
  while (!result.quit && !visible()) {
    result.waited = true;
    if (SDL_WaitEvent(&e)) handle(e, h, result);
  }
  return result;
}

SdlWindow::PumpResult SdlWindow::poll(const WindowHandlers& h) {
  PumpResult result;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handle(e, h, result);
    ++result.handled;
  }
  return result;
}

SdlWindow::PumpResult SdlWindow::wait(std::optional<int> timeoutMs, const WindowHandlers& h) {
  PumpResult result;
  SDL_Event e;
  // Negative timeouts become 0 because SDL takes -1 as waiting without end.
  bool got = timeoutMs ? SDL_WaitEventTimeout(&e, std::max(0, *timeoutMs)) != 0 : SDL_WaitEvent(&e) != 0;
  if (got) handle(e, h, result);
  // Runs even after a timeout: it drains what queued up meanwhile and blocks if the window has
  // become hidden.
  PumpResult rest = pump(h);
  result.quit = result.quit || rest.quit;
  result.waited = rest.waited;
  return result;
}

std::function<void()> SdlWindow::waker() const {
  // Copied so that the returned function holds no pointer to this window and touches none of its
  // state from another thread.
  Uint32 type = wakeEvent_;
  return [type] {
    if (type == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);  // thread-safe; the event only ends the wait
  };
}

}  // namespace platform
