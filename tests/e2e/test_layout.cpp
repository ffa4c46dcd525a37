// Whole-app layout scenarios on the real binary, headless, at the screen shapes players have:
// portrait phones from 9:16 to 9:19.5, a 3:4 tablet, landscape windows and a small old phone.
// From STATE's layout: every control, label, window and card lies on the screen, the cards
// keep off the heads-up display, the controls and the banner, nothing tappable lies under the
// banner, and no two controls of one layer overlap. From the screenshot: no art is cut off at
// the screen's edges. A won game's summary fits the board's space with no text over another or
// over a control. A window resized in mid-game keeps its game and passes the same checks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "LayoutBox.h"
#include "Pixels.h"

using e2e::Box;
using e2e::DataDir;
using e2e::FlowDriver;
using e2e::hasWindow;
using e2e::box;
using e2e::overlap;
using json = nlohmann::json;

namespace {

std::string show(const Box& b) {
  return "[" + std::to_string(int(b.x)) + "," + std::to_string(int(b.y)) + "," + std::to_string(int(b.w)) + "," +
         std::to_string(int(b.h)) + "]";
}

bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5 &&
         inner.y + inner.h <= outer.y + outer.h + 0.5;
}

// Sizes for fingers and eyes, in density-independent units: every control can take a thumb,
// the text on or under a control (its caption) reads at 14, any other text at 12, as drawn (a
// text too long for its rect is drawn smaller). The faces of the cards on the board are art
// that grows and shrinks with the board, and the ads are the ad's own.
void checkMinimums(const json& state) {
  const json& l = state.at("layout");
  const double density = state["screen"]["density"].get<double>();
  std::vector<Box> cards, controls;
  std::vector<std::string> controlLayers;  // a label is a control's caption only in its own layer
  for (const auto& c : l["cards"]) cards.push_back(box(c["rect"]));
  for (const auto& c : l["controls"]) {
    if (c["layer"] == "AdBanner") continue;
    const Box b = box(c["rect"]);
    controls.push_back(b);
    controlLayers.push_back(c.value("layer", std::string()));
    EXPECT_GE(std::min(b.w, b.h), 48 * density - 0.5) << "control " << c["name"] << " " << show(b);
  }
  for (const auto& t : l["labels"]) {
    const Box b = box(t["rect"]);
    if (t["layer"] == "AdBanner" || t["layer"] == "AdFullScreen") continue;
    bool onCard = false, caption = std::string(t["name"]).find("Caption") != std::string::npos;
    for (const auto& c : cards) onCard = onCard || inside(b, c);
    for (std::size_t i = 0; i < controls.size(); ++i)
      caption = caption || (controlLayers[i] == t.value("layer", std::string()) && inside(b, controls[i]));
    if (onCard) continue;
    const double least = (caption ? 14 : 12) * density - 0.05;
    EXPECT_GE(t["drawn"].get<double>(), least)
        << (caption ? "caption " : "text ") << t["name"] << " '" << t["text"].get<std::string>() << "' asked for "
        << t["size"] << " px";
  }
}

