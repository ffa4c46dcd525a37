// The step is composed on the right of the current rotation (own axes). A pure z spin is
// added directly, which keeps the wheel's angle exact over long runs.
#include "ui/layout/RotateTransform.h"

#include <cmath>

#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "ui/layout/LayoutMath.h"

void RotateTransform::update() {
  float dt = runtime().clock().deltaTime();
  auto& r = rect();
  rt::Vec3 current = r.localEulerAngles();
  rt::Vec3 step = Speed * dt;
  if (step.x == 0 && step.y == 0 && current.x == 0 && current.y == 0) {
    float z = std::fmod(current.z + step.z, 360.0f);
    r.setLocalRotation(z < 0 ? z + 360.0f : z);
    return;
  }
  auto q = layout::Quat::fromEuler(current) * layout::Quat::fromEuler(step);
  r.setLocalEulerAngles(q.toEuler());
}
