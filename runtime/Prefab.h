// Prefab: an object template. "Copying the template" builds a fresh object tree under a parent
// by running the template's build function; live objects are never deep-copied.
//
// instantiate() creates the root object (named after the prefab), runs build on it while it is
// inactive, then gives it the prefab's active flag, so the whole tree exists before any
// awake runs. A prefab set inactive (the "deactivated template") yields inactive copies whose
// components have not awoken yet. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "runtime/Scene.h"
#include "runtime/SceneObject.h"

namespace rt {

class Prefab {
 public:
  using Build = std::function<void(SceneObject& root)>;

  Prefab() = default;
  Prefab(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}

  const std::string& name() const { return name_; }
  bool valid() const { return static_cast<bool>(build_); }
  bool active() const { return active_; }
  void setActive(bool active) { active_ = active; }

  // REQUIRES: valid().
  SceneObject& instantiate(SceneObject& parent) const;
  SceneObject& instantiate(Scene& scene) const;

 private:
  SceneObject& finish(SceneObject& root) const;
  std::string name_;
  Build build_;
  bool active_ = true;
};

}  // namespace rt
