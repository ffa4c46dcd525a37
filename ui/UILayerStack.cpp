/*
 * Keeps the layers in one vector whose back is the topmost, and answers queries by scanning it. An
 * entry is identified by its kind and object, or by kind alone when it was pushed without one.
 * Queries and changes drop the entries of destroyed objects before they look. A fading layer stays
 * in the vector with its leaving flag set until it is popped or pushed again.
 */
#include "ui/UILayerStack.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace {
// A null object matches only a layer pushed without one. The flag is tested, not the handle,
// because a destroyed object's handle is empty too.
bool same(const UILayerStack::Layer& l, UILayerStack::Kind kind, const rt::SceneObject* object) {
  return l.kind == kind && (object ? l.object.get() == object : !l.withObject);
}
}  // namespace

std::vector<UILayerStack::Layer>::iterator UILayerStack::find(Kind kind, const rt::SceneObject* object) {
  return std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return same(l, kind, object); });
}

void UILayerStack::push(Kind kind, const rt::SceneObject* object) {
  prune();
  // Erasing first keeps one entry per kind and object, and drops a leaving flag: a window reopened
  // during its fade-out counts as up again.
  if (auto it = find(kind, object); it != layers_.end()) layers_.erase(it);
  layers_.push_back({kind, rt::Handle<rt::SceneObject>(const_cast<rt::SceneObject*>(object)), object != nullptr});
}

void UILayerStack::leave(Kind kind, const rt::SceneObject* object) {
  prune();
  if (auto it = find(kind, object); it != layers_.end()) it->leaving = true;
}

void UILayerStack::pop(Kind kind, const rt::SceneObject* object) {
  prune();
  if (auto it = find(kind, object); it != layers_.end()) layers_.erase(it);
}

// A destroyed object's handle reads empty at once, before its onDisable (at the frame's end)
// pops it: such a layer is already gone.
void UILayerStack::prune() const {
  // Const queries prune too, which is why layers_ is mutable.
  std::erase_if(layers_, [](const Layer& l) { return l.withObject && !l.object; });
}

bool UILayerStack::has(Kind kind) const {
  prune();
  return std::any_of(layers_.begin(), layers_.end(), [kind](const Layer& l) { return !l.leaving && l.kind == kind; });
}

bool UILayerStack::has(Kind kind, const rt::SceneObject& object) const {
  prune();
  return std::any_of(layers_.begin(), layers_.end(),
                     [&](const Layer& l) { return !l.leaving && same(l, kind, &object); });
}

bool UILayerStack::holds(const rt::SceneObject& object) const {
  prune();
  return std::any_of(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.object.get() == &object; });
}

const rt::SceneObject* UILayerStack::layerOf(const rt::SceneObject& object) const {
  for (const rt::SceneObject* o = &object; o; o = o->parent())
    if (holds(*o)) return o;
  return nullptr;
}

bool UILayerStack::coversBoard() const {
  prune();
  return std::any_of(layers_.begin(), layers_.end(), [](const Layer& l) {
    return !l.leaving && (l.kind == Kind::Window || l.kind == Kind::Dialog || l.kind == Kind::Loading ||
                          l.kind == Kind::FullScreenAd);
  });
}

std::vector<UILayerStack::Layer> UILayerStack::layers() const {
  prune();
  std::vector<Layer> up;
  for (const Layer& l : layers_)
    if (!l.leaving) up.push_back(l);
  return up;
}

// The pointer goes into layers_, so use it before the next push, pop or pruning query.
const UILayerStack::Layer* UILayerStack::top() const {
  prune();
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
    if (!it->leaving) return &*it;
  return nullptr;
}

void UILayerStack::update() {
  rt::PauseState& pause = runtime().pauseState();
  // A leaving window no longer counts, so the pause ends as the last window starts to fade.
  if (pause.pausedByPlayer() && !has(Kind::Window)) pause.setPaused(false);
}
