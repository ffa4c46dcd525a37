// The texts of a common phone (360 x 800) in each shipped language, from STATE's layout on the
// real app: the settings window uses the phone's height, its rows of controls apart and no text
// over another text or a control; every text of the settings window and of the leaderboard's
// rows (with the player's row after a won game) is drawn at its own size, a word too long for
// its place being drawn smaller rather than broken; and today's deal says so on the game-play
// screen where a practice deal does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "LayoutBox.h"

using e2e::Box;
using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using e2e::box;
using e2e::overlap;
using json = nlohmann::json;

namespace {

bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5 &&
         inner.y + inner.h <= outer.y + outer.h + 0.5;
}

const json* labelNamed(const json& state, const std::string& name) {
  for (const auto& t : state["layout"]["labels"])
    if (t["name"] == name) return &t;
  return nullptr;
}

// Every label of `layer` (whose name passes `pick`) is drawn at the size it asks for, to the
// pixel the renderer rounds to.
void checkDrawnWhole(const json& state, const std::string& layer, bool (*pick)(const std::string&)) {
  int seen = 0;
  for (const auto& t : state["layout"]["labels"]) {
    if (t["layer"] != layer || !pick(t["name"])) continue;
    ++seen;
    EXPECT_GE(t["drawn"].get<double>(), std::floor(t["size"].get<double>()))
        << t["name"] << " '" << t["text"].get<std::string>() << "' drawn smaller than asked";
  }
  EXPECT_GT(seen, 0) << "no texts of " << layer;
}

// The settings window on a tall phone: its rows of controls at least 12 units apart, and no text
// outside a control over another such text or over a control.
void checkSettingsSpacing(const json& state) {
  const json& l = state["layout"];
  const double density = state["screen"]["density"].get<double>();
  std::vector<Box> controls;
  for (const auto& c : l["controls"])
    if (c["layer"] == "SettingsWindow") controls.push_back(box(c["rect"]));
  ASSERT_GE(controls.size(), 10u);
  std::sort(controls.begin(), controls.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
  std::vector<std::pair<double, double>> rows;  // top, bottom
  for (const Box& c : controls) {
    if (!rows.empty() && c.y < rows.back().second - 0.5) rows.back().second = std::max(rows.back().second, c.y + c.h);
    else rows.push_back({c.y, c.y + c.h});
  }
  ASSERT_GE(rows.size(), 6u) << "corner icons, switches, boards, name, two rows of avatars, buttons";
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_GE(rows[i].first - rows[i - 1].second, 12 * density) << "rows " << i - 1 << " and " << i << " crowd";

  std::vector<std::pair<std::string, Box>> texts;
  for (const auto& t : l["labels"]) {
    if (t["layer"] != "SettingsWindow") continue;
    const Box b = box(t["rect"]);
    bool onControl = false;
    for (const Box& c : controls) onControl = onControl || inside(b, c);
    if (!onControl) texts.push_back({t["name"], b});
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t k = i + 1; k < texts.size(); ++k)
      EXPECT_FALSE(overlap(texts[i].second, texts[k].second)) << texts[i].first << " over " << texts[k].first;
    for (const Box& c : controls) EXPECT_FALSE(overlap(texts[i].second, c)) << texts[i].first << " over a control";
  }
}

struct Language {
  std::string code;       // "" for English
  std::string dailyDeal;  // the caption as the language has it
};

class PhoneTexts : public ::testing::TestWithParam<Language> {};

TEST_P(PhoneTexts, DailyCaptionRoomySettingsAndWholeWordsAtPhoneSize) {
  const Language language = GetParam();
  DataDir data("phone-texts" + language.code);
  std::vector<std::string> args{"--headless", "--data-dir", data.path().string(), "--seed", "5",
                                "--window",   "360x800",    "--script",          "-"};
  if (!language.code.empty()) args.insert(args.end(), {"--language", language.code});
  FlowDriver app(args);
  ASSERT_TRUE(e2e::signUp(app, "Avatar1", "Marguerite"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.5\ntap TutorialCloseButton\n"));
  json state = app.waitFor([](const json& s) { return e2e::allCardsFaceDown(s) && s["windows"].empty(); });
  ASSERT_TRUE(state.is_object());
  const std::string caption = "StatusLine/DailyDealCaption";
  EXPECT_EQ(labelNamed(state, caption), nullptr) << "a practice deal is no daily one";

  ASSERT_TRUE(app.send("tap SettingsButton\nwait 1\n"));
  state = app.dump();
  ASSERT_TRUE(hasWindow(state, "SettingsWindow"));
  checkSettingsSpacing(state);
  // The title shares its row with the corner icons and may be drawn smaller.
  checkDrawnWhole(state, "SettingsWindow", [](const std::string& name) { return name != "Card/Title"; });
  ASSERT_TRUE(app.send("tap SettingsCloseButton\nwait 0.6\n"));

  // The deal won, its summary and any ad past, the player's row on the board.
  state = app.dump();
  for (const auto& [name, cells] : e2e::pairsOf(state))
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  for (int i = 0; i < 80; ++i) {
    state = app.dump();
    ASSERT_TRUE(state.is_object());
    if (state["summary"]["showing"] != true && state["ads"]["showing"] != true && e2e::allCardsFaceDown(state)) break;
    app.send(state["ads"]["showing"] == true ? "tap AdCloseButton\n" : "wait 0.25\n");
  }
  ASSERT_TRUE(app.send("tap LeaderboardButton\n"));
  state = app.waitFor([](const json& s) { return hasWindow(s, "LeaderboardWindow") && !s["leaderboard"]["rows"].empty(); });
  ASSERT_TRUE(state.is_object()) << "the won game on the board";
  ASSERT_TRUE(app.send("wait 0.5\n"));
  state = app.dump();
  ASSERT_NE(labelNamed(state, "WatchButton1/Caption"), nullptr);
  checkDrawnWhole(state, "LeaderboardWindow", [](const std::string& name) {
    return name.rfind("WatchButton", 0) == 0 || name.rfind("LeaderboardRow", 0) == 0;
  });
  ASSERT_TRUE(app.send("tap LeaderboardCloseButton\nwait 0.6\ntap DailyButton\n"));
  state = app.waitFor([&](const json& s) { return labelNamed(s, caption) != nullptr; }, 10);
  ASSERT_TRUE(state.is_object()) << "today's deal says so";
  EXPECT_EQ((*labelNamed(state, caption))["text"], language.dailyDeal);
  EXPECT_EQ(app.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, PhoneTexts,
                         ::testing::Values(Language{"", "Daily deal"}, Language{"de", "Tagesspiel"},
                                           Language{"ja", "今日の配り"}, Language{"ar", "لعبة اليوم"}),
                         [](const auto& info) { return info.param.code.empty() ? std::string("en") : info.param.code; });

}  // namespace
