// Camera: renders the scene to the screen; what game code reads is its aspect ratio
// (screen width / height). The first active and enabled camera marked main is the main camera
// (Runtime::mainCamera, Camera::main). Main thread only.
#pragma once

#include "runtime/Component.h"

namespace rt {

class Camera : public Component {
 public:
  explicit Camera(bool isMain = true) : isMain_(isMain) {}

  bool isMain() const { return isMain_; }
  void setMain(bool on) { isMain_ = on; }
  float aspect() const;
  // The main camera of the current runtime, or null.
  static Camera* main();

 private:
  bool isMain_;
};

}  // namespace rt
