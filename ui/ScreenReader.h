// ScreenReader: the screen in words, for a player who cannot see it.
//
// It describes what can be reached now, as the keyboard reaches it (the top layer only): each
// control in reading order with what it says (its caption, else the caption beside it, else its
// meaning) and, when the board is on that layer, each cell by row (top to bottom) and column,
// named as a sighted player sees it ("Row 2, column 3, face down", "Queen of hearts", or empty
// once its pair has gone). A changed description goes to the device's accessible-tree hook (the
// page mirrors it for the browser's screen reader), which can activate any of it again as a tap.
//
// It also announces what happens, through the device's speech: a card turned, a match or a miss
// with the score, the time left at each ten seconds, the game's status line, and each dialog and
// toast as it shows. `speaking` decides whether they are spoken (the desktop's setting; the page
// always hands them to its live region). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/StateRegistry.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/KeyboardFocus.h"
#include "ui/UILayers.h"

class MemoryCardGame;
class UICard;

// STATE "access", provided while the reader is enabled: describe(), with the announcements
// spoken so far (the device keeps the last 32) and how many there have been.
struct AccessState {
  static constexpr const char* kName = "access";
  nlohmann::json description;
  std::vector<std::string> spoken;
  std::uint64_t spokenCount = 0;
};
void to_json(nlohmann::json& out, const AccessState& a);

class ScreenReader : public rt::Component {
 public:
  struct Node {
    std::string id;    // the control's object name, or "cell:K"
    std::string role;  // "button", "switch", "textbox" or "cell"
    std::string name;  // what it says
    std::string value;  // a text box's text
    ScreenBox box;
    std::optional<bool> checked;  // a switch's state
    int row = 0, column = 0;      // a cell's, from 1
  };

  rt::Handle<KeyboardFocus> focus;
  rt::Handle<MemoryCardGame> board;
  // Whether announcements are spoken now; empty: always.
  std::function<bool()> speaking;
  state::Registry* stateRegistry = nullptr;  // where "access" goes; none: nowhere

  // What can be reached now, scanned afresh.
  std::vector<Node> nodes();
  // nodes() as JSON: {"layer", "rows", "columns", "nodes": [{id, role, name, rect, ...}]}.
  nlohmann::json describe();
  // Taps the control or cell `id` names if it can be reached now; false with a reason if not.
  bool activate(const std::string& id, std::string& why);

  // A card's face in words ("Queen of hearts").
  static std::string faceName(const UICard& card);

  void start() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  std::vector<Node> nodesOf(const KeyboardFocus::Reach& reach);
  void announce(const std::string& text);
  void watchDialog();

  std::vector<rt::Subscription> subscriptions_;
  std::vector<rt::Handle<UICard>> named_;       // turned and named, not judged yet
  std::vector<rt::Handle<UICard>> namedEarly_;  // named at their judgement, before their flip ended
  std::string lastTree_;
  bool dialogShowing_ = false;
  std::string toastShown_;
  int lastScore_ = 0;
  state::Registration stateSection_;
};
