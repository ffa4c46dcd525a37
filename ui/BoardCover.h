// BoardCover: answers whether anything covers the game board, so the session can stop the
// game's own clock while the player cannot play: any active UIWindow (in any scene, whoever
// made it), the dialog, the loading overlay, or a full-screen ad. A window counts from its
// first fade-in step to the end of its fade-out. Placed once in the game scene; the scene
// set-up wires the session and the board to it. The answer is worked out at most once a frame.
// While covered it also hides the board (its alpha group at 0): a translucent cover must not
// let the player study the faces, during the preview or after it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Handle.h"

namespace rt {
class AlphaGroup;
class Runtime;
class SceneObject;
}  // namespace rt

class BoardCover : public rt::Component {
 public:
  // The board's alpha group, hidden while covered; null hides nothing.
  rt::Handle<rt::AlphaGroup> board;
  // One more cover the scene set-up knows of (the game's summary shown again after an ad);
  // empty: none.
  std::function<bool()> alsoCovers;

  bool covered();
  void update() override;

  // Any UIWindow active in any scene of `runtime`; `roots` is scratch space.
  static bool AnyWindowShowing(rt::Runtime& runtime, std::vector<rt::SceneObject*>& roots);
  static bool AnyWindowShowing(rt::Runtime& runtime);

 private:
  std::vector<rt::SceneObject*> roots_;
  std::uint64_t frame_ = UINT64_MAX;
  bool covered_ = false;
};
