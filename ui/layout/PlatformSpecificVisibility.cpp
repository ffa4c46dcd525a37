// Desktop builds other than the Mac have no entry of their own and count as UNKOWN.
#include "ui/layout/PlatformSpecificVisibility.h"

#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

// With no default case, a compiler that checks enum switches can point out a platform added later;
// the return after the switch covers values outside the enum.
Platform PlatformSpecificVisibility::fromRuntime(rt::RuntimePlatform platform) {
  switch (platform) {
    case rt::RuntimePlatform::Android: return Platform::ANDROID;
    case rt::RuntimePlatform::IPhonePlayer: return Platform::IOS;
    case rt::RuntimePlatform::OSXPlayer: return Platform::MAC;
    case rt::RuntimePlatform::LinuxPlayer:
    case rt::RuntimePlatform::WindowsPlayer: return Platform::UNKOWN;
  }
  return Platform::UNKOWN;
}

// No entry stays distinct from an entry that hides: with {ANDROID, false} and {ANDROID, true},
// ANDROID gives false and IOS gives nullopt.
std::optional<bool> PlatformSpecificVisibility::visibilityFor(const std::vector<PlatformData>& platforms,
                                                              Platform running) {
  for (const auto& entry : platforms)
    if (entry.platform == running) return entry.isVisible;
  return std::nullopt;
}

void PlatformSpecificVisibility::awake() {
  sceneObject().setActive(true);
  auto& rt = runtime();
  auto running = rt.hasDevice() ? fromRuntime(rt.device().platform())
                                : fromRuntime(rt::SystemDevice::buildPlatform());
  // The condition tests whether an entry was found, not its value, so a found false still reaches
  // setActive and hides the object.
  if (auto visible = visibilityFor(platforms, running)) sceneObject().setActive(*visible);
}
