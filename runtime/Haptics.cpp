// Holds the one installed haptics service; the recording fallback keeps headless runs quiet.
#include "runtime/Haptics.h"

namespace haptics {
namespace {
// The local static is built on the first call, so there is a service whenever one is asked for.
std::unique_ptr<HapticsService>& slot() {
  static std::unique_ptr<HapticsService> installed = std::make_unique<RecordingHaptics>();
  return installed;
}
}  // namespace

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

HapticsService& service() { return *slot(); }

std::unique_ptr<HapticsService> install(std::unique_ptr<HapticsService> next) {
  // Replacing null here keeps the slot filled, which lets service() dereference it unchecked.
  if (!next) next = std::make_unique<RecordingHaptics>();
  auto old = std::move(slot());
  slot() = std::move(next);
  // The caller now owns the old service; references to it from service() last only as long as the
  // caller keeps it.
  return old;
}

}  // namespace haptics
