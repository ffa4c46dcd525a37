/*
 * Reads aspect ratio and main camera from the current runtime; without one, or with zero screen
 * height, aspect is 1.
 */
#include "runtime/Camera.h"

#include "runtime/Runtime.h"

namespace rt {

float Camera::aspect() const {
  auto* rt = Runtime::currentOrNull();
  if (!rt || rt->screenHeight() <= 0) return 1.0f;
  return static_cast<float>(rt->screenWidth()) / static_cast<float>(rt->screenHeight());
}

Camera* Camera::main() {
  auto* rt = Runtime::currentOrNull();
  return rt ? rt->mainCamera() : nullptr;
}

}  // namespace rt
