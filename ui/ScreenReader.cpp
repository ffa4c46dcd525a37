/*
 * Describes the screen as a flat list of controls, texts and board cells, publishes it to the
 * device as JSON, and speaks what happens in the game. Both describe() and activate() start from
 * what the keyboard focus can reach at that moment, so the tree and the presses follow the same
 * limits. start() subscribes to the game's events, which speak through announce(); update()
 * watches dialogs and toasts by polling and publishes the tree when it has changed. Enabling the
 * component also offers the same description, with the spoken texts, to the state registry.
 */
#include "ui/ScreenReader.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "cardgame/GameManager.h"
#include "cardgame/MemoryCardGame.h"
#include "cardgame/UICard.h"
#include "runtime/Button.h"
#include "runtime/Device.h"
#include "runtime/Runtime.h"
#include "runtime/TextInput.h"
#include "runtime/TextLabel.h"
#include "runtime/Translator.h"
#include "runtime/UIWalk.h"
#include "ui/Dialog.h"
#include "ui/DialogBox.h"
#include "ui/KeyboardFocus.h"
#include "ui/SwitchControl.h"

namespace {

// The first text a label at or under `o` shows.
std::string textUnder(const rt::SceneObject& o) {
  // An inactive object hides everything under it, so switched-off captions are not read.
  if (!o.activeSelf()) return {};
  if (auto* l = o.getComponent<rt::TextLabel>(); l && l->enabled() && !l->text().empty()) return l->text();
  for (const auto& child : o.children())
    if (auto t = textUnder(*child); !t.empty()) return t;
  return {};
}

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The meaning of a control that shows only a picture, by its name.
std::string meaningOf(const std::string& name) {
  struct Known {
    std::string_view name;
    // A function and not a string, because the table is static: the translation is looked up at
    // each call and follows a change of language.
    std::string (*text)();
  };
  static const Known known[] = {
      {"PauseButton", [] { return rt::tr("Pause"); }},
      {"DailyButton", [] { return rt::tr("Daily deal"); }},
      {"StatisticsButton", [] { return rt::tr("Statistics"); }},
      {"ReminderToggle", [] { return rt::tr("Reminder"); }},
      {"RowTap", [] { return rt::tr("Show player"); }},
      {"LanguageButton", [] { return rt::tr("Language"); }},
      {"AccountButton", [] { return rt::tr("Account"); }},
      {"SettingsShopButton", [] { return rt::tr("Shop"); }},
  };
  for (const auto& k : known)
    if (name == k.name) return k.text();
  // The digit test keeps names such as "AvatarFrame" out and gives stoi a number to start on.
  // Numbers in names count from zero, so "Avatar0" reads as "Avatar 1".
  for (std::string_view prefix : {"SettingsAvatar", "Avatar"})
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
      return rt::fill(rt::tr("Avatar {n}"), {{"n", rt::num(std::stoi(name.substr(prefix.size())) + 1)}});
  if (endsWith(name, "CloseButton")) return rt::tr("Close");
  // Compared by its start, since leaderboard cells add their position to the name, as in
  // "WatchButton12".
  if (name.compare(0, 11, "WatchButton") == 0) return rt::tr("Watch");
  // Else the name in words: "ShareButton" -> "Share".
  std::string words;
  std::string_view n = name;
  for (std::string_view cut : {"Button", "Toggle"})
    if (endsWith(n, cut)) n.remove_suffix(cut.size());
  // A capital after the first letter becomes a space and a small letter: "NewGameButton" is cut to
  // "NewGame" and reads "New game". This fallback is not translated.
  for (char c : n) {
    if (std::isupper(static_cast<unsigned char>(c)) && !words.empty()) words += ' ';
    words += words.empty() ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return words;
}

// The caption shown beside a control: one named after it on its layer ("MusicToggleCaption"),
// or the "Caption" of the row it stands in ("MusicToggleRow").
const rt::SceneObject* captionOf(const rt::SceneObject& control, const rt::SceneObject& layer) {
  const auto* parent = control.parent();
  if (!parent) return nullptr;
  if (parent->name() == control.name() + "Row") return parent->findChild("Caption");
  return layer.findDescendant(control.name() + "Caption");
}

std::string labelOf(const rt::SceneObject& control, const rt::SceneObject& layer) {
  // The control's own text wins, then the caption beside it, and its object name serves only when
  // neither shows any text.
  if (auto t = textUnder(control); !t.empty()) return t;
  if (const auto* caption = captionOf(control, layer))
    if (auto t = textUnder(*caption); !t.empty()) return t;
  return meaningOf(control.name());
}

// Gives x, y, width and height. Rounding to tenths keeps most tiny shifts from changing the JSON
// that update() compares.
nlohmann::json rectOf(const ScreenBox& b) {
  auto tenth = [](float v) { return std::round(v * 10) / 10; };
  return {tenth(b.x0), tenth(b.y0), tenth(b.width()), tenth(b.height())};
}

}  // namespace

std::string ScreenReader::faceName(const UICard& card) {
  using CardGame::CardRank;
  using CardGame::CardSuit;
  const auto& c = card.card();
  // Either field marks a joker. This comes first because the defaults below would read one as a
  // number or as spades.
  if (c.rank() == CardRank::Jocker || c.suit() == CardSuit::Jocker) return rt::tr("Joker");
  std::string rank;
  switch (c.rank()) {
    case CardRank::Jack: rank = rt::tr("Jack"); break;
    case CardRank::Queen: rank = rt::tr("Queen"); break;
    case CardRank::King: rank = rt::tr("King"); break;
    case CardRank::Ace: rank = rt::tr("Ace"); break;
    default: rank = rt::num(static_cast<int>(c.rank())); break;
  }
  std::string suit;
  switch (c.suit()) {
    case CardSuit::Club: suit = rt::tr("clubs"); break;
    case CardSuit::Diamond: suit = rt::tr("diamonds"); break;
    case CardSuit::Heart: suit = rt::tr("hearts"); break;
    default: suit = rt::tr("spades"); break;
  }
  return rt::fill(rt::tr("{rank} of {suit}"), {{"rank", rank}, {"suit", suit}});
}

std::vector<ScreenReader::Node> ScreenReader::nodes() {
  auto* keys = focus.get();
  return keys ? nodesOf(keys->reachable()) : std::vector<Node>{};
}

// Builds the list in three steps: the controls, then the loose texts sorted in among them, then
// the board's cells. The cells are added after the sort, so they stay last and in cell order.
std::vector<ScreenReader::Node> ScreenReader::nodesOf(const KeyboardFocus::Reach& reach) {
  std::vector<Node> out;
  auto* keys = focus.get();
  for (const auto& [object, box] : reach.controls) {
    Node n;
    n.id = object->name();
    n.box = box;
    if (auto* input = object->getComponent<rt::TextInput>()) {
      n.role = "textbox";
      n.value = input->text();
      auto* hint = input->placeholder();
      // The hint names the box; what the player typed goes into value, so an empty box still has a
      // name.
      n.name = hint && !hint->text().empty() ? hint->text() : meaningOf(n.id);
    } else if (object->getComponent<SwitchControl>()) {
      n.role = "switch";
      n.name = labelOf(*object, *reach.layer);
      // The state is read from the picture: for "MusicToggle" it is whether "MusicToggleTickMark"
      // under "MusicToggleArt" is active. A switch without these parts counts as off.
      const auto* tick = object->findChild(n.id + "Art");
      tick = tick ? tick->findChild(n.id + "TickMark") : nullptr;
      n.checked = tick && tick->activeSelf();
    } else {
      n.role = "button";
      n.name = labelOf(*object, *reach.layer);
    }
    out.push_back(std::move(n));
  }
  // The layer's texts that no control holds (headings, the score, a window's lines), placed in
  // reading order among the controls.
  if (reach.layer) {
    // Captions are kept out of the loose texts, because labelOf() can already use them as the
    // names of their controls.
    std::vector<const rt::SceneObject*> captions;
    for (const auto& [object, box] : reach.controls)
      if (const auto* c = captionOf(*object, *reach.layer)) captions.push_back(c);
    // Labels inside the grid are skipped too, as the cards are described by their cells.
    const rt::SceneObject* grid = board && board->gameGrid ? &board->gameGrid->sceneObject() : nullptr;
    std::vector<rt::SceneObject*> roots;
    rt::walkUI(runtime(), roots, [&](const rt::UINode& node) {
      if (node.alpha <= 0) return;
      const rt::SceneObject& o = *node.object;
      auto* label = o.getComponent<rt::TextLabel>();
      if (!label || !label->enabled() || label->text().empty() || !keys || keys->layerAbove(o) != reach.layer) return;
      // The climb starts at the label itself and goes to the root, so a text nested at any depth
      // in a button, input, caption or the grid is dropped.
      for (const rt::SceneObject* up = &o; up; up = up->parent())
        if (up == grid || std::find(captions.begin(), captions.end(), up) != captions.end() || up->getComponent<rt::Button>() || up->getComponent<rt::TextInput>()) return;
      ScreenBox box = boundsOf(node.screenCorners());
      if (!clipTo(box, node.clip)) return;
      Node n;
      // The parent's name helps tell apart texts whose objects share a name, such as "Caption".
      n.id = (o.parent() ? o.parent()->name() + "/" : std::string()) + o.name();
      n.role = "text";
      n.name = label->text();
      n.box = box;
      out.push_back(std::move(n));
    });
    sortInReadingOrder(out, [](const Node& n) -> const ScreenBox& { return n.box; });
  }
  auto* b = board.get();
  if (reach.board && b) {
    const int rows = static_cast<int>(b->gridSize.y), columns = static_cast<int>(b->gridSize.x);
    for (int cell = 0; cell < rows * columns; ++cell) {
      Node n;
      n.id = "cell:" + std::to_string(cell);
      n.role = "cell";
      // With 4 rows, cell 0 is row 4, column 1, and cell 5 is row 3 (4 - 5 % 4), column 2 (5 / 4 +
      // 1).
      n.row = rows - cell % rows;  // cells count from the bottom-left, column by column
      n.column = cell / rows + 1;
      n.box = keys->boxOfCell(cell);
      const UICard* card = b->cardAt(cell);
      const auto where = [&](std::string text) {
        return rt::fill(std::move(text), {{"row", rt::num(n.row)}, {"column", rt::num(n.column)}});
      };
      if (!card || !card->sceneObject().activeInHierarchy() || !card->hasCard())
        n.name = where(rt::tr("Row {row}, column {column}, empty"));
      else if (card->cardFoldedDown())
        n.name = where(rt::tr("Row {row}, column {column}, face down"));
      else
        n.name = faceName(*card);
      out.push_back(std::move(n));
    }
  }
  return out;
}

nlohmann::json ScreenReader::describe() {
  auto list = nlohmann::json::array();
  auto* keys = focus.get();
  // The same four keys as the full answer, so a reader of the JSON needs no special case.
  if (!keys) return {{"layer", ""}, {"rows", 0}, {"columns", 0}, {"nodes", list}};
  const auto reach = keys->reachable();
  for (const auto& n : nodesOf(reach)) {
    nlohmann::json j{{"id", n.id}, {"role", n.role}, {"name", n.name}, {"rect", rectOf(n.box)}};
    if (n.role == "textbox") j["value"] = n.value;
    // checked is set for a switch that is off as well, so false is written out; other roles leave
    // the key away.
    if (n.checked) j["checked"] = *n.checked;
    if (n.role == "cell") {
      j["row"] = n.row;
      j["column"] = n.column;
    }
    list.push_back(std::move(j));
  }
  const auto* b = reach.board ? board.get() : nullptr;
  return {{"layer", reach.layer ? reach.layer->name() : std::string()},
          {"rows", b ? static_cast<int>(b->gridSize.y) : 0},
          {"columns", b ? static_cast<int>(b->gridSize.x) : 0},
          {"nodes", list}};
}

bool ScreenReader::activate(const std::string& id, std::string& why) {
  auto* keys = focus.get();
  if (!keys) {
    why = "no keyboard focus to act through";
    return false;
  }
  // Asked afresh, so an id taken from an older tree is refused once its control or the board is
  // out of reach.
  const auto reach = keys->reachable();
  if (id.rfind("cell:", 0) == 0) {
    const int cell = std::atoi(id.c_str() + 5);
    auto* b = board.get();
    if (!reach.board || !b || cell < 0 || cell >= static_cast<int>(b->gridSize.x * b->gridSize.y)) {
      why = "the board cannot be reached now: " + id;
      return false;
    }
    keys->pressCell(cell);
    return true;
  }
  for (const auto& [object, box] : reach.controls)
    if (object->name() == id) {
      keys->press(object);
      return true;
    }
  why = "no control " + id + " can be reached now";
  return false;
}

void ScreenReader::announce(const std::string& text) {
  // An unset speaking callback means speech is on.
  if (text.empty() || (speaking && !speaking()) || !runtime().hasDevice()) return;
  runtime().device().speak(text);
}

// A card's selection and the judging of its pair can come in either order. Whichever comes first
// speaks the face and notes the card, in named_ or namedEarly_; the other finds the note, removes
// it and stays quiet. So each list holds only cards still waiting for their second event.
void ScreenReader::start() {
  subscriptions_.push_back(UICard::onCardSelectedEvent.add([this](UICard* card) {
    if (!card || !card->hasCard()) return;
    // Named already when its pair was judged first.
    auto early = std::find_if(namedEarly_.begin(), namedEarly_.end(), [card](const auto& h) { return h.get() == card; });
    if (early != namedEarly_.end()) {
      namedEarly_.erase(early);
      return;
    }
    named_.emplace_back(card);
    announce(faceName(*card));
  }));
  // The match event carries no score, so the last one received is kept for it. An update that
  // arrives after the match event is not in that announcement.
  subscriptions_.push_back(GameManager::onScoreUpdateEvent.add([this](float score) { lastScore_ = static_cast<int>(score); }));
  subscriptions_.push_back(GameManager::onCardMatchEvent.add([this](const GameManager::CardList& pair, bool isMatch) {
    // The pair is judged as the second flip ends, which may come before that card says its
    // face: a miss would turn it back unnamed.
    for (const auto& handle : pair) {
      UICard* card = handle.get();
      if (!card || !card->hasCard()) continue;
      auto named = std::find_if(named_.begin(), named_.end(), [card](const auto& h) { return h.get() == card; });
      if (named != named_.end()) {
        named_.erase(named);
        continue;
      }
      announce(faceName(*card));
      if (isMatch) namedEarly_.emplace_back(card);  // a match still ends its flip face up
    }
    const auto score = rt::num(lastScore_);
    announce(isMatch ? rt::fill(rt::tr("Match. Score {score}"), {{"score", score}})
                     : rt::fill(rt::tr("No match. Score {score}"), {{"score", score}}));
  }));
  subscriptions_.push_back(GameManager::onTimerTickEvent.add([this](float gameTimer, float left) {
    const int seconds = static_cast<int>(std::lround(left));
    // With a 60 second timer this speaks at 50, 40, 30, 20 and 10: the full time and zero are left
    // out.
    if (seconds > 0 && seconds % 10 == 0 && seconds < static_cast<int>(std::lround(gameTimer)))
      announce(rt::trn("{n} second left", "{n} seconds left", seconds));
  }));
  subscriptions_.push_back(GameManager::onStatusUpdateEvent.add([this](const std::string& status) { announce(status); }));
}

void ScreenReader::watchDialog() {
  const bool showing = DialogBox::showingDialog();
  // Only the change from hidden to showing speaks, or an open dialog would be read at each update.
  // Title "Paused" and body "Continue?" are read as "Paused. Continue?".
  if (showing && !dialogShowing_)
    if (auto* view = DialogBox::view()) {
      const auto& l = view->layout();
      std::string text = l.title ? l.title->text() : std::string();
      if (l.body && !l.body->text().empty()) text += (text.empty() ? "" : ". ") + l.body->text();
      announce(text);
    }
  dialogShowing_ = showing;
  auto* view = DialogBox::view();
  const std::string toast = view && view->showingToast() && view->layout().toastText ? view->layout().toastText->text() : std::string();
  if (!toast.empty() && toast != toastShown_) announce(toast);
  // This becomes empty once the toast is gone, so the same text is spoken again when it is shown
  // anew.
  toastShown_ = toast;
}

void ScreenReader::update() {
  // Runs ahead of the checks below, so dialogs and toasts are spoken even when the device wants no
  // tree.
  watchDialog();
  if (!runtime().hasDevice()) return;
  auto& device = runtime().device();
  if (!device.wantsAccessibleTree()) return;
  // The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
  // throw, for example on a badly encoded name.
  std::string tree = describe().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (tree == lastTree_) return;
  lastTree_ = std::move(tree);
  device.publishAccessibleTree(lastTree_);
}

void ScreenReader::onDestroy() { subscriptions_.clear(); }

void to_json(nlohmann::json& out, const AccessState& a) {
  // The assignment replaces the whole value, so the spoken fields have to be added after it.
  out = a.description;
  out["spoken"] = a.spoken;
  out["spokenCount"] = a.spokenCount;
}

void ScreenReader::onEnable() {
  if (!stateRegistry) return;
  // The description is built when the callback runs, so it shows the screen of that moment,
  // whether or not the device wants a tree.
  stateSection_ = stateRegistry->provide([this] {
    AccessState out{describe(), {}, 0};
    if (runtime().hasDevice()) {
      out.spoken = runtime().device().spokenTexts();
      out.spokenCount = runtime().device().spokenCount();
    }
    return out;
  });
}

// The callback captures this, so the section is given up while the component is disabled.
void ScreenReader::onDisable() { stateSection_.reset(); }
