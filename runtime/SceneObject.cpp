/*
 * Grows, rearranges and ends the tree of scene nodes, and runs component hooks as nodes become
 * active, inactive or dead. Components move through awake, onEnable and the start queue in
 * attach() or refreshSelf(), both gated by deferLifecycle(). Flags on the component record which
 * hooks have run, so walks can repeat or nest without calling one twice. Death has two stages:
 * destroy() marks the subtree and queues its top node with the Runtime, and tearDown() later runs
 * the closing hooks. Moves go through detach(), which relies on parent_ and scene_ still naming
 * the list that owns the node.
 */
#include "runtime/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"

namespace rt {

SceneObject::SceneObject(std::string name, Scene* scene, SceneObject* parent)
    : name_(std::move(name)), scene_(scene), parent_(parent), rect_(*this) {}

// Children and components go with the object; their lifecycle calls ran in tearDown().
SceneObject::~SceneObject() = default;

SceneObject& SceneObject::createChild(std::string name) {
  auto child = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), scene_, this));
  SceneObject& ref = *child;
  // Copied straight into the field, which is enough because the new rect has no children or layout
  // of its own yet.
  ref.rect_.mirrored_ = rect_.mirrored_;
  if (destroyRequested_) {
    ref.destroyRequested_ = true;  // a child of a dying object dies with it
    ref.endSubtreeLife();
  }
  children_.push_back(std::move(child));
  return ref;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// The first mode other than Inherit ends the walk, so a non-Pausable object shields its inheriting
// children from a Pausable ancestor. If the whole chain inherits, the answer is false.
bool SceneObject::pausable() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->pauseMode_ != PauseMode::Inherit) return o->pauseMode_ == PauseMode::Pausable;
  return false;
}

// While this is true no awake or onEnable may run. Callers ask again after each hook, since a hook
// can deactivate or destroy the object.
bool SceneObject::deferLifecycle() const {
  return !scene_ || scene_->building_ || destroyRequested_ || !activeInHierarchy();
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  // Compared across the whole chain: flipping activeSelf_ under an inactive ancestor changes
  // nothing in effect, so no hooks run.
  bool nowActive = activeInHierarchy();
  if (wasActive && !nowActive) disableSubtree();
  if (!wasActive && nowActive) refreshSubtree();
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  Component* c = component.get();
  // A component added to a dying object is stored but already ended, and deferLifecycle() then
  // keeps it from awaking.
  if (destroyRequested_) c->endLife();
  components_.push_back(std::move(component));
  if (deferLifecycle()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->awake();
  }
  if (deferLifecycle() || !c->alive()) return;
  if (c->enabled_ && !c->live_) {
    // Set before the hook, so a nested refresh started by onEnable does not enable the component
    // again.
    c->live_ = true;
    c->onEnable();
    if (!c->started_) scene_->runtime().queueStart(*c);
  }
}

void SceneObject::refreshSelf() {
  // Index loop: a hook may add components; each call re-checks that the object is still live.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (deferLifecycle()) return;
    // The raw pointer stays good if a hook adds components: the vector may reallocate, but the
    // component itself does not move.
    Component* c = components_[i].get();
    if (!c->alive()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
      if (deferLifecycle()) return;
    }
    if (c->enabled_ && !c->live_ && c->alive()) {
      c->live_ = true;
      c->onEnable();
      if (!c->started_) scene_->runtime().queueStart(*c);
    }
  }
}

void SceneObject::refreshSubtree() {
  refreshSelf();
  std::vector<SceneObject*> snapshot;
  snapshot.reserve(children_.size());
  for (auto& ch : children_) snapshot.push_back(ch.get());
  for (SceneObject* ch : snapshot) {
    if (deferLifecycle()) return;
    if (ch->parent_ == this) ch->refreshSubtree();  // skip children moved away meanwhile
  }
}

void SceneObject::disableSubtree() {
  std::vector<SceneObject*> snapshot;
  snapshot.reserve(children_.size());
  for (auto& ch : children_) snapshot.push_back(ch.get());
  // Last child first, the reverse of the order in refreshSubtree().
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    if ((*it)->parent_ == this) (*it)->disableSubtree();
  stopComponents(false);
}

void SceneObject::stopComponents(bool destroyToo) {
  // Index loop: a hook may add components.
  Runtime* rt = Runtime::currentOrNull();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (rt) rt->scheduler().stopAll(*c);
    if (c->live_) {
      c->live_ = false;
      c->onDisable();
    }
    // A component that never awoke gets no onDestroy.
    if (destroyToo && c->awoken_ && !c->destroyed_) {
      c->destroyed_ = true;
      c->onDestroy();
    }
  }
}

