// AccelerometerParallax: drifts its rect sideways with the device's tilt, 200 units per unit of
// calibrated lateral acceleration times depth, smoothed, while its vertical offset decays to 0.
// The pose at start counts as level. Runs on the physics step. Main thread only.
#pragma once

#include "runtime/Component.h"
#include "ui/layout/LayoutMath.h"

class AccelerometerParallax : public rt::Component {
 public:
  int depth = 1;  // strength; 0 or below runs as 1
  float yVelocity = 0;
  layout::Quat calibrationQuaternion;

  void start() override;
  void fixedUpdate() override;

  void Calibrate();

 private:
  rt::Vec3 acceleration() const;
};
