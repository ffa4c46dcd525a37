// PauseMode: how a scene object, a scheduled call or a tween behaves while the game is paused
// (PauseState::paused()). Pausable ones stop: their calls do not run and their time does not
// pass, so they go on from where they stood once the pause ends. Always ones run on. Inherit
// takes the mode of the parent object (for a call or a tween: of its owner's object); at the
// root it means Always, so only what is marked stops.
#pragma once

#include <cstdint>

namespace rt {

enum class PauseMode : std::uint8_t { Inherit, Pausable, Always };

}  // namespace rt
