// Event translation of the window, fed with synthetic SDL events on the offscreen video driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SdlWindow.h"
#include "tests/platform/PlatformFixture.h"

namespace platform {
namespace {

// Feeds hand-built SDL events to a real window and compares the handler calls they cause, in
// order, with a list of expected strings. SetUp opens a 200 by 100 window, empties the SDL queue
// and binds the handlers so that they append a line to log. Tests queue events with the helpers,
// and nothing reaches log until pump is called with those handlers. A test that pumps more than
// once therefore clears log between batches.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip, like a failed ASSERT below, leaves SetUp early, and GoogleTest then does not run the
    // test body, so the bodies may use window without a null check.
    if (!testing::sdl().videoOpen()) GTEST_SKIP() << "no offscreen video driver";
    std::string error;
    window = SdlWindow::open("test", 200, 100, &error);
    ASSERT_TRUE(window) << error;
    // Opening a window can queue events of its own, such as shown or focus gained. They are
    // gathered and dropped here, otherwise they could add lines at the start of the first log.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    handlers.pointerDown = [this](int id, float x, float y) { log.push_back("down " + fmt(id, x, y)); };
    handlers.pointerMove = [this](int id, float x, float y) { log.push_back("move " + fmt(id, x, y)); };
    handlers.pointerUp = [this](int id, float x, float y) { log.push_back("up " + fmt(id, x, y)); };
    handlers.backKey = [this] { log.push_back("back"); };
    handlers.text = [this](const std::string& t) { log.push_back("text " + t); };
    // The key is logged as the number of its enum value, so expectations build the same number
    // from rt::Key instead of spelling out a name.
    handlers.key = [this](rt::Key k, bool shift) {
      log.push_back("key " + std::to_string(static_cast<int>(k)) + (shift ? " shift" : ""));
    };
    handlers.hover = [this](float x, float y, bool inside) {
      log.push_back(inside ? "hover " + std::to_string(int(x)) + "," + std::to_string(int(y)) : "leave");
    };
    handlers.pauseChanged = [this](bool p) { log.push_back(p ? "pause" : "resume"); };
    handlers.quit = [this] { log.push_back("quit"); };
  }
  // The casts cut off fractions, which keeps the expected strings free of float formatting.
  static std::string fmt(int id, float x, float y) {
    return std::to_string(id) + " " + std::to_string(int(x)) + "," + std::to_string(int(y));
  }
  // SDL copies the event into its queue, so the parameter may go out of scope before pump runs.
  void push(SDL_Event e) { SDL_PushEvent(&e); }
  void windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = SDL_GetWindowID(window->sdl());
    push(e);
  }
  // Motion and button data are different members of the SDL_Event union, so the position has to be
  // written through the one that matches the type. The button mask of a motion stays zero even
  // during a drag.
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  // SDL gives touch positions as fractions of the window size: 0.25 across a width of 200 is x 50,
  // and 1.0 down a height of 100 is y 100.
  void finger(Uint32 type, SDL_FingerID fid, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = fid;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  // Only the keycode is required. With the default scancode left unknown, a test shows that the
  // keycode alone is enough for the translation.
  void key(Uint32 type, SDL_Keycode sym, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN, Uint16 mod = KMOD_NONE,
           bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    push(e);
  }

  std::unique_ptr<SdlWindow> window;
  WindowHandlers handlers;
  std::vector<std::string> log;
};

TEST_F(WindowTest, MouseAndTouchBecomePointers) {
  mouse(SDL_MOUSEMOTION, 5, 5);  // no button held: a hover, not a drag
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  // This motion has the same empty button mask as the hover above, yet a move is expected, so the
  // difference must come from the button press queued before it.
  mouse(SDL_MOUSEMOTION, 30, 40);
  mouse(SDL_MOUSEBUTTONUP, 50, 60);
  // Pointer 0 is the mouse, so the SDL finger ids 77 and 78 come out as the small numbers 1 and 2,
  // in order of touch. Each finger keeps its number until it lifts, even though 77 goes first.
  finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 78, 0.25f, 0.0f);
  finger(SDL_FINGERUP, 77, 0.5f, 1.0f);
  finger(SDL_FINGERUP, 78, 0.25f, 0.0f);
  finger(SDL_FINGERMOTION, 78, 0.1f, 0.1f);  // already lifted
  window->pump(handlers);
  std::vector<std::string> want = {"hover 5,5", "down 0 10,20", "move 0 30,40", "up 0 50,60",  "down 1 100,50",
                                   "down 2 50,0",  "up 1 100,100", "up 2 50,0"};
  EXPECT_EQ(log, want);
}

TEST_F(WindowTest, EscapeAndPhoneBackAreTheBackKeyAndTextGoesThrough) {
  // Press and release of Escape together give one "back"; the lone release of the phone key gives
  // the second.
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
  window->setTextInput(true);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The text field is a fixed array inside the event; the bounded copy keeps it terminated. The
  // two-byte letter checks that UTF-8 arrives unchanged.
  SDL_strlcpy(t.text.text, "Zoë", sizeof t.text.text);
  push(t);
  // Backspace produces no text event, so a text field learns of it through the key handler.
  key(SDL_KEYDOWN, SDLK_BACKSPACE);
  window->pump(handlers);
  window->setTextInput(false);
  std::vector<std::string> want = {"back", "back", "text Zoë", "key " + std::to_string(int(rt::Key::Backspace))};
  EXPECT_EQ(log, want);
  // Navigation keys reach the game with or without a text field, Shift noted.
  log.clear();
  key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT);
  key(SDL_KEYDOWN, SDLK_RETURN);
  key(SDL_KEYDOWN, SDLK_LEFT);
  key(SDL_KEYDOWN, SDLK_F5);  // not a game key
  window->pump(handlers);
  want = {"key " + std::to_string(int(rt::Key::Tab)) + " shift", "key " + std::to_string(int(rt::Key::Enter)),
          "key " + std::to_string(int(rt::Key::Left))};
  EXPECT_EQ(log, want);
  // A held Enter or Space presses once; a held arrow keeps moving.
  log.clear();
  key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, true);
  key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_UNKNOWN, KMOD_NONE, true);
  key(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, true);
  window->pump(handlers);
  EXPECT_EQ(log, std::vector<std::string>{"key " + std::to_string(int(rt::Key::Down))});
}

// The handler reports changes of state, not single events: four events in one pump give one
// "pause" and one "resume". Going to the background must not set the quit result either.
TEST_F(WindowTest, BackgroundPausesOnceAndComingBackResumes) {
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // still the same pause
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  auto r = window->pump(handlers);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(WindowTest, ClosingRunsTheQuitStepsOnce) {
  // Closing a window can bring both a close event and SDL_QUIT. The quit handler must run once for
  // the pair, while the pump result still tells the caller to stop.
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  auto r = window->pump(handlers);
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(log, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace platform
