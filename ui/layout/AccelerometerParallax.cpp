// Smoothing restarts from 0 every step with the velocity carried over, so the panel eases
// towards the tilt target and the final lerp softens it once more.
#include "ui/layout/AccelerometerParallax.h"

#include "runtime/Device.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"

rt::Vec3 AccelerometerParallax::acceleration() const {
  auto* rt = rt::Runtime::currentOrNull();
  return rt && rt->hasDevice() ? rt->device().accelerometer() : rt::Vec3{0, 0, -1};
}

void AccelerometerParallax::start() {
  Calibrate();
  if (depth <= 0) depth = 1;
}

void AccelerometerParallax::Calibrate() {
  calibrationQuaternion = layout::Quat::fromTo({0, 0, -1}, acceleration()).inverse();
}

void AccelerometerParallax::fixedUpdate() {
  rt::Vec3 v = calibrationQuaternion.rotate(acceleration());
  float target = v.x * 200.0f * static_cast<float>(depth);
  float x = layout::smoothDamp(0.0f, target, yVelocity, 0.1f, rt::FrameLoop::kFixedStep);
  auto& r = rect();
  r.setAnchoredPosition(rt::lerp(r.anchoredPosition(), rt::Vec2{x, 0}, 0.1f));
}
