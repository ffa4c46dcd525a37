// The cover rule walks the live object trees instead of one controller's window list, so a
// window added later (by any screen or controller) covers the board with no extra wiring.
#include "ui/BoardCover.h"

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"
#include "services/AdsManager.h"
#include "ui/DialogBox.h"
#include "ui/UIWindow.h"

namespace {

bool windowIn(const rt::SceneObject& o) {
  if (!o.activeSelf() || o.destroyRequested()) return false;
  if (auto* w = o.getComponent<UIWindow>(); w && w->enabled()) return true;
  for (const auto& child : o.children())
    if (windowIn(*child)) return true;
  return false;
}

}  // namespace

bool BoardCover::AnyWindowShowing(rt::Runtime& runtime) {
  std::vector<rt::SceneObject*> roots;
  return AnyWindowShowing(runtime, roots);
}

bool BoardCover::AnyWindowShowing(rt::Runtime& runtime, std::vector<rt::SceneObject*>& roots) {
  runtime.roots(roots);
  for (auto* r : roots)
    if (windowIn(*r)) return true;
  return false;
}

bool BoardCover::covered() {
  rt::Runtime& rt = runtime();
  const std::uint64_t frame = rt.clock().frameCount();
  if (frame == frame_) return covered_;
  frame_ = frame;
  auto* ads = AdsManager::instance();
  covered_ = (ads && ads->showingFullScreenAd()) || DialogBox::showingDialog() || DialogBox::showingLoadingScreen() ||
             AnyWindowShowing(rt, roots_);
  return covered_;
}
