#include "runtime/Scene.h"

#include "runtime/Runtime.h"

namespace rt {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(&runtime), name_(std::move(name)), buildIndex_(buildIndex) {}

// The SceneManager tears a scene's objects down (with their lifecycle calls) before deleting it.
Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), this, nullptr));
  SceneObject& ref = *obj;
  roots_.push_back(std::move(obj));
  return ref;
}

SceneObject* Scene::find(const std::string& name) const {
  for (auto& r : roots_) {
    if (!r->alive()) continue;
    if (r->name() == name) return r.get();
    if (auto* f = r->findDescendant(name)) return f;
  }
  return nullptr;
}

}  // namespace rt
