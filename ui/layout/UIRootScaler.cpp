/*
 * Sets only the height of the scaler's reference resolution, and keeps its width. Start applies it
 * once; after that each frame compares the camera's aspect with the last one handled and reapplies
 * on a difference.
 */
#include "ui/layout/UIRootScaler.h"

#include "runtime/Log.h"
#include "runtime/SceneObject.h"
#include "runtime/UIScaler.h"

int UIRootScaler::heightFor(float aspect, int tenXNin, int tenXSixten, int fourXThree) {
  if (aspect > 1.6f) return tenXNin;
  // Exact equality works for a ratio such as 1920 / 1200, which rounds to the same float as 1.6f.
  if (aspect == 1.6f) return tenXSixten;
  return fourXThree;
}

void UIRootScaler::start() { apply(); }

void UIRootScaler::update() {
  if (uiCam && uiCam->aspect() != appliedAspect_) apply();
}

void UIRootScaler::apply() {
  auto* scaler = sceneObject().getComponent<rt::UIScaler>();
  // Returns before the aspect is recorded, so a camera assigned later still differs from the
  // initial -1 and triggers apply from update.
  if (!uiCam) {
    rt::Log::error("Assign the UI Camera to uiCam field");
    return;
  }
  appliedAspect_ = uiCam->aspect();  // an error below is logged once, not every frame
  if (!scaler) {
    rt::Log::error("UIRootScaler needs a UIScaler on its object");
    return;
  }
  int height = heightFor(appliedAspect_, tenXNinHeight, tenXSixtenHeight, fourXThreeHeight);
  if (height <= 0) {
    rt::Log::error("UIRootScaler: reference height must be positive");
    return;
  }
  scaler->setReferenceResolution({scaler->referenceResolution().x, static_cast<float>(height)});
}
