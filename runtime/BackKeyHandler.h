// BackKeyHandler: the interface a component implements to take the back key before the rest of
// the game. When the key is released, the input step offers it to the topmost such component
// (the last one in draw order among active, enabled components); if onBackKey returns true the
// key is used up and backKeyReleased() stays false that frame, so nothing under that layer
// sees it. Main thread only.
#pragma once

namespace rt {

class BackKeyHandler {
 public:
  virtual ~BackKeyHandler() = default;
  // True when the key was used.
  virtual bool onBackKey() = 0;
};

}  // namespace rt
