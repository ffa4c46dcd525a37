// Small rotation and smoothing maths for the layout components: a unit quaternion with the
// conversions they need, and the critically damped smoothing step the parallax uses.
// Euler angles are degrees, applied z, then x, then y (as a stack of 2D UI tilts reads best).
// Pure functions.
#pragma once

#include "runtime/Math.h"

namespace layout {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat fromEuler(rt::Vec3 degrees);
  // The shortest rotation turning direction `from` into direction `to` (need not be unit).
  static Quat fromTo(rt::Vec3 from, rt::Vec3 to);
  rt::Vec3 toEuler() const;  // degrees, each in [0, 360)
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat operator*(const Quat& o) const;
  rt::Vec3 rotate(rt::Vec3 v) const;
};

// One step of a critically damped spring from `current` towards `target` with smoothing time
// `smoothTime` over `dt`; `velocity` carries over between steps. Never overshoots the target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace layout
