// PlatformSpecificVisibility: on creation shows its object, then applies the first entry of
// `platforms` that names the running platform (later entries for it are ignored); with no
// entry for it the object stays visible. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Device.h"

enum class Platform { UNKOWN = 0, IOS = 1, ANDROID = 2, MAC = 3, UWP = 4, WEBGL = 5 };

struct PlatformData {
  Platform platform = Platform::UNKOWN;
  bool isVisible = true;
};

class PlatformSpecificVisibility : public rt::Component {
 public:
  std::vector<PlatformData> platforms;

  void awake() override;

  static Platform fromRuntime(rt::RuntimePlatform platform);
  // The visibility the first matching entry gives, or none.
  static std::optional<bool> visibilityFor(const std::vector<PlatformData>& platforms, Platform running);
};