void SceneObject::endSubtreeLife() {
  endLife();
  rect_.endLife();
  for (auto& c : components_) c->endLife();
  for (auto& ch : children_) {
    // Marking the children makes a later destroy() on one of them return early, so only the top of
    // the subtree is queued.
    ch->destroyRequested_ = true;
    ch->endSubtreeLife();
  }
}

void SceneObject::destroy() {
  if (destroyRequested_) return;
  destroyRequested_ = true;
  endSubtreeLife();
  if (auto* rt = Runtime::currentOrNull()) rt->queueDestroy(*this);
}

void SceneObject::tearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  std::vector<SceneObject*> snapshot;
  for (auto& ch : children_) snapshot.push_back(ch.get());
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) (*it)->tearDown();
  stopComponents(true);
}

// Hands ownership to the caller, who must store it in another list or the object is deleted.
// parent_ and scene_ are left as they were.
std::unique_ptr<SceneObject> SceneObject::detach() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  assert(it != list.end());
  std::unique_ptr<SceneObject> self = std::move(*it);
  list.erase(it);
  return self;
}

void SceneObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& ch : children_) ch->setSceneRecursive(scene);
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPosition) {
  if (parent == this || (parent && parent->isDescendantOf(*this))) {
    Log::error("setParent: " + name_ + " cannot move under itself or its own child");
    return;
  }
  // Placement and activity must be read before the move, because both depend on the old parent
  // chain.
  Affine2 world = rect_.localToWorld();
  bool wasActive = activeInHierarchy();
  std::unique_ptr<SceneObject> self = detach();
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_) setSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (parent && parent->rect_.mirrored_ != rect_.mirrored_) rect_.setMirrored(parent->rect_.mirrored_);
  if (keepWorldPosition && parent) {
    Affine2 local = parent->rect_.localToWorld().inverse() * world;
    constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
    float sx = std::sqrt(local.a * local.a + local.b * local.b);
    float det = local.a * local.d - local.b * local.c;
    // Taking the sign from the determinant puts a flip into y: a=2, d=-3, b=c=0 gives sx=2,
    // det=-6, sy=-3.
    float sy = sx > 0 ? det / sx : 0;
    float ty = std::cos(rect_.euler_.y * kRad), tx = std::cos(rect_.euler_.x * kRad);
    // Tilt about y narrows the drawn width by its cosine, so the scale is divided by it: sx=2 at
    // 60 degrees gives 4. Near 90 degrees the cosine nears zero and sx is used undivided.
    rect_.localScale_.x = std::fabs(ty) > 1e-6f ? sx / ty : sx;
    rect_.localScale_.y = std::fabs(tx) > 1e-6f ? sy / tx : sy;
    const float z = std::atan2(local.b, local.a) / kRad;
    rect_.euler_.z = rect_.mirrored_ ? -z : z;
    // Comes after scale and rotation are set, and moves the rect by the gap between the wanted and
    // the current local position.
    rect_.shiftLaidOut(Vec2{local.tx, local.ty} - rect_.localPosition());
  }
  bool nowActive = activeInHierarchy();
  if (wasActive && !nowActive) disableSubtree();
  if (!wasActive && nowActive) refreshSubtree();
}

int SceneObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::setSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int from = siblingIndex();
  // The target is the index after removal: moving A to 2 in A,B,C,D leaves B,C,D, then gives
  // B,C,A,D.
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from < 0 || from == to) return;
  auto self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
}

// Relies on the clamp in setSiblingIndex() to turn the huge index into the last slot.
void SceneObject::setAsLastSibling() { setSiblingIndex(1 << 30); }
void SceneObject::setAsFirstSibling() { setSiblingIndex(0); }

SceneObject* SceneObject::findChild(const std::string& name) const {
  for (auto& ch : children_)
    if (ch->name_ == name && ch->alive()) return ch.get();
  return nullptr;
}

SceneObject* SceneObject::findDescendant(const std::string& name) const {
  for (auto& ch : children_) {
    // A dead child hides its whole subtree from the search.
    if (!ch->alive()) continue;
    if (ch->name_ == name) return ch.get();
    if (auto* f = ch->findDescendant(name)) return f;
  }
  return nullptr;
}

void SceneObject::keepAcrossScenes() {
  Runtime* rt = Runtime::currentOrNull();
  if (!rt || destroyRequested_) return;
  Scene& kept = rt->scenes().keptScene();
  if (parent_) setParent(nullptr, true);
  if (scene_ == &kept) return;
  auto self = detach();
  // Must follow detach(), which looks the object up in the old scene's roots. Activation is
  // unchanged by this move, so no hooks run.
  setSceneRecursive(&kept);
  kept.roots_.push_back(std::move(self));
}

bool SceneObject::keptAcrossScenes() const {
  Runtime* rt = Runtime::currentOrNull();
  return rt && scene_ == &rt->scenes().keptScene();
}

}  // namespace rt
