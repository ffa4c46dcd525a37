// The load is a delayed call on this component, so a boot scene torn down early loads nothing.
#include "ui/layout/UIBootScene.h"

#include "core/ExtensionUtils.h"
#include "runtime/Runtime.h"

void UIBootScene::awake() {
  ExtensionUtils::InvokeDelayed(
      this, [this] { runtime().scenes().loadSceneAsync(kNextSceneIndex); }, loadDelay_);
}
