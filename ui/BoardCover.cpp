#include "ui/BoardCover.h"

#include "runtime/AlphaGroup.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

bool BoardCover::covered() {
  rt::Runtime& rt = runtime();
  const std::uint64_t frame = rt.clock().frameCount();
  if (frame == frame_) return covered_;
  frame_ = frame;
  auto* stack = layers.get();
  covered_ = (stack && stack->coversBoard()) || (alsoCovers && alsoCovers());
  return covered_;
}

// Frame updates run before the scheduler and the tweener: a window that begins its fade in this
// frame's tween step hides the board from the next frame on, which is also the first frame the
// preview's clock stands still for it, so the faces are never shown for covered time.
void BoardCover::update() {
  if (auto* group = board.get()) group->setAlpha(covered() ? 0.0f : 1.0f);
}