// The checks every phase of every size must pass.
void checkLayout(const json& state, const std::string& phase) {
  SCOPED_TRACE(phase);
  ASSERT_TRUE(state.is_object());
  checkMinimums(state);
  const json& l = state.at("layout");
  const double W = l["screen"][0].get<double>(), H = l["screen"][1].get<double>();
  auto onScreen = [&](const json& entry, const std::string& what) {
    Box b = box(entry["rect"]);
    EXPECT_TRUE(b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= W + 0.5 && b.y + b.h <= H + 0.5)
        << what << " " << entry.value("name", std::string()) << " off the screen: " << show(b);
  };
  for (const auto& e : l["layers"]) onScreen(e, "layer");
  for (const auto& e : l["controls"]) onScreen(e, "control");
  for (const auto& e : l["labels"]) onScreen(e, "label");
  for (const auto& e : l["cards"]) onScreen(e, "card " + std::to_string(e["cell"].get<int>()));

  const json& regions = l["regions"];
  for (const char* region : {"hud", "controls", "bannerStrip", "banner"}) {
    if (regions[region].is_null()) continue;
    Box r = box(regions[region]);
    for (const auto& c : l["cards"])
      EXPECT_FALSE(overlap(box(c["rect"]), r)) << "card " << c["cell"] << " under the " << region;
  }
  // Nothing that can be tapped lies under the banner, and controls of one layer keep apart.
  for (const char* strip : {"banner", "bannerStrip"}) {
    if (regions[strip].is_null()) continue;
    for (const auto& c : l["controls"]) {
      if (c["layer"] != "AdBanner") {
        EXPECT_FALSE(overlap(box(c["rect"]), box(regions[strip]))) << c["name"] << " under the " << strip;
      }
    }
  }
  const json& controls = l["controls"];
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t k = i + 1; k < controls.size(); ++k)
      if (controls[i]["layer"] == controls[k]["layer"]) {
        EXPECT_FALSE(overlap(box(controls[i]["rect"]), box(controls[k]["rect"])))
            << controls[i]["name"] << " overlaps " << controls[k]["name"];
      }
}

// Art cut off by the screen's edge shows as many colour changes along it; the bars, strips and
// backdrops that reach the edges are flat fills, so an edge crosses only a few of them. The
// banner's rows are the ad's, not the game's, and are left out.
void checkEdges(const std::filesystem::path& png, const json& state) {
  SCOPED_TRACE(png.filename().string());
  e2e::Pixels p = e2e::readPng(png);
  ASSERT_FALSE(p.empty());
  int bannerTop = p.height;
  for (const char* strip : {"banner", "bannerStrip"})
    if (const json& r = state["layout"]["regions"][strip]; !r.is_null())
      bannerTop = std::min(bannerTop, static_cast<int>(box(r).y));
  auto changes = [](const std::vector<std::uint32_t>& line) {
    int n = 0;
    for (std::size_t i = 1; i < line.size(); ++i) n += line[i] != line[i - 1];
    return n;
  };
  constexpr int kFlat = 12;
  for (int inset : {0, 1}) {
    std::vector<std::uint32_t> top, left, right;
    for (int x = 0; x < p.width; ++x) top.push_back(p.at(x, inset));
    for (int y = 0; y < bannerTop; ++y) {
      left.push_back(p.at(inset, y));
      right.push_back(p.at(p.width - 1 - inset, y));
    }
    EXPECT_LE(changes(top), kFlat) << "top edge";
    EXPECT_LE(changes(left), kFlat) << "left edge";
    EXPECT_LE(changes(right), kFlat) << "right edge";
  }
}

// The summary of a finished game: its texts on the screen, none over another, over a control or
// over the bars.
void checkSummary(const json& state) {
  SCOPED_TRACE("summary");
  const json& l = state.at("layout");
  std::vector<std::pair<std::string, Box>> texts;
  for (const auto& t : l["labels"]) {
    const std::string name = t["name"];
    if (name.rfind("GameSummary/", 0) == 0 || name.rfind("NewBestBadge/", 0) == 0) texts.push_back({name, box(t["rect"])});
  }
  ASSERT_GE(texts.size(), 7u) << "headline, five figures and the wasted-flips line";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t k = i + 1; k < texts.size(); ++k)
      EXPECT_FALSE(overlap(texts[i].second, texts[k].second)) << texts[i].first << " overlaps " << texts[k].first;
    for (const auto& c : l["controls"])
      EXPECT_FALSE(overlap(texts[i].second, box(c["rect"]))) << texts[i].first << " over " << c["name"];
    for (const char* region : {"hud", "controls", "bannerStrip"})
      if (!l["regions"][region].is_null()) {
        EXPECT_FALSE(overlap(texts[i].second, box(l["regions"][region]))) << texts[i].first << " under the " << region;
      }
  }
}

