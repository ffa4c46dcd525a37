// SceneObject: a node of the scene tree. Owns its children and its components, carries a Rect.
//
// Ownership: a Scene owns its root objects, every object owns its children (unique_ptr) and its
// components. Observers hold Handle<SceneObject> / Handle<T>.
// Activation: activeInHierarchy() is activeSelf() of the object and of every ancestor. Turning
// an object active walks its subtree parent first (awake the first time, then onEnable); turning
// it inactive walks children first (onDisable, and the component's scheduled calls are dropped).
// Destruction: destroy() ends the object's observable life at once (every Handle to it, its
// components and its rect reads empty, getComponent finds nothing on it, it stops updating,
// drawing and taking input) and the
// actual onDisable/onDestroy and deletion happen at the end of the frame (or at once outside a
// frame). Child and component lists may change while the runtime walks them: walks take
// snapshots, and objects are only deleted at that one safe point. Main thread only.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Handle.h"
#include "runtime/PauseMode.h"
#include "runtime/Rect.h"

namespace rt {

class Scene;

class SceneObject : public Trackable {
 public:
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  Rect& rect() { return rect_; }
  const Rect& rect() const { return rect_; }

  // --- hierarchy ---
  SceneObject* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject& child(std::size_t index) const { return *children_.at(index); }
  // New active child, last sibling. Its components awake as they are added when it is live.
  SceneObject& createChild(std::string name);
  // Moves this object under `parent` (null = root of its scene) as the last sibling. With
  // keepWorldPosition the rect keeps its on-screen placement (pivot position, scale and
  // rotation); otherwise its local values stay. Re-parenting under a descendant is refused.
  // Activation changes that follow from the move run their lifecycle calls.
  void setParent(SceneObject* parent, bool keepWorldPosition = true);
  int siblingIndex() const;
  void setSiblingIndex(int index);  // clamped to the sibling range
  void setAsLastSibling();
  void setAsFirstSibling();
  // Direct child with that name, or null.
  SceneObject* findChild(const std::string& name) const;
  // Depth-first (pre-order) search of the subtree below this object, or null.
  SceneObject* findDescendant(const std::string& name) const;
  bool isDescendantOf(const SceneObject& ancestor) const;

  // --- activation ---
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // --- pause ---
  // How this object (and its children that inherit) behaves while the game is paused.
  PauseMode pauseMode() const { return pauseMode_; }
  void setPauseMode(PauseMode mode) { pauseMode_ = mode; }
  // The mode in effect: the nearest one at or above this object that is not Inherit is Pausable.
  bool pausable() const;

  // --- components ---
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    return nullptr;
  }
  // This object first, then its subtree depth-first; inactive objects only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- life ---
  // Deferred destruction, see the file comment. Idempotent.
  void destroy();
  bool destroyRequested() const { return destroyRequested_; }
  // The object (moved to the root if it is not one) survives later scene loads.
  void keepAcrossScenes();
  bool keptAcrossScenes() const;

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Runtime;
  friend class Component;

  SceneObject(std::string name, Scene* scene, SceneObject* parent);
  void attach(std::unique_ptr<Component> component);
  // Runs the lifecycle calls that bring components in line with the current activation.
  void refreshSubtree();
  void refreshSelf();
  void disableSubtree();
  // Stops the tasks of this object's components and runs onDisable for the live ones; with
  // destroyToo also onDestroy for every awoken one.
  void stopComponents(bool destroyToo);
  void setSceneRecursive(Scene* scene);
  // onDisable/onDestroy of the subtree (children first), then nothing else; used before
  // deletion.
  void tearDown();
  // Ends the observable life of this subtree (object, rect, components).
  void endSubtreeLife();
  std::unique_ptr<SceneObject> detach();
  bool deferLifecycle() const;

  std::string name_;
  Scene* scene_;
  SceneObject* parent_;
  Rect rect_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  PauseMode pauseMode_ = PauseMode::Inherit;
  bool destroyRequested_ = false;
  bool tornDown_ = false;
};

}  // namespace rt
