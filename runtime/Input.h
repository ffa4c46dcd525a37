// Input: what the platform feeds the runtime, and what game code reads per frame.
//
// Feeding (platform, automation script): pointer and key events are queued and take effect in
// the next frame's input step, in order: pointers are hit-tested and routed to PointerHandlers,
// text goes to the focused TextInput. A back-key release is first offered to the topmost
// BackKeyHandler; when none uses it, backKeyReleased() is true during the frame whose input
// step saw the release. Other keys go first to the focused TextInput (editing keys), then to
// the topmost KeyHandler (keyboard navigation). A pointer that moves without a button held is
// a hover: hover() names the pointer target under it. With multi-touch off, a pointer that goes down while another is
// held is ignored until it is lifted. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"

namespace rt {

// The keys the game reads besides text and the back key.
enum class Key { Enter, Tab, Space, Up, Down, Left, Right, Home, End, Backspace, Delete, PageUp, PageDown };

class Runtime;
class SceneObject;
class TextInput;
class PointerHandler;
class Component;

class Input {
 public:
  explicit Input(Runtime& runtime) : runtime_(runtime) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- feeding; screen pixels, y down ---
  void pointerDown(int id, float x, float y);
  void pointerMove(int id, float x, float y);
  void pointerUp(int id, float x, float y);
  void releaseBackKey();
  void textEntered(std::string utf8);
  void backspace() { keyDown(Key::Backspace); }
  void enter() { keyDown(Key::Enter); }
  void keyDown(Key key, bool shift = false);
  // The mouse moved with no button held (a hover), or left the window (`inside` false).
  void hoverAt(float x, float y, bool inside = true);
  // The mouse wheel turned over (x, y): `notches` > 0 towards the user (a list goes on down),
  // < 0 away. The nearest PointerHandler at or above the point that takes it scrolls.
  void wheelAt(float x, float y, float notches);
  // A synthetic tap (down then up at the same point) for scripts and tests.
  void tapAt(float x, float y);
  // Taps the centre of the first active, visible object with that name; false when none.
  bool tapObject(const std::string& name);
  // Activates a pointer handler component as a completed tap on it would (keyboard
  // activation): a focused text input elsewhere ends editing, the handler gets its click, then
  // onClick is raised. Nothing when `handler` is not an active, enabled pointer handler.
  void click(Component& handler);

  // Raised after every click a pointer handler took (a button, a card), with that handler's
  // component; for feedback that every tap shares, such as a haptic tick.
  Event<Input, Component&> onClick;

  // --- per frame ---
  bool backKeyReleased() const { return backReleased_; }
  void setMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
  bool multiTouchEnabled() const { return multiTouch_; }
  int touchCount() const { return static_cast<int>(pointers_.size()); }

  // Keyboard focus (TextInput sets it when tapped; null = none).
  TextInput* focused() const { return focused_.get(); }
  void setFocus(TextInput* input);

  // The pointer handler under the mouse while no button is held; null when none.
  Component* hovered() const { return hovered_.get(); }
  // Events fed but not yet routed (the next frame's input step takes them).
  bool hasQueued() const { return !queue_.empty(); }
  // Counts the pointer presses routed so far, so a keyboard focus can tell a pointer was used.
  std::uint64_t pressCount() const { return pressCount_; }

  // Frame loop only.
  void beginFrame();
  void endFrame() { backReleased_ = false; }

 private:
  enum class Kind { Down, Move, Up, Back, Text, Key, Hover, Leave, Wheel };
  struct Queued {
    Kind kind;
    int id = 0;
    Vec2 pos;
    std::string text;
    Key key = Key::Enter;
    bool shift = false;
    float notches = 0;
  };
  struct Pointer {
    int id;
    Vec2 press, last;
    Handle<Component> pressed;  // the handler component that took the press
    Handle<Component> drag;     // the handler that took the drag
    bool dragging = false;
  };
  void handleDown(int id, Vec2 pos);
  void handleMove(int id, Vec2 pos);
  void handleUp(int id, Vec2 pos);
  Pointer* findPointer(int id);
  // The topmost BackKeyHandler's answer; false when there is none.
  bool offerBackKey();
  void handleKey(Key key, bool shift);
  void handleHover(Vec2 pos);
  void handleWheel(Vec2 pos, float notches);

  Runtime& runtime_;
  std::deque<Queued> queue_;
  std::vector<Pointer> pointers_;
  Handle<TextInput> focused_;
  Handle<Component> hovered_;
  bool backReleased_ = false;
  bool multiTouch_ = true;
  int nextSyntheticId_ = 1000;
  std::uint64_t pressCount_ = 0;
};

}  // namespace rt
