// Readability on the rendered frames of the real app at 540 x 960: every label of the layer
// on top (sign-up, game-play screen, tutorial, pause window, quit dialog) is measured on the
// screenshot against what lies behind it, and a long name stays on one line. Behind a label
// is the colour most of its box shows; its text is the pixel that differs most from that. Text
// must reach 4.5:1, or 3:1 from 24 px.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "FlowDriver.h"
#include "Pixels.h"

using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using json = nlohmann::json;

namespace {

// The label's contrast on the frame; 0 when its box is empty.
double measure(const e2e::Pixels& p, const json& rect) {
  const int x0 = std::max(0, static_cast<int>(rect[0].get<double>()) + 1);
  const int y0 = std::max(0, static_cast<int>(rect[1].get<double>()) + 1);
  const int x1 = std::min(p.width, static_cast<int>(rect[0].get<double>() + rect[2].get<double>()) - 1);
  const int y1 = std::min(p.height, static_cast<int>(rect[1].get<double>() + rect[3].get<double>()) - 1);
  std::map<std::uint32_t, int> count;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++count[p.at(x, y)];
  if (count.empty()) return 0;
  const std::uint32_t behind =
      std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  double best = 1;
  for (const auto& [colour, n] : count) best = std::max(best, e2e::contrast(colour, behind));
  return best;
}

std::filesystem::path shoot(FlowDriver& app, const std::string& name) {
  const char* bin = std::getenv("MEMORY_BINARY_DIR");
  std::filesystem::path dir = std::filesystem::path(bin ? bin : ".") / "layout-screenshots";
  std::filesystem::create_directories(dir);
  auto path = dir / ("contrast-" + name + ".png");
  app.send("screenshot " + path.string() + "\n");
  app.dump();  // the screenshot is written once this answers
  return path;
}

// Checks every label of `layer` in the state and its screenshot; answers how many it measured.
int checkLabels(FlowDriver& app, const std::string& phase, const std::string& layer) {
  SCOPED_TRACE(phase);
  json state = app.dump();
  e2e::Pixels p = e2e::readPng(shoot(app, phase));
  EXPECT_FALSE(p.empty());
  if (p.empty()) return 0;
  int measured = 0;
  for (const auto& l : state["layout"]["labels"]) {
    if (l["layer"] != layer) continue;
    const double ratio = measure(p, l["rect"]);
    const double need = l["size"].get<double>() >= 24 ? 3.0 : 4.5;
    EXPECT_GE(ratio, need) << l["name"] << " \"" << l["text"].get<std::string>() << "\" at " << l["size"] << " px";
    ++measured;
  }
  return measured;
}

TEST(Contrast, EveryTextOfTheTopLayerReadsAgainstWhatIsBehindIt) {
  DataDir data("contrast");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--script", "-"});
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 1.5\n"));
  EXPECT_GE(checkLabels(app, "sign-up", "GuestLoginWindow"), 6);  // title, subtitle, headings, hint, button

  ASSERT_TRUE(app.send("tap Avatar1\ntype Bartholomew_Longname\ntap ConfirmButton\n"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.5\n"));
  EXPECT_GE(checkLabels(app, "tutorial", "TutorialWindow"), 5);

  ASSERT_TRUE(app.send("tap TutorialCloseButton\nwait 3\n"));
  EXPECT_GE(checkLabels(app, "game", "GamePlayScreen"), 8);

  ASSERT_TRUE(app.send("tap PauseButton\nwait 0.5\n"));
  EXPECT_GE(checkLabels(app, "pause", "PauseWindow"), 5);
  ASSERT_TRUE(app.send("tap ResumeButton\nwait 0.5\ntap QuitButton\nwait 0.6\n"));
  EXPECT_GE(checkLabels(app, "quit dialog", "DialogPanel"), 3);
  EXPECT_EQ(app.finish(), 0);
}

TEST(Contrast, ALongNameStaysOnOneLineClearOfTheScore) {
  DataDir data("long-name");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--script", "-"});
  ASSERT_TRUE(e2e::signUp(app, "Avatar0", "WWWWWWWWWWWWWWWW"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.5\ntap TutorialCloseButton\nwait 1\n"));
  json state = app.dump();
  e2e::Pixels p = e2e::readPng(shoot(app, "long-name"));
  ASSERT_FALSE(p.empty());
  json name, score;
  for (const auto& l : state["layout"]["labels"]) {
    if (l["name"] == "TopBar/PlayerName") name = l["rect"];
    if (l["name"] == "TopBar/Score") score = l["rect"];
  }
  ASSERT_TRUE(name.is_array() && score.is_array());
  EXPECT_LE(name[0].get<double>() + name[2].get<double>(), score[0].get<double>()) << "the boxes keep apart";
  // The name's ink stays inside its box: the column just right of it shows only the bar.
  const int right = static_cast<int>(name[0].get<double>() + name[2].get<double>()) + 1;
  const std::uint32_t bar = p.at(right, static_cast<int>(name[1].get<double>()) + 1);
  for (int y = static_cast<int>(name[1].get<double>()); y < static_cast<int>(name[1].get<double>() + name[3].get<double>()); ++y)
    EXPECT_EQ(p.at(right, y), bar) << "ink past the name's box at y " << y;
  EXPECT_EQ(app.finish(), 0);
}

}  // namespace
