// The desktop's reduced-motion preference, read the way GTK programs read it: the
// gtk-enable-animations key of the user's GTK settings file (gtk-4.0's settings.ini, else
// gtk-3.0's, under $XDG_CONFIG_HOME or ~/.config). Animations switched off there means motion
// reduced. Empty when no file says either way.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// From the text of one settings.ini: true when [Settings] turns animations off, false when on.
std::optional<bool> reducedMotionFromGtkSettings(std::string_view ini);
// From the user's files, read at each call (the player may change it while the game runs).
std::optional<bool> desktopPrefersReducedMotion();

}  // namespace platform
