// Scene: a named list of root SceneObjects, built by a registered builder and owned by the
// SceneManager. The kept-across-scenes objects live in a scene of their own that is never
// unloaded. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/SceneObject.h"

namespace rt {

class Runtime;

class Scene {
 public:
  Scene(Runtime& runtime, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Runtime& runtime() const { return *runtime_; }

  // New active root object, drawn above the earlier roots.
  SceneObject& createObject(std::string name);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // First object of that name, depth-first over the roots; null when none.
  SceneObject* find(const std::string& name) const;

  // True while the scene's builder runs: components added then wait for the scene's
  // awake/enable pass instead of awaking one by one.
  bool building() const { return building_; }

 private:
  friend class SceneObject;
  friend class SceneManager;
  friend class Runtime;

  Runtime* runtime_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool building_ = false;
};

}  // namespace rt
