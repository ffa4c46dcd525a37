// The wheel turns by the frame's game time, so headless runs and tests see the same motion.
#include "ui/LoadingWheel.h"

#include <cmath>

#include "runtime/Rect.h"
#include "runtime/Runtime.h"

void LoadingWheel::update() {
  float angle = rect().localRotation() - DEGREES_PER_SECOND * runtime().clock().deltaTime();
  rect().setLocalRotation(std::fmod(angle, 360.0f));  // y is up: negative turns clockwise
}