bool dealtFaceDown(const json& s) { return e2e::allCardsFaceDown(s) && s["cards"].size() == 20; }

// Has the app write a screenshot into the build folder (layout-screenshots/, kept for a look)
// and waits until it is written (the STATE line after it).
std::filesystem::path shoot(FlowDriver& app, const std::string& name) {
  const char* bin = std::getenv("MEMORY_BINARY_DIR");
  std::filesystem::path dir = std::filesystem::path(bin ? bin : ".") / "layout-screenshots";
  std::filesystem::create_directories(dir);
  auto path = dir / (name + ".png");
  std::filesystem::remove(path);
  app.send("screenshot " + path.string() + "\n");
  app.dump();
  return path;
}

struct Size {
  int w, h;
  int density = 1;
  std::string language = "";  // empty: English
  std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
  std::string label() const { return name() + (density > 1 ? "at" + std::to_string(density) : "") + language; }
};

class LayoutAtSize : public ::testing::TestWithParam<Size> {};

TEST_P(LayoutAtSize, EverythingOnScreenAndNothingUnderAnotherLayer) {
  const Size size = GetParam();
  DataDir data("layout-" + size.label());
  std::vector<std::string> args{"--headless", "--data-dir", data.path().string(), "--seed", "3", "--window", size.name(),
                                "--density", std::to_string(size.density), "--script", "-"};
  if (!size.language.empty()) args.insert(args.end(), {"--language", size.language});
  FlowDriver app(args);
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "GuestLoginWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 1.5\n"));  // the strip's glide and the banner's load
  auto shot = [&](const std::string& phase) { return shoot(app, size.label() + "-" + phase); };
  json state = app.dump();
  checkLayout(state, "sign-up");
  checkEdges(shot("signup"), state);

  ASSERT_TRUE(app.send("tap Avatar1\ntype Marguerite\ntap ConfirmButton\n"));
  state = app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); });
  ASSERT_TRUE(app.send("wait 0.5\n"));
  state = app.dump();
  checkLayout(state, "tutorial");

  ASSERT_TRUE(app.send("tap TutorialCloseButton\n"));
  state = app.waitFor(dealtFaceDown);
  ASSERT_TRUE(state.is_object());
  EXPECT_EQ(state["layout"]["cards"].size(), 20u);
  checkLayout(state, "game");
  checkEdges(shot("game"), state);

  ASSERT_TRUE(app.send("tap PauseButton\nwait 0.5\n"));
  state = app.dump();
  ASSERT_TRUE(hasWindow(state, "PauseWindow"));
  checkLayout(state, "pause");
  checkEdges(shot("pause"), state);
  // Every other window and a dialog, each opened from the game-play screen and closed again.
  struct Phase {
    const char* opens;
    const char* window;
    const char* closes;
  };
  ASSERT_TRUE(app.send("tap ResumeButton\nwait 0.5\n"));
  for (const Phase& p : {Phase{"SettingsButton", "SettingsWindow", "SettingsCloseButton"},
                         Phase{"LeaderboardButton", "LeaderboardWindow", "LeaderboardCloseButton"},
                         Phase{"AchievementsButton", "AchievementsWindow", "AchievementsCloseButton"},
                         Phase{"RestartButton", "", "DialogNoButton"}}) {
    ASSERT_TRUE(app.send(std::string("tap ") + p.opens + "\nwait 1\n"));
    state = app.dump();
    if (*p.window) {
      ASSERT_TRUE(hasWindow(state, p.window)) << p.window;
    } else {
      ASSERT_EQ(state["dialog"]["showing"], true);
    }
    checkLayout(state, p.opens);
    checkEdges(shot(*p.window ? p.window : "dialog"), state);
    ASSERT_TRUE(app.send(std::string("tap ") + p.closes + "\nwait 0.6\n"));
  }

  // The game won: its summary over the empty board, once the last pair's cards and points have
  // gone (after the interstitial, if it comes first: the summary shows again then).
  state = app.dump();
  ASSERT_TRUE(state.is_object());
  for (const auto& [name, cells] : e2e::pairsOf(state))
    app.send("tapcell " + std::to_string(cells[0]) + "\ntapcell " + std::to_string(cells[1]) + "\nwait 0.45\n");
  auto settled = [](const json& s) {
    if (s["summary"]["showing"] != true || s["ads"]["showing"] == true) return false;
    for (const auto& t : s["layout"]["labels"])
      if (std::string(t["name"]).rfind("Board/", 0) == 0 || std::string(t["name"]).find("/Rank") != std::string::npos)
        return false;
    return true;
  };
  for (int i = 0; i < 60; ++i) {
    state = app.dump();
    ASSERT_TRUE(state.is_object());
    if (settled(state)) break;
    app.send(state["ads"]["showing"] == true ? "tap AdCloseButton\n" : "wait 0.05\n");
  }
  ASSERT_TRUE(settled(state)) << "no summary alone over the board";
  checkLayout(state, "game over");
  checkSummary(state);
  checkEdges(shot("summary"), state);

  // The Hard board: 5 wide and 6 high on a screen taller than wide, 6 by 5 otherwise.
  ASSERT_TRUE(app.send("tap SettingsButton\nwait 0.5\ntap DifficultyHard\ntap SettingsCloseButton\nwait 0.5\n"
                       "tap RestartButton\nwait 0.6\ntap DialogYesButton\nwait 0.3\n"));
  for (int i = 0; i < 40; ++i) {
    state = app.dump();
    ASSERT_TRUE(state.is_object());
    if (state["cards"].size() == 30 && e2e::allCardsFaceDown(state) && state["windows"].empty()) break;
    app.send(state["ads"]["showing"] == true ? "tap AdCloseButton\n" : "wait 0.25\n");
  }
  ASSERT_EQ(state["layout"]["cards"].size(), 30u);
  std::set<int> columns, rows;
  for (const auto& c : state["layout"]["cards"]) {
    columns.insert(static_cast<int>(std::lround(c["rect"][0].get<double>())));
    rows.insert(static_cast<int>(std::lround(c["rect"][1].get<double>())));
  }
  const bool portrait = size.h > size.w;
  EXPECT_EQ(columns.size(), portrait ? 5u : 6u);
  EXPECT_EQ(rows.size(), portrait ? 6u : 5u);
  checkLayout(state, "hard board");
  checkEdges(shot("hard"), state);
  EXPECT_EQ(app.finish(), 0);
}

