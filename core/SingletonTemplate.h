// SingletonTemplate<T>: a scene component that exists once per run. The first one created
// becomes instance() and its object survives scene loads; a later one destroys its own object
// (so a scene that is loaded again does not duplicate the service).
#pragma once

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/SceneObject.h"

template <class T>
class SingletonTemplate : public rt::Component {
 public:
  static T* instance() { return instance_.get(); }

 protected:
  // Derived awake() overrides call this first and stop when it answers false.
  bool claimInstance() {
    if (instance_ && instance_.get() != this) {
      sceneObject().destroy();
      return false;
    }
    instance_ = static_cast<T*>(this);
    sceneObject().keepAcrossScenes();
    return true;
  }
  void awake() override { claimInstance(); }

 private:
  static inline rt::Handle<T> instance_;
};
