/*
 * Turns a haptic kind into its text form. The views refer to string literals, so they never
 * dangle, and a value outside the enumerators gives "Unknown".
 */
#include "runtime/Haptics.h"

namespace haptics {

std::string_view name(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return "Selection";
    case HapticKind::Success: return "Success";
    case HapticKind::Warning: return "Warning";
    case HapticKind::Failure: return "Failure";
    case HapticKind::LightImpact: return "LightImpact";
    case HapticKind::MediumImpact: return "MediumImpact";
    case HapticKind::HeavyImpact: return "HeavyImpact";
  }
  return "Unknown";
}

}  // namespace haptics
