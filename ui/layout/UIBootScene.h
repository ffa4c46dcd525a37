// UIBootScene: on the boot scene; loads the scene with build index 1 loadDelay seconds after
// it is created. Main thread only.
#pragma once

#include "runtime/Component.h"

class UIBootScene : public rt::Component {
 public:
  static constexpr int kNextSceneIndex = 1;

  float loadDelay() const { return loadDelay_; }
  void loadDelay(float seconds) { loadDelay_ = seconds < 0 ? 0 : seconds; }

  void awake() override;

 private:
  float loadDelay_ = 1.0f;
};