// 9:16, 9:20 and 9:19.5 phones, a 3:4 tablet, 16:9, 9:7 and 4:3 landscape windows, an old 2:3
// phone; and a 9:19.5 phone at its own density (3 pixels to the unit).
INSTANTIATE_TEST_SUITE_P(Screens, LayoutAtSize,
                         ::testing::Values(Size{540, 960}, Size{720, 1600}, Size{1080, 2340}, Size{768, 1024},
                                           Size{1280, 720}, Size{900, 700}, Size{320, 480}, Size{360, 800},
                                           Size{360, 640}, Size{720, 1280}, Size{800, 600}, Size{1080, 2340, 3},
                                           // Each shipped language on the smallest and a tall phone:
                                           // longer German, Japanese in its own face, Arabic mirrored.
                                           Size{320, 480, 1, "de"}, Size{320, 480, 1, "ja"}, Size{320, 480, 1, "ar"},
                                           Size{1080, 2340, 1, "de"}, Size{1080, 2340, 1, "ja"},
                                           Size{1080, 2340, 3, "ar"}),
                         [](const auto& info) { return info.param.label(); });

TEST(LayoutResize, AGameGoesOnThroughResizesAndIsLaidOutAnewEachTime) {
  DataDir data("layout-resize");
  FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--script", "-"});
  ASSERT_TRUE(e2e::signUp(app, "Avatar0", "Resizer"));
  ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
  ASSERT_TRUE(app.send("wait 0.5\ntap TutorialCloseButton\n"));
  json before = app.waitFor(dealtFaceDown);
  ASSERT_TRUE(before.is_object());
  // Turn one pair so the game has progress a resize must keep.
  const json& cards = before["cards"];
  int a = -1, b = -1;
  for (std::size_t i = 0; i < cards.size() && b < 0; ++i)
    for (std::size_t k = i + 1; k < cards.size(); ++k)
      if (cards[i]["name"] == cards[k]["name"]) {
        a = cards[i]["cell"].get<int>();
        b = cards[k]["cell"].get<int>();
        break;
      }
  ASSERT_GE(b, 0);
  // The turn-back flips end first (0.4 s): a flipping card takes no tap. The pair's rising
  // points have gone before the first resize.
  ASSERT_TRUE(app.send("wait 0.5\ntapcell " + std::to_string(a) + "\ntapcell " + std::to_string(b) + "\nwait 1.5\n"));
  json played = app.waitFor([](const json& st) { return st["feedback"]["rising"].empty() && st["feedback"]["bursts"] == 0; }, 5);
  ASSERT_TRUE(played.is_object()) << "the pair's points and burst never went";
  ASSERT_EQ(played["cards"].size(), 18u);
  const double timer = played["hud"]["timer"].get<double>();

  for (const Size& s : {Size{1280, 720}, Size{720, 1600}, Size{900, 700}, Size{540, 960}}) {
    ASSERT_TRUE(app.send("resize " + s.name() + "\n"));
    json state = app.dump();
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["layout"]["screen"], json::array({s.w, s.h}));
    EXPECT_EQ(state["cards"].size(), 18u) << "the game goes on";
    EXPECT_EQ(state["hud"]["score"], played["hud"]["score"]);
    EXPECT_EQ(state["layout"]["cards"].size(), 18u);
    EXPECT_LE(state["hud"]["timer"].get<double>(), timer);
    checkLayout(state, "resized to " + s.name());
    checkEdges(shoot(app, "resize-" + s.name()), state);
  }
  // Windows too: the pause window opens over the new shape and fits it.
  ASSERT_TRUE(app.send("resize 1280x720\ntap PauseButton\nwait 0.5\nresize 320x480\n"));
  json paused = app.dump();
  ASSERT_TRUE(hasWindow(paused, "PauseWindow"));
  checkLayout(paused, "pause window resized");
  ASSERT_TRUE(app.send("tap ResumeButton\nwait 0.5\n"));
  EXPECT_EQ(app.dump()["cards"].size(), 18u);
  EXPECT_EQ(app.finish(), 0);
}

}  // namespace

