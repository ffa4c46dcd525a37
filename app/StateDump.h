// The automation script's `dump` record: one JSON object built from named sections that the
// scene set-up registers (screens, windows, dialog, hud, cards, prefs, coins, xp...). A section
// added again under the same name replaces the earlier one; sections come out in name order.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

class StateDump {
 public:
  using Section = std::function<nlohmann::json()>;

  void addSection(const std::string& name, Section section);
  void removeSection(const std::string& name);
  bool hasSection(const std::string& name) const { return sections_.count(name) != 0; }

  nlohmann::json collect() const;
  // collect() on one line, as the STATE line carries it.
  // Text that is not valid UTF-8 comes out with replacement characters instead of failing.
  std::string line() const { return collect().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

 private:
  std::map<std::string, Section> sections_;
};

// Hooks the scene set-up fills in for the script's commands that need game knowledge.
struct AppHooks {
  StateDump state;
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
