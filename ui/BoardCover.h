// BoardCover: answers whether anything covers the game board, so the game stops while the
// player cannot play: a window, the dialog, the loading overlay or a full-screen ad on the
// layer stack (a window counts from its first fade-in step to the end of its fade-out), or the
// one more cover the set-up knows of. Placed once in the game scene; the scene set-up makes it
// the runtime's cover query. The answer is worked out at most once a frame.
// While covered it also hides the board (its alpha group at 0): a translucent cover must not
// let the player study the faces, during the preview or after it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "ui/UILayerStack.h"

namespace rt {
class AlphaGroup;
class Runtime;
class SceneObject;
}  // namespace rt

class BoardCover : public rt::Component {
 public:
  // The layers over the board; empty: only alsoCovers covers it.
  rt::Handle<UILayerStack> layers;
  // The board's alpha group, hidden while covered; null hides nothing.
  rt::Handle<rt::AlphaGroup> board;
  // One more cover the scene set-up knows of (the game's summary shown again after an ad);
  // empty: none.
  std::function<bool()> alsoCovers;

  bool covered();
  void update() override;

 private:
  std::uint64_t frame_ = UINT64_MAX;
  bool covered_ = false;
};
