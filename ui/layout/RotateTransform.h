// RotateTransform: spins its object about its own axes, Speed degrees per second about x, y
// and z (the loading wheel turns about z). Runs every frame. Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"

class RotateTransform : public rt::Component {
 public:
  rt::Vec3 Speed{0, 20, 0};

  void update() override;
};
