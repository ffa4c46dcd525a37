#include "runtime/Button.h"

#include "runtime/AlphaGroup.h"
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

void Button::click() {
  if (!interactable_ || !isActiveAndEnabled() || !interactableInHierarchy(sceneObject())) return;
  onClick.raise();
}

}  // namespace rt