// Arabic mirrors the layout as phones do: every control of the game-play screen sits where the
// English one's reflection does (the toolbar's order reversed, the pause button on the other
// side), and the labels show the translation.
TEST(LayoutLanguages, ArabicMirrorsTheGamePlayScreenAndShowsItsTexts) {
  auto playScreen = [](const std::string& language) {
    DataDir data("layout-mirror-" + language);
    FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--language", language,
                    "--script", "-"});
    EXPECT_TRUE(e2e::signUp(app, "Avatar0", "Mirror"));
    EXPECT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
    app.send("wait 0.5\ntap TutorialCloseButton\n");
    json state = app.waitFor(dealtFaceDown);
    app.finish();
    return state;
  };
  const json en = playScreen("en"), ar = playScreen("ar");
  ASSERT_TRUE(en.is_object() && ar.is_object());
  const double W = en["layout"]["screen"][0].get<double>();
  auto controls = [](const json& s) {
    std::map<std::string, Box> out;
    for (const auto& c : s["layout"]["controls"]) out[c["name"]] = box(c["rect"]);
    return out;
  };
  const auto a = controls(en), b = controls(ar);
  int compared = 0;
  for (const char* name : {"PauseButton", "RestartButton", "ShareButton", "SettingsButton", "QuitButton", "DailyButton"}) {
    if (!a.count(name)) continue;
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_NEAR(b.at(name).x, W - a.at(name).x - a.at(name).w, 1.0) << name << " is not mirrored";
    EXPECT_NEAR(b.at(name).y, a.at(name).y, 1.0) << name;
    ++compared;
  }
  EXPECT_GE(compared, 4);
  EXPECT_LT(b.at("QuitButton").x, b.at("RestartButton").x) << "the toolbar reads from the right";
  bool translated = false;
  for (const auto& t : ar["layout"]["labels"])
    translated = translated || t["text"] == "إعادة";  // the restart button's caption
  EXPECT_TRUE(translated);
}

