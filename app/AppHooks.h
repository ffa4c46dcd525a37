// What the scene set-up hands the automation script: the STATE record that `dump` prints (its
// sections provided by their owners while they live, see core/StateRegistry.h) and the hooks
// for the script's commands that need game knowledge. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/StateRegistry.h"

namespace app {

struct AppHooks {
  state::Registry state;
  // The app-wide sections (the runtime's clock, screen and scene, the player's preferences),
  // provided for the whole run.
  std::vector<state::Registration> appSections;
  std::optional<std::uint64_t> seed;  // --seed: for the shuffle source and each deal's generator
  // Taps the card view at grid cell K; false with a reason when there is none.
  std::function<bool(int cell, std::string& why)> tapCell;
  // Acts on the screen reader's node `id` (a control's name or "cell:K") as its activation does.
  std::function<bool(const std::string& id, std::string& why)> accessActivate;
  // The pixel size the renderer draws `text` at in a w x h box when asked for `size` (STATE
  // layout's "drawn"); set by main once the renderer exists.
  std::function<int(const std::string& text, int size, bool bold, bool wrap, int w, int h, bool ellipsis)> textFit;
};

}  // namespace app
