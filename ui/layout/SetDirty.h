// SetDirty: keeps the graphic on its object redrawn every frame for effects that change over
// time. The runtime rebuilds every graphic's geometry each frame from its current values, so
// nothing more is needed than holding the graphic; the component stays for scene set-ups that
// place it. Gizmo and WireGizmo are authoring aids (a sphere of `radius` shown while laying out
// a scene) and draw nothing in the running app. Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Graphic.h"
#include "runtime/Handle.h"
#include "runtime/SceneObject.h"

class SetDirty : public rt::Component {
 public:
  rt::Handle<rt::Graphic> graphic_;

  void awake() override {
    if (!graphic_) graphic_ = sceneObject().getComponent<rt::Graphic>();
  }
};

class Gizmo : public rt::Component {
 public:
  float radius = 0.1f;
};

class WireGizmo : public rt::Component {
 public:
  float radius = 0.1f;
};
