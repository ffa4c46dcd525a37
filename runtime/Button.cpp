/*
 * Gates clicks and tints the target image by the same test: the button's own flag plus a walk from
 * its object up to the root, looking for a blocking AlphaGroup.
 */
#include "runtime/Button.h"

#include "runtime/AlphaGroup.h"
#include "runtime/Input.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace rt {

bool interactableInHierarchy(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<AlphaGroup*>(c.get()); g && g->enabled() && !g->interactable())
        return false;
  return true;
}

void Button::awake() {
  if (!target_) setTargetImage(sceneObject().getComponent<Image>());
}

bool Button::hovered() const {
  auto* rt = Runtime::currentOrNull();
  return rt && rt->input().hovered() == this;
}

void Button::update() {
  if (auto* image = target_.get()) {
    const bool live = interactable_ && interactableInHierarchy(sceneObject());
    image->setStateTint(live && pressed_ ? pressedTint : live && hovered() ? hoverTint : Color{});
  }
}

void Button::onDisable() {
  pressed_ = false;
  if (auto* image = target_.get()) image->setStateTint({});
}

void Button::click() {
  // Stored before the event is raised: a listener may deactivate this object, and testing
  // afterwards would then give false for a click that was taken.
  lastClickTaken_ = interactable_ && isActiveAndEnabled() && interactableInHierarchy(sceneObject());
  if (lastClickTaken_) onClick.raise();
}

}  // namespace rt
