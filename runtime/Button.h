// Button: raises onClick when a press that began on it is released over it, while it is
// interactable (its own flag and every enclosing AlphaGroup's). While held its target image is
// drawn darker (pressedTint), while the mouse is over it a little darker (hoverTint). Needs a raycast target on its
// object or below it (usually its target Image). Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Image.h"
#include "runtime/PointerHandler.h"

namespace rt {

class Button : public Component, public PointerHandler {
 public:
  Event<Button> onClick;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  Image* targetImage() const { return target_.get(); }
  void setTargetImage(Image* image) { target_ = Handle<Image>(image); }
  bool pressed() const { return pressed_; }
  bool hovered() const;

  static constexpr Color pressedTint{0.72f, 0.72f, 0.72f, 1};
  static constexpr Color hoverTint{0.87f, 0.87f, 0.87f, 1};

  // Raises onClick as a tap would (scripts); nothing when not interactable or not active.
  void click();
  // Whether the latest click() raised onClick (false before the first): what a tap's shared
  // feedback asks after the click, when the press may already have closed the button's window.
  bool lastClickTaken() const { return lastClickTaken_; }

  void awake() override;
  void onDisable() override;
  void update() override;
  void onPointerDown(const PointerEvent&) override { pressed_ = true; }
  void onPointerUp(const PointerEvent&) override { pressed_ = false; }
  void onPointerClick(const PointerEvent&) override { click(); }

 private:
  Handle<Image> target_;
  bool interactable_ = true;
  bool pressed_ = false;
  bool lastClickTaken_ = false;
};

// True when no enabled AlphaGroup at or above `object` has interactable false.
bool interactableInHierarchy(const SceneObject& object);

}  // namespace rt
