/*
 * Creates a named root under a parent or in a scene, then lets finish() fill it in.
 */
#include "runtime/Prefab.h"

#include <cassert>

namespace rt {

SceneObject& Prefab::instantiate(SceneObject& parent) const {
  assert(valid() && "Prefab::instantiate on an empty prefab");
  SceneObject& root = parent.createChild(name_);
  return finish(root);
}

SceneObject& Prefab::instantiate(Scene& scene) const {
  assert(valid() && "Prefab::instantiate on an empty prefab");
  SceneObject& root = scene.createObject(name_);
  return finish(root);
}

SceneObject& Prefab::finish(SceneObject& root) const {
  root.setActive(false);  // nothing awakes while the tree is half built
  // With asserts compiled out, an empty prefab gets this far and yields a bare root.
  if (build_) build_(root);
  root.setActive(active_);
  return root;
}

}  // namespace rt
