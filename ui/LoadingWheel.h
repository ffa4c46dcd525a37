// LoadingWheel: spins its rect clockwise at a steady rate while it is active, so the loading
// overlay shows that something runs. Main thread only.
#pragma once

#include "runtime/Component.h"

class LoadingWheel : public rt::Component {
 public:
  static constexpr float DEGREES_PER_SECOND = 270.0f;

  void update() override;
};
