// SceneManager: scenes registered by build index (boot scene 0, game scene 1), loaded
// synchronously or asynchronously.
//
// Loading a scene: the current scene's objects are torn down (onDisable, onDestroy, deleted),
// except those kept across scenes; a fresh Scene is built by its builder; then every awake and
// onEnable of its active objects runs (parent first, components in add order) before any start,
// which comes before the first frame update. A load asked during a frame happens at that
// frame's end; asked between frames it happens at once. loadSceneAsync always completes at the
// end of a later frame. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/Event.h"
#include "runtime/Scene.h"

namespace rt {

class Runtime;
class SceneManager;

// Progress of an asynchronous scene load.
class SceneLoadOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  Event<SceneManager> completed;  // raised once by the manager, after the new scene's awake/enable pass

 private:
  friend class SceneManager;
  bool done_ = false;
};

enum class SceneLoadResult { Loaded, Deferred, UnknownScene };

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Runtime& runtime);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Replaces an earlier registration of the same index.
  void registerScene(int buildIndex, std::string name, Builder build);
  bool hasScene(int buildIndex) const;

  // Unknown index: error log, nothing changes.
  SceneLoadResult loadScene(int buildIndex);
  // Null (and an error log) for an unknown index.
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(int buildIndex);

  // The loaded scene (null before the first load) and the scene of kept objects.
  Scene* activeScene() const { return active_.get(); }
  Scene& keptScene() const { return *kept_; }
  // Searches the active scene, then the kept objects.
  SceneObject* find(const std::string& name) const;

  // Frame loop: the end-of-frame point where deferred and asynchronous loads happen.
  void endOfFrame();
  bool loadPending() const { return !pending_.empty(); }
  // Tears down every scene (runtime shutdown).
  void unloadAll();

 private:
  struct Registration {
    std::string name;
    Builder build;
  };
  struct Pending {
    int buildIndex;
    std::shared_ptr<SceneLoadOperation> op;
    bool ready;  // false until one frame end has passed since the async request
  };
  void doLoad(int buildIndex);
  void tearDownScene(Scene& scene);

  Runtime& runtime_;
  std::map<int, Registration> registry_;
  std::unique_ptr<Scene> kept_;
  std::unique_ptr<Scene> active_;
  std::vector<Pending> pending_;
};

}  // namespace rt
