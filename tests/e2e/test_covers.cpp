// Whole-app scenarios on the real binary, headless: under every kind of cover that can come
// during the face-up preview (a window, a dialog, the loading overlay, a full-screen ad) the
// rendered frame shows nothing of the cards' faces, and once the cover has gone the preview
// runs its whole second before the cards turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "FlowDriver.h"
#include "Pixels.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

struct Box {
  int x0, y0, x1, y1;
  bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Box boxOf(const json& r, int inset = 0) {
  const int x = static_cast<int>(r[0].get<double>()), y = static_cast<int>(r[1].get<double>());
  return {x + inset, y + inset, x + static_cast<int>(r[2].get<double>()) - inset,
          y + static_cast<int>(r[3].get<double>()) - inset};
}

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Whether card faces can be seen: where a card lies and no panel of the cover is drawn (a
// window's or a dialog's card; a layer over the whole screen is a translucent backdrop), a
// hidden board leaves the flat colour of the screen behind it, dimmed by the cover; a face (its
// ink, its edge against the felt) breaks that up. Counts the cards whose spot is not flat.
int cardsShowing(const e2e::Pixels& png, const json& state) {
  std::vector<Box> panels;
  for (const auto& layer : state["layout"]["layers"]) {
    const Box b = boxOf(layer["rect"]);
    const bool wholeScreen = b.x0 <= 0 && b.y0 <= 0 && b.x1 >= png.width && b.y1 >= png.height;
    if (layer["name"] != "AdBanner" && !wholeScreen) panels.push_back(b);
  }
  int showing = 0;
  for (const auto& card : state["layout"]["cards"]) {
    const Box b = boxOf(card["rect"], 2);
    std::map<std::uint32_t, int> counts;
    std::vector<std::uint32_t> seen;
    for (int y = std::max(0, b.y0); y < std::min(png.height, b.y1); ++y)
      for (int x = std::max(0, b.x0); x < std::min(png.width, b.x1); ++x) {
        bool underPanel = false;
        for (const auto& p : panels) underPanel = underPanel || p.holds(x, y);
        if (underPanel) continue;
        ++counts[png.at(x, y)];
        seen.push_back(png.at(x, y));
      }
    if (seen.empty()) continue;
    std::uint32_t mode = 0;
    int best = 0;
    for (const auto& [colour, n] : counts)
      if (n > best) best = n, mode = colour;
    int off = 0;
    for (auto c : seen) off += !near(c, mode, 16);
    if (off * 50 > static_cast<int>(seen.size())) ++showing;
  }
  return showing;
}

std::vector<std::string> args(const DataDir& dir) {
  return {"--headless", "--data-dir", dir.path().string(), "--seed", "5", "--window", "360x800", "--script", "-"};
}

bool allFaceUp(const json& s) {
  if (!s.contains("cards") || s["cards"].empty()) return false;
  for (const auto& c : s["cards"])
    if (c["faceDown"].get<bool>()) return false;
  return true;
}

// A screenshot now, with the STATE of the same frame.
json shoot(FlowDriver& app, const std::filesystem::path& png) {
  app.send("screenshot " + png.string() + "\n");
  return app.dump();
}

// The cover has just gone: the faces stay up for the preview's whole second, then turn.
void expectWholePreview(FlowDriver& app) {
  json s = app.waitFor([](const json& st) { return st["hud"]["covered"] == false; }, 5, 1.0 / 60);
  ASSERT_TRUE(s.is_object());
  ASSERT_TRUE(allFaceUp(s)) << "the preview still waits";
  app.send("wait 0.9\n");
  s = app.dump();
  EXPECT_TRUE(allFaceUp(s)) << "the faces stay up for the whole second";
  app.send("wait 0.2\n");
  EXPECT_TRUE(e2e::allCardsFaceDown(app.dump())) << "then they turn";
}

}  // namespace

// The same spots of two frames agree: what one draws there the other draws too.
bool sameUnderCards(const e2e::Pixels& a, const e2e::Pixels& b, const json& state) {
  if (a.width != b.width || a.height != b.height) return false;
  for (const auto& card : state["layout"]["cards"]) {
    const Box r = boxOf(card["rect"]);
    for (int y = std::max(0, r.y0); y < std::min(a.height, r.y1); ++y)
      for (int x = std::max(0, r.x0); x < std::min(a.width, r.x1); ++x)
        if (!near(a.at(x, y), b.at(x, y), 8)) return false;
  }
  return true;
}

TEST(Covers, NoFaceCanBeSeenUnderAnyCoverAndThePreviewRunsItsSecondAfter) {
  DataDir dir("covers");
  const auto shot = dir.path() / "shot.png";
  const auto before = dir.path() / "before.png";
  FlowDriver app(args(dir));
  ASSERT_TRUE(e2e::signUp(app, "Avatar0", "Tester"));
  const auto uncovered = [](const json& st) { return allFaceUp(st) && st["hud"]["covered"] == false; };

  // The uncovered preview shows its faces, and the measure sees them.
  json s = app.waitFor(uncovered, 30, 1.0 / 60);
  ASSERT_TRUE(s.is_object());
  s = shoot(app, shot);
  EXPECT_EQ(cardsShowing(e2e::readPng(shot), s), static_cast<int>(s["cards"].size()));

  {
    SCOPED_TRACE("a window: the first-run tutorial opens over the first preview");
    ASSERT_TRUE(app.waitFor([](const json& st) { return hasWindow(st, "TutorialWindow"); }, 5, 1.0 / 60).is_object());
    app.send("wait 0.4\n");
    s = shoot(app, shot);
    ASSERT_TRUE(allFaceUp(s));
    EXPECT_EQ(cardsShowing(e2e::readPng(shot), s), 0);
    app.send("wait 3\ntap TutorialCloseButton\n");
    expectWholePreview(app);
  }
  {
    SCOPED_TRACE("a full-screen ad: a restart asks for one, and the next deal comes under it");
    app.send("tap RestartButton\nwait 0.6\ntap DialogYesButton\n");
    s = app.waitFor([](const json& st) { return st["ads"]["showing"] == true; }, 3, 1.0 / 60);
    ASSERT_TRUE(s.is_object());
    ASSERT_TRUE(s["cards"].empty());
    app.send("wait 0.1\nscreenshot " + before.string() + "\n");
    ASSERT_TRUE(app.waitFor(allFaceUp, 3, 1.0 / 60).is_object());
    s = shoot(app, shot);
    ASSERT_EQ(s["ads"]["showing"], true);
    EXPECT_TRUE(sameUnderCards(e2e::readPng(before), e2e::readPng(shot), s)) << "the deal shows through the ad";
    app.send("wait 2\ntap AdCloseButton\n");
  }
  // A cover restarts the preview, so one that opens as soon as the last has gone comes while it
  // runs: a dialog, then the pause window, then (after a restart and its ad) the loading
  // overlay of a confirmed quit.
  const auto gone = [](const json& st) { return st["hud"]["covered"] == false; };
  const auto underCover = [&](const std::string& opens, const std::function<bool(const json&)>& shown) {
    ASSERT_TRUE(app.waitFor(gone, 5, 1.0 / 60).is_object());
    app.send(opens);
    json st = app.waitFor(shown, 3, 1.0 / 60);
    ASSERT_TRUE(st.is_object());
    app.send("wait 0.4\n");
    st = shoot(app, shot);
    ASSERT_TRUE(allFaceUp(st));
    EXPECT_EQ(cardsShowing(e2e::readPng(shot), st), 0);
  };
  {
    SCOPED_TRACE("a dialog");
    underCover("tap RestartButton\n", [](const json& st) { return st["dialog"]["showing"] == true; });
    app.send("tap DialogNoButton\n");
  }
  {
    SCOPED_TRACE("the pause window");
    underCover("tap PauseButton\n", [](const json& st) { return hasWindow(st, "PauseWindow"); });
    app.send("tap ResumeButton\n");
    expectWholePreview(app);
  }
  {
    SCOPED_TRACE("the loading overlay");
    app.send("tap RestartButton\nwait 0.6\ntap DialogYesButton\n");
    ASSERT_TRUE(app.waitFor([](const json& st) { return st["ads"]["showing"] == true; }, 3, 1.0 / 60).is_object());
    app.send("wait 1.5\ntap AdCloseButton\n");
    ASSERT_TRUE(app.waitFor(gone, 5, 1.0 / 60).is_object());
    // Confirmed at once, the quit's loading overlay comes before the ad the quit dialog asks for.
    app.send("tap QuitButton\nwait 0.05\ntap DialogYesButton\n");
    s = app.waitFor([](const json& st) { return st["loading"]["showing"] == true; }, 2, 1.0 / 60);
    ASSERT_TRUE(s.is_object());
    s = shoot(app, shot);
    ASSERT_EQ(s["loading"]["showing"], true);
    ASSERT_TRUE(allFaceUp(s));
    EXPECT_EQ(cardsShowing(e2e::readPng(shot), s), 0);
  }
  EXPECT_EQ(app.finish(), 0);
}
