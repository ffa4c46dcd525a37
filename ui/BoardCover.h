// BoardCover: answers whether anything covers the game board, so the session can stop the
// game's own clock while the player cannot play: any active UIWindow (in any scene, whoever
// made it), the dialog, the loading overlay, or a full-screen ad. A window counts from its
// first fade-in step to the end of its fade-out. Placed once in the game scene; the scene
// set-up wires the session and the board to it. The answer is worked out at most once a frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Component.h"

namespace rt {
class Runtime;
class SceneObject;
}  // namespace rt

class BoardCover : public rt::Component {
 public:
  bool covered();

  // Any UIWindow active in any scene of `runtime`; `roots` is scratch space.
  static bool AnyWindowShowing(rt::Runtime& runtime, std::vector<rt::SceneObject*>& roots);
  static bool AnyWindowShowing(rt::Runtime& runtime);

 private:
  std::vector<rt::SceneObject*> roots_;
  std::uint64_t frame_ = UINT64_MAX;
  bool covered_ = false;
};
