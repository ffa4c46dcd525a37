// UIRootScaler: picks the UI reference height of its object's UI scaler from the UI camera's
// aspect (width / height), once, at start: above 1.6 tenXNinHeight, exactly 1.6
// tenXSixtenHeight, below fourXThreeHeight. Main thread only.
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

  // The height the aspect class selects (1.6 compared as a single-precision float).
  static int heightFor(float aspect, int tenXNin, int tenXSixten, int fourXThree);
};
