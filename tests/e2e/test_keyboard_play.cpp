// The whole game with the keyboard alone, on the real app headless: the script sends only
// key, type, wait and dump. The driver reads STATE (focus, cards) to plan the key presses:
// sign up (Tab to an avatar, Space, Tab to the name, type it, Enter), close the tutorial with
// Enter, pause with Tab + Enter and resume with Enter, and clear the board with the arrows
// and Space, at a portrait and a landscape size. On the way the focus ring is measured on
// screenshots, on a card, on a button, in a window and in a dialog: it is drawn, and one of its
// two bands stands out by 3:1 or more against what lies around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "Pixels.h"

using e2e::FlowDriver;
using e2e::hasWindow;
using nlohmann::json;

namespace {

std::string focusOf(const json& s) { return s.at("focus").is_string() ? s["focus"].get<std::string>() : ""; }

std::string status(const json& s) { return s.at("hud").at("status").get<std::string>(); }

bool dealtFaceDown(const json& s) { return e2e::allCardsFaceDown(s); }

// Presses `key` until the focus is on `target` (at most `limit` presses); the focus reached.
std::string pressUntil(FlowDriver& app, const std::string& key, const std::string& target, int limit = 30) {
  std::string at;
  for (int i = 0; i < limit && at != target; ++i) {
    app.send("key " + key + "\n");
    at = focusOf(app.dump());
  }
  return at;
}

// Rows of the board: the cards that share the first column's left edge.
int rowsOf(const json& s) {
  const auto& cards = s.at("layout").at("cards");
  int rows = 0;
  for (const auto& c : cards)
    if (c["rect"][0] == cards[0]["rect"][0]) ++rows;
  return rows;
}

// Arrow presses from one cell to another (cells run column by column from the bottom-left).
std::string arrowsBetween(int from, int to, int rows) {
  std::string keys;
  const int dc = to / rows - from / rows, dr = to % rows - from % rows;
  for (int i = 0; i < std::abs(dc); ++i) keys += dc > 0 ? "key right\n" : "key left\n";
  for (int i = 0; i < std::abs(dr); ++i) keys += dr > 0 ? "key up\n" : "key down\n";
  return keys;
}

int cellOf(const std::string& focus) { return focus.rfind("cell:", 0) == 0 ? std::stoi(focus.substr(5)) : -1; }

// The ring's bands (the game's style: light #FFE27A inside dark #142033).
constexpr std::uint32_t kLight = 0xFFE27A, kDark = 0x142033;

// The rect [x, y, w, h] of what has the focus: a control of layout.controls or a card.
json focusedRect(const json& s) {
  const std::string f = focusOf(s);
  if (cellOf(f) >= 0) {
    for (const auto& c : s["layout"]["cards"])
      if (c["cell"] == cellOf(f)) return c["rect"];
  }
  for (const auto& c : s["layout"]["controls"])
    if (c["name"] == f) return c["rect"];
  return json();
}

// From the middle of each side of the focused rect outwards: the light band, then the dark
// band, then what lies around the ring, which one of the bands must stand out against.
void checkRing(FlowDriver& app, const std::string& what) {
  SCOPED_TRACE(what);
  const json s = app.dump();
  const json r = focusedRect(s);
  ASSERT_TRUE(r.is_array()) << focusOf(s);
  const char* bin = std::getenv("MEMORY_BINARY_DIR");
  const auto dir = std::filesystem::path(bin ? bin : ".") / "layout-screenshots";
  std::filesystem::create_directories(dir);
  const auto png = dir / ("focus-" + what + "-" + std::to_string(s["screen"]["width"].get<int>()) + ".png");
  app.send("screenshot " + png.string() + "\n");
  app.dump();
  const e2e::Pixels p = e2e::readPng(png);
  ASSERT_FALSE(p.empty());
  const int x0 = static_cast<int>(r[0].get<double>()), y0 = static_cast<int>(r[1].get<double>());
  const int x1 = static_cast<int>(r[0].get<double>() + r[2].get<double>()), y1 = static_cast<int>(r[1].get<double>() + r[3].get<double>());
  struct Side {
    const char* name;
    int x, y, dx, dy;
  };
  const Side sides[] = {{"left", x0, (y0 + y1) / 2, -1, 0}, {"right", x1 - 1, (y0 + y1) / 2, 1, 0},
                        {"top", (x0 + x1) / 2, y0, 0, -1}, {"bottom", (x0 + x1) / 2, y1 - 1, 0, 1}};
  for (const auto& side : sides) {
    int x = side.x, y = side.y, step = 0;
    auto inside = [&] { return x >= 0 && y >= 0 && x < p.width && y < p.height; };
    auto walkWhile = [&](auto keepGoing) {
      while (inside() && keepGoing(p.at(x, y)) && step < 40) x += side.dx, y += side.dy, ++step;
    };
    walkWhile([](std::uint32_t c) { return c != kLight; });  // the gap, if any (a card's cell)
    const int lightFrom = step;
    walkWhile([](std::uint32_t c) { return c == kLight; });
    const int darkFrom = step;
    walkWhile([](std::uint32_t c) { return c == kDark; });
    EXPECT_GE(darkFrom - lightFrom, 2) << side.name << ": no light band";
    EXPECT_GE(step - darkFrom, 2) << side.name << ": no dark band";
    if (!inside()) continue;  // the ring reaches the screen's edge
    const std::uint32_t around = p.at(x, y);
    EXPECT_GE(std::max(e2e::contrast(around, kLight), e2e::contrast(around, kDark)), 3.0)
        << side.name << " against #" << std::hex << around;
  }
}

void playWithKeysOnly(const std::string& window) {
  e2e::DataDir data("keys-" + window);
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "5", "--window", window,
                  "--script", "-"});

  // Sign-up.
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 1.3\n"));  // the avatar strip's glide
  EXPECT_TRUE(app.dump()["focus"].is_null());
  ASSERT_EQ(pressUntil(app, "tab", "Avatar1"), "Avatar1");
  ASSERT_TRUE(app.send("key space\n"));
  ASSERT_EQ(pressUntil(app, "tab", "NameInput"), "NameInput");
  ASSERT_TRUE(app.send("type Kira Keys\nkey enter\n"));

  // The first-run tutorial takes the focus on its button; Enter closes it.
  json s = app.waitFor([](const json& st) { return hasWindow(st, "TutorialWindow"); });
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["hud"]["name"], "Kira");
  EXPECT_EQ(s["prefs"]["avatarIndex"], 1);
  ASSERT_TRUE(app.send("wait 0.3\n"));
  EXPECT_EQ(focusOf(app.dump()), "TutorialCloseButton");
  ASSERT_TRUE(app.send("key enter\nwait 0.3\n"));
  s = app.waitFor(dealtFaceDown, 10);
  ASSERT_TRUE(s.is_object());
  ASSERT_FALSE(hasWindow(s, "TutorialWindow"));
  ASSERT_TRUE(app.send("wait 0.45\n"));  // the turn-back flip

  const auto byName = e2e::pairsOf(s);
  const int rows = rowsOf(s);
  ASSERT_GT(rows, 0);

  // The first arrow takes the top-left cell.
  ASSERT_TRUE(app.send("key down\n"));
  int at = cellOf(focusOf(app.dump()));
  ASSERT_EQ(at, rows - 1);
  checkRing(app, "card");

  int pairs = 0;
  for (const auto& [name, cells] : byName) {
    ASSERT_EQ(cells.size(), 2u) << name;
    for (int cell : cells) {
      ASSERT_TRUE(app.send(arrowsBetween(at, cell, rows) + "key space\n"));
      at = cell;
    }
    ASSERT_EQ(cellOf(focusOf(app.dump())), at);
    ASSERT_TRUE(app.send("wait 0.45\n"));
    if (++pairs != 3) continue;

    // Pause: Tab to the pause button, Enter; the window takes the focus on Resume, and a key
    // meant for the board does nothing there.
    ASSERT_EQ(pressUntil(app, "tab", "PauseButton"), "PauseButton");
    checkRing(app, "button");
    ASSERT_TRUE(app.send("key enter\nwait 0.4\n"));
    s = app.dump();
    ASSERT_TRUE(hasWindow(s, "PauseWindow"));
    EXPECT_TRUE(s["pause"]["paused"].get<bool>());
    EXPECT_EQ(focusOf(s), "ResumeButton");
    checkRing(app, "window");
    const std::size_t left = s["cards"].size();
    ASSERT_TRUE(app.send("key enter\nwait 0.4\n"));
    s = app.dump();
    EXPECT_FALSE(hasWindow(s, "PauseWindow"));
    EXPECT_FALSE(s["pause"]["paused"].get<bool>());
    EXPECT_EQ(s["cards"].size(), left);
    EXPECT_EQ(focusOf(s), "PauseButton");  // back where it was before the window
    // The first arrow goes back to the card focused last.
    ASSERT_TRUE(app.send("key up\n"));
    ASSERT_EQ(cellOf(focusOf(app.dump())), at);
  }
  s = app.dump();
  EXPECT_EQ(status(s), "You Won");
  EXPECT_TRUE(s["cards"].empty());
  // A cleared cell keeps the focus; turning it does nothing.
  ASSERT_TRUE(app.send("key space\n"));
  s = app.dump();
  EXPECT_EQ(cellOf(focusOf(s)), at);
  EXPECT_EQ(status(s), "You Won");

  // Escape offers to quit: the dialog takes the focus on its default, the safe choice (Cancel;
  // Quit is destructive), and an ad that comes with it goes with Escape first.
  ASSERT_TRUE(app.send("key back\nwait 1\n"));
  if (app.dump()["ads"]["showing"].get<bool>()) {
    ASSERT_TRUE(app.send("key back\nwait 0.6\n"));
  }
  s = app.dump();
  ASSERT_TRUE(s["dialog"]["showing"].get<bool>());
  EXPECT_EQ(focusOf(s), "DialogNoButton");
  checkRing(app, "dialog");
  EXPECT_EQ(app.finish(), 0);
}

}  // namespace

TEST(KeyboardPlay, AWholeGameWithKeysOnlyInPortrait) { playWithKeysOnly("540x960"); }

TEST(KeyboardPlay, AWholeGameWithKeysOnlyInLandscape) { playWithKeysOnly("1280x720"); }
