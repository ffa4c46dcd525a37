// The STATE sections whose owners come and go (with the game scene, or once a service wakes),
// declared with the form each shows while no owner provides it, so that every STATE line has
// the same keys from the first frame on. The owners provide the live values themselves.
// Main thread only.
#pragma once

#include "core/StateRegistry.h"

namespace app {

void declareOwnedSections(state::Registry& registry);

}  // namespace app