// The settings' language button: each tap shows the next choice at once (the settings open again
// over a game scene built in it, mirrored for Arabic), and the choice outlives a restart.
TEST(LayoutLanguages, TheLanguageButtonSwitchesAtOnceAndTheChoiceIsKept) {
  DataDir data("layout-language-button");
  auto caption = [](const json& s, const std::string& label) {
    for (const auto& t : s["layout"]["labels"])
      if (t["name"] == label) return t["text"].get<std::string>();
    return std::string();
  };
  // The language chosen is named in its own words, in a toast over the settings.
  auto shown = [](const json& s, const std::string& text) {
    for (const auto& t : s["layout"]["labels"])
      if (t["text"] == text) return true;
    return false;
  };
  {
    FlowDriver app({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--script", "-"});
    ASSERT_TRUE(e2e::signUp(app, "Avatar0", "Polyglot"));
    ASSERT_TRUE(app.waitFor([](const json& s) { return hasWindow(s, "TutorialWindow"); }).is_object());
    ASSERT_TRUE(app.send("wait 0.5\ntap TutorialCloseButton\nwait 0.5\ntap SettingsButton\nwait 1\n"));
    json s = app.dump();
    ASSERT_TRUE(hasWindow(s, "SettingsWindow"));
    // Automatic -> English -> Arabic -> German: each tap rebuilds the scene with the settings open.
    const struct {
      const char* pref;
      const char* buttonCaption;
      const char* closeCaption;
    } steps[] = {{"en", "English", "Close"}, {"ar", "العربية", "إغلاق"}, {"de", "Deutsch", "Schließen"}};
    for (const auto& step : steps) {
      ASSERT_TRUE(app.send("tap LanguageButton\nwait 1\n"));
      s = app.dump();
      SCOPED_TRACE(step.pref);
      EXPECT_EQ(s["prefs"]["language"], step.pref);
      EXPECT_TRUE(hasWindow(s, "SettingsWindow")) << "the settings open again";
      EXPECT_TRUE(shown(s, step.buttonCaption)) << step.buttonCaption;
      EXPECT_EQ(caption(s, "SettingsCloseButton/Caption"), step.closeCaption);
    }
    EXPECT_EQ(app.finish(), 0);
  }
  FlowDriver again({"--headless", "--data-dir", data.path().string(), "--seed", "3", "--script", "-"});
  json s = again.waitFor([](const json& st) { return st["screens"].size() > 0 && st["prefs"]["language"] == "de"; });
  ASSERT_TRUE(s.is_object());
  ASSERT_TRUE(again.send("wait 3\n"));
  s = again.dump();
  bool german = false;
  for (const auto& t : s["layout"]["labels"]) german = german || t["text"] == "Ende";  // the quit caption
  EXPECT_TRUE(german) << "the kept choice shows after a restart: " << s["layout"]["labels"].dump();
  EXPECT_EQ(again.finish(), 0);
}
