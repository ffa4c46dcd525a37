// UIRootScaler: picks the UI reference height of its object's UI scaler from the UI camera's
// aspect (width / height): above 1.6 tenXNinHeight, exactly 1.6 tenXSixtenHeight, below
// fourXThreeHeight. It decides at start and again whenever the aspect changes (a resized
// window), so the layout follows the window within the frame of the resize.
// Main thread only.
#pragma once

#include "runtime/Camera.h"
#include "runtime/Component.h"
#include "runtime/Handle.h"

class UIRootScaler : public rt::Component {
 public:
  rt::Handle<rt::Camera> uiCam;
  int tenXNinHeight = 1920;
  int tenXSixtenHeight = 1920;
  int fourXThreeHeight = 1920;

  void start() override;
  void update() override;

  // The height the aspect class selects (1.6 compared as a single-precision float).
  static int heightFor(float aspect, int tenXNin, int tenXSixten, int fourXThree);

 private:
  void apply();
  float appliedAspect_ = -1;
};
