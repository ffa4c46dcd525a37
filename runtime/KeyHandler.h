// KeyHandler: the interface a component implements to take keys (other than text and the back
// key) that no focused text input used: Enter, Tab, Space, the arrows and the rest of Key.
// The input step offers each to the topmost such component (the last one in draw order among
// active, enabled components). Main thread only.
#pragma once

#include "runtime/Input.h"

namespace rt {

class KeyHandler {
 public:
  virtual ~KeyHandler() = default;
  virtual void onKey(Key key, bool shift) = 0;
};

}  // namespace rt
