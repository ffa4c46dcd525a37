#include "runtime/SceneManager.h"

#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace rt {

SceneManager::SceneManager(Runtime& runtime)
    : runtime_(runtime), kept_(std::make_unique<Scene>(runtime, "KeptAcrossScenes", -1)) {}

SceneManager::~SceneManager() { unloadAll(); }

void SceneManager::registerScene(int buildIndex, std::string name, Builder build) {
  registry_[buildIndex] = Registration{std::move(name), std::move(build)};
}

bool SceneManager::hasScene(int buildIndex) const { return registry_.count(buildIndex) != 0; }

SceneLoadResult SceneManager::loadScene(int buildIndex) {
  if (!hasScene(buildIndex)) {
    Log::error("loadScene: no scene with build index " + std::to_string(buildIndex));
    return SceneLoadResult::UnknownScene;
  }
  if (runtime_.loop().inFrame()) {
    pending_.push_back({buildIndex, nullptr, true});
    return SceneLoadResult::Deferred;
  }
  doLoad(buildIndex);
  return SceneLoadResult::Loaded;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int buildIndex) {
  if (!hasScene(buildIndex)) {
    Log::error("loadSceneAsync: no scene with build index " + std::to_string(buildIndex));
    return nullptr;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  // Asked during a frame: that frame's end only arms it, so it completes a frame later.
  pending_.push_back({buildIndex, op, !runtime_.loop().inFrame()});
  return op;
}

SceneObject* SceneManager::find(const std::string& name) const {
  if (active_)
    if (auto* o = active_->find(name)) return o;
  return kept_->find(name);
}

void SceneManager::endOfFrame() {
  if (pending_.empty()) return;
  std::vector<Pending> batch;
  batch.swap(pending_);
  for (auto& p : batch) {
    if (!p.ready) {
      p.ready = true;
      pending_.push_back(std::move(p));
      continue;
    }
    doLoad(p.buildIndex);
    if (p.op) {
      p.op->done_ = true;
      p.op->completed.raise();
    }
  }
}

void SceneManager::tearDownScene(Scene& scene) {
  // Detach the roots first so lifecycle calls that look around see the scene as empty.
  auto roots = std::move(scene.roots_);
  scene.roots_.clear();
  for (auto& r : roots)
    if (!r->destroyRequested()) r->destroy();
  for (auto& r : roots) r->tearDown();
}

void SceneManager::doLoad(int buildIndex) {
  const Registration& reg = registry_.at(buildIndex);
  if (active_) {
    tearDownScene(*active_);
    active_.reset();
  }
  active_ = std::make_unique<Scene>(runtime_, reg.name, buildIndex);
  Scene& scene = *active_;
  std::size_t keptBefore = kept_->roots_.size();
  scene.building_ = true;
  kept_->building_ = true;  // objects the builder marks as kept still wait for the pass below
  if (reg.build) reg.build(scene);
  scene.building_ = false;
  kept_->building_ = false;
  // Every awake/onEnable of the new scene, root by root, parent first; starts come later, in
  // the next frame update.
  std::vector<SceneObject*> roots;
  for (auto& r : scene.roots_) roots.push_back(r.get());
  for (std::size_t i = keptBefore; i < kept_->roots_.size(); ++i)
    roots.push_back(kept_->roots_[i].get());
  for (SceneObject* r : roots)
    if (r->activeSelf() && !r->destroyRequested()) r->refreshSubtree();
  Log::info("Scene loaded: " + reg.name);
}

void SceneManager::unloadAll() {
  pending_.clear();
  if (active_) {
    tearDownScene(*active_);
    active_.reset();
  }
  if (kept_) tearDownScene(*kept_);
}

}  // namespace rt
