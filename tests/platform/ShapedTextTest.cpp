// Shaping, bidi order and face choice, checked against HarfBuzz run on the same font files, and
// drawn: no missing-glyph boxes, emoji in their own colours, the cursor where the text puts it.
#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SdlRenderer.h"
#include "platform/ShapedText.h"
#include "runtime/Graphemes.h"

#include "tests/platform/PlatformFixture.h"
#include "tests/support/TestDir.h"

namespace platform {
namespace {

using Role = FontFaces::Role;
constexpr int kSize = 20;

// The run texts of the first line, left to right, joined by "|".
std::string visualRuns(const std::string& text, const ShapedText::Layout& l) {
  std::string out;
  for (const auto& r : l.lines.at(0).runs) out += (out.empty() ? "" : "|") + text.substr(r.start, r.end - r.start);
  return out;
}

struct Reference {
  std::vector<std::uint32_t> ids;
  std::vector<float> advances;
};

// What HarfBuzz alone makes of `text` with the font file, direction and script guessed from the text.
Reference harfbuzz(const std::string& path, const std::string& text) {
  hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, kSize * 64, kSize * 64);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buf);
  hb_shape(font, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  Reference out;
  for (unsigned i = 0; i < n; ++i) {
    out.ids.push_back(info[i].codepoint);
    out.advances.push_back(pos[i].x_advance / 64.0f);
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

class ShapedTextTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::sdl(); }
  FontFaces faces;
  ShapedText shaper{faces, kSize, false};
};

TEST_F(ShapedTextTest, ScriptsAreShapedAsHarfBuzzShapesThemWithTheSameFont) {
  struct Case {
    const char* what;
    std::string text;
    Role role;
    bool rtl;
  } cases[] = {
      {"Arabic, joined", "\u0645\u062D\u0645\u062F", Role::Arabic, true},
      {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", Role::Hebrew, true},
      {"Devanagari, with a conjunct", "\u0928\u092E\u0938\u094D\u0924\u0947", Role::Devanagari, false},
      {"Thai, with vowel marks", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", Role::Thai, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = FontFaces::path(c.role, false);
    ASSERT_FALSE(path.empty()) << "the font for this script is not installed (fonts-noto-core)";
    const auto layout = shaper.layout(c.text, 0);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].runs.size(), 1u);
    const auto& run = layout.lines[0].runs[0];
    EXPECT_EQ(run.face->role, c.role);
    EXPECT_EQ(run.rtl, c.rtl);
    const Reference ref = harfbuzz(path, c.text);
    std::vector<std::uint32_t> ids;
    float width = 0, refWidth = 0;
    for (const auto& g : run.glyphs) ids.push_back(g.id), width += g.advance;
    for (float a : ref.advances) refWidth += a;
    EXPECT_EQ(ids, ref.ids);
    ASSERT_EQ(run.glyphs.size(), ref.advances.size());
    for (std::size_t i = 0; i < ref.advances.size(); ++i) EXPECT_NEAR(run.glyphs[i].advance, ref.advances[i], 0.02f);
    // The surface is as wide as the advances (the line is not cut or padded).
    const auto surfaces = shaper.render(c.text, 0, 0);
    ASSERT_TRUE(surfaces.mono);
    EXPECT_EQ(surfaces.mono->w, static_cast<int>(std::ceil(refWidth)));
    SDL_FreeSurface(surfaces.mono);
    if (c.rtl) {  // drawn right to left: the leftmost glyph is the last letter
      EXPECT_GT(run.glyphs.front().cluster, run.glyphs.back().cluster);
      EXPECT_EQ(run.glyphs.back().cluster, 0u);
    }
  }
  // Joined: the middle letters of the Arabic name are not their isolated forms.
  const auto joined = shaper.layout("\u0645\u062D\u0645\u062F", 0);
  const auto& run = joined.lines[0].runs[0];
  int contextual = 0;
  const std::uint32_t letters[] = {0x062F, 0x0645, 0x062D, 0x0645};  // left to right
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) contextual += run.glyphs[i].id != run.face->glyph(letters[i]);
  EXPECT_EQ(contextual, 4) << "every letter of a joined word takes an initial, medial or final form";
}

TEST_F(ShapedTextTest, MixedDirectionsAreOrderedByTheBidiRules) {
  struct Case {
    std::string text, visual;
  } cases[] = {
      // A left-to-right paragraph: numbers after Hebrew go with it, as readers of both expect.
      {"abc \u05E9\u05DC\u05D5\u05DD 123", "abc |123|\u05E9\u05DC\u05D5\u05DD "},
      // Right to left from its first strong letter: the Latin words read from the left end.
      {"\u05E9\u05DC\u05D5\u05DD abc 12", "abc 12|\u05E9\u05DC\u05D5\u05DD "},
      // The closing bracket follows its pair into the left-to-right text; the digit has another face.
      {"Ana (\u0645\u062D\u0645\u062F) 7", "Ana (|\u0645\u062D\u0645\u062F|) |7"},
      {"\u0645\u062D\u0645\u062F 2027", "2027|\u0645\u062D\u0645\u062F "},
  };
  for (const auto& c : cases) EXPECT_EQ(visualRuns(c.text, shaper.layout(c.text, 0)), c.visual) << c.text;

  // Brackets in right-to-left text are mirrored: "(" drawn at the right end as ")" would be.
  // (The Arabic face has no brackets; they come from the main face, in runs of their own.)
  const std::string name = "(\u0645\u062D\u0645\u062F)";
  const auto l = shaper.layout(name, 0);
  EXPECT_EQ(visualRuns(name, l), ")|\u0645\u062D\u0645\u062F|(");
  for (const auto& run : l.lines[0].runs) EXPECT_TRUE(run.rtl);
  const auto& left = l.lines[0].runs.front();
  const auto& right = l.lines[0].runs.back();
  EXPECT_EQ(left.glyphs.at(0).id, left.face->glyph('(')) << "the closing bracket, leftmost, is mirrored";
  EXPECT_EQ(right.glyphs.at(0).id, right.face->glyph(')'));
}

TEST_F(ShapedTextTest, NamesInEveryScriptDrawWithoutMissingGlyphBoxes) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t glyphs;  // 0 = any number
    bool colour;
  } cases[] = {
      {"Latin", "Zo\u00EB Li", 6, false},
      {"Arabic", "\u0645\u062D\u0645\u062F", 4, false},
      {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", 4, false},
      {"mixed directions with numbers", "Ana \u05E9\u05DC\u05D5\u05DD (\u0645\u062D\u0645\u062F) 42", 0, false},
      {"Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947", 0, false},
      {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", 0, false},
      {"CJK", "\u5C71\u7530", 2, false},
      {"emoji family joined by ZWJ: one glyph", "\U0001F469\u200D\U0001F469\u200D\U0001F467", 1, true},
      {"flag", "\U0001F1EB\U0001F1F7", 1, true},
      {"skin tone", "\U0001F44D\U0001F3FD", 1, true},
      {"keycap, and a digit stays plain", "1\uFE0F\u20E3 2", 0, true},
      {"a name with an emoji", "Zo\u00EB \U0001F600", 0, true},
  };
  ASSERT_FALSE(FontFaces::path(Role::Emoji, false).empty()) << "fonts-noto-color-emoji is not installed";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layout = shaper.layout(c.text, 0);
    std::size_t glyphs = 0;
    for (const auto& run : layout.lines.at(0).runs)
      for (const auto& g : run.glyphs) {
        EXPECT_NE(g.id, 0u) << "a box for the character at byte " << g.cluster << " (face " << int(run.face->role) << ")";
        ++glyphs;
      }
    if (c.glyphs) {
      EXPECT_EQ(glyphs, c.glyphs);
    }
    const auto s = shaper.render(c.text, 0, 1);
    ASSERT_TRUE(s.mono);
    EXPECT_EQ(s.colour != nullptr, c.colour);
    int ink = 0;
    for (SDL_Surface* surface : {s.mono, s.colour}) {
      if (!surface) continue;
      const auto* px = static_cast<const Uint32*>(surface->pixels);
      for (int i = 0; i < surface->w * surface->h; ++i) ink += (px[i] >> 24) > 128;
      SDL_FreeSurface(surface);
    }
    EXPECT_GT(ink, 20);
  }
}

TEST_F(ShapedTextTest, TheCursorStandsOnTheSideOfTheTextItFollows) {
  const std::string arabic = "\u0645\u062D\u0645\u062F";
  const int width = shaper.layout(arabic, 0).width;
  EXPECT_NEAR(shaper.caret(arabic, 0, 0, 0).x, width, 1) << "before the first letter: the right end";
  EXPECT_EQ(shaper.caret(arabic, 0, 0, arabic.size()).x, 0) << "after the last: the left end";
  const int afterOne = shaper.caret(arabic, 0, 0, 2).x;
  EXPECT_GT(afterOne, 0);
  EXPECT_LT(afterOne, width);
  EXPECT_GT(shaper.caret(arabic, 0, 0, 2).x, shaper.caret(arabic, 0, 0, 4).x) << "moving on moves left";

  // "ab " then Hebrew: after the space the cursor is at the Latin run's right end; after the
  // first Hebrew letter it is inside the Hebrew run, left of its right end.
  const std::string mixed = "ab \u05E9\u05DC";
  const auto l = shaper.layout(mixed, 0);
  const auto& latin = l.lines[0].runs.at(0);
  const auto& hebrew = l.lines[0].runs.at(1);
  EXPECT_EQ(shaper.caret(mixed, 0, 0, 3).x, static_cast<int>(std::lround(latin.width)));
  const int inHebrew = shaper.caret(mixed, 0, 0, 5).x;
  EXPECT_GT(inHebrew, latin.width + 1);
  EXPECT_LT(inHebrew, hebrew.x + hebrew.width - 1);
}

TEST_F(ShapedTextTest, AFaceThatIsMissingOrBrokenLeavesItsCharactersToTheNextFace) {
  testsupport::TestDir dir{"memory-platform-faces"};
  testing::writeFile(dir / "broken.ttf", "not a font at all");
  for (const std::string& bad : {(dir / "absent.ttf").string(), (dir / "broken.ttf").string()}) {
    SCOPED_TRACE(bad);
    FontFaces without([&](Role r, bool bold) { return r == Role::Arabic ? bad : FontFaces::path(r, bold); });
    EXPECT_EQ(without.face(Role::Arabic, kSize, false), nullptr);
    const auto l = ShapedText(without, kSize, false).layout("\u0645\u062D\u0645\u062F", 0);
    ASSERT_EQ(l.lines[0].runs.size(), 1u);
    const auto& run = l.lines[0].runs[0];
    EXPECT_NE(run.face->role, Role::Arabic);
    EXPECT_TRUE(run.rtl);
    for (const auto& g : run.glyphs) EXPECT_NE(g.id, 0u) << "drawn from a face that has the letters";
  }
}

// A page fetches faces for other scripts on first need: until the file is there, the script's
// characters wait for it (no other face is asked for), then come from it.
TEST_F(ShapedTextTest, AFaceStillToComeIsAskedForAloneAndUsedOnceItArrives) {
  testsupport::TestDir dir{"memory-platform-lazy-face"};
  const std::string devanagari = (dir / "devanagari.ttf").string();
  const std::string thai = (dir / "thai.ttf").string();
  FontFaces lazy([&](Role r, bool bold) {
    if (r == Role::Devanagari) return devanagari;
    if (r == Role::Thai) return thai;
    return r == Role::Main ? FontFaces::path(r, bold) : std::string();
  });
  std::vector<std::string> asked;
  lazy.setMissingHook([&](const std::string& path) {
    asked.push_back(path);
    return true;
  });
  const std::string name = "\u0928\u092E\u0938\u094D\u0924\u0947";  // the main face lacks these
  const auto before = ShapedText(lazy, kSize, false).layout(name, 0);
  EXPECT_EQ(asked, std::vector<std::string>{devanagari}) << "only the face for the script is fetched";
  EXPECT_TRUE(lazy.coming(Role::Devanagari, false));
  ASSERT_FALSE(before.lines[0].runs.empty());
  EXPECT_EQ(before.lines[0].runs[0].face->role, Role::Main);

  std::filesystem::copy_file(FontFaces::path(Role::Devanagari, false), devanagari);
  lazy.retryMissing();
  EXPECT_FALSE(lazy.coming(Role::Devanagari, false));
  const auto after = ShapedText(lazy, kSize, false).layout(name, 0);
  ASSERT_EQ(after.lines[0].runs.size(), 1u);
  EXPECT_EQ(after.lines[0].runs[0].face->role, Role::Devanagari);
  EXPECT_EQ(after.lines[0].runs[0].glyphs.size(), harfbuzz(FontFaces::path(Role::Devanagari, false), name).ids.size());
  for (const auto& g : after.lines[0].runs[0].glyphs) EXPECT_NE(g.id, 0u);
  EXPECT_EQ(asked.size(), 1u);
}

// Faces fetched on need come with what they hold: a character none of them holds (an emoji
// where no emoji face is installed) sends for nothing, and a main face cut down to a subset has
// its whole file fetched for the characters the subset lacks.
TEST_F(ShapedTextTest, AFaceToFetchIsAskedForOnlyForCharactersItHolds) {
  struct Case {
    const char* what;
    std::string text;
    const char* fetched;  // file asked for, "" none
    Role drawnBy;         // once it has come
  } cases[] = {
      {"an emoji no face to fetch holds", "\U0001F600", "", Role::Main},
      {"Cyrillic, missing from the cut main face", "\u0416\u0435\u043D\u044F", "rest.ttf", Role::MainRest},
      {"CJK", "\u5C71\u7530", "cjk.ttf", Role::Fallback},
      {"Latin the cut face has", "Ada", "", Role::Main},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestDir dir{"memory-platform-coverage"};
    const std::string rest = (dir / "rest.ttf").string(), cjk = (dir / "cjk.ttf").string();
    // A face with Latin but neither Cyrillic nor emoji stands for the cut main face.
    const std::string cut = "/usr/share/fonts/truetype/noto/NotoSansMath-Regular.ttf";  // fonts-noto-core
    ASSERT_TRUE(std::filesystem::exists(cut));
    FontFaces lazy([&](Role r, bool) {
      if (r == Role::Main) return cut;
      if (r == Role::MainRest) return rest;
      if (r == Role::Fallback) return cjk;
      return std::string();
    });
    lazy.setCoverage(rest, {{0x20, 0x24F}, {0x400, 0x4FF}});
    lazy.setCoverage(cjk, {{0x4E00, 0x9FFF}, {0x20, 0x7E}});
    std::vector<std::string> asked;
    lazy.setMissingHook([&](const std::string& path) {
      asked.push_back(std::filesystem::path(path).filename().string());
      return true;
    });
    ShapedText(lazy, kSize, false).layout(c.text, 0);
    EXPECT_EQ(asked, std::string(c.fetched).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fetched});
    if (asked.empty()) continue;
    std::filesystem::copy_file(FontFaces::path(c.drawnBy == Role::MainRest ? Role::Main : Role::Fallback, false),
                               dir / c.fetched);
    lazy.retryMissing();
    const auto after = ShapedText(lazy, kSize, false).layout(c.text, 0);
    ASSERT_EQ(after.lines[0].runs.size(), 1u);
    EXPECT_EQ(after.lines[0].runs[0].face->role, c.drawnBy);
    for (const auto& g : after.lines[0].runs[0].glyphs) EXPECT_NE(g.id, 0u);
  }
}

TEST(FontCoverage, LinesGiveRangesAndAMalformedOneSetsNothing) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"/fonts/a.ttf 0020-007E 4E00-9FFF\n\n/fonts/b.ttf 1F600-1F64F\n", true},
      {"/fonts/a.ttf 0041\n", false},
      {"/fonts/a.ttf 0041-zz\n", false},
      {"/fonts/a.ttf 0050-0041\n", false},
      {"/fonts/a.ttf -0041\n", false},
      {"/fonts/a.ttf 0041-110000\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FontFaces faces([](FontFaces::Role r, bool) { return r == FontFaces::Role::Fallback ? "/fonts/a.ttf" : ""; });
    std::istringstream in(c.text);
    EXPECT_EQ(faces.readCoverage(in), c.ok);
    // Set: 'A' and CJK are held, Cyrillic is not; not set: anything may be.
    EXPECT_TRUE(faces.mayHave(FontFaces::Role::Fallback, false, 'A'));
    EXPECT_TRUE(faces.mayHave(FontFaces::Role::Fallback, false, 0x9FFF));
    EXPECT_EQ(faces.mayHave(FontFaces::Role::Fallback, false, 0x416), !c.ok);
    EXPECT_EQ(faces.mayHave(FontFaces::Role::Fallback, false, 0xA000), !c.ok);
    EXPECT_TRUE(faces.mayHave(FontFaces::Role::Main, false, 0x416)) << "a file without coverage may hold anything";
  }
}

class ShapedDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::sdl();
    renderer = SdlRenderer::offscreen(120, 40, dir.string());
    ASSERT_TRUE(renderer);
    list.width = 120;
    list.height = 40;
    list.clearColor = {1, 1, 1, 1};
  }
  rt::DrawCommand text(std::string s, rt::Color color, int caret = -1) {
    rt::DrawCommand cmd;
    cmd.kind = rt::DrawCommand::Kind::Text;
    cmd.text.corners = {{{0, 40}, {0, 0}, {120, 0}, {120, 40}}};
    cmd.text.text = std::move(s);
    cmd.text.fontSize = 24;
    cmd.text.color = color;
    cmd.text.caret = caret;
    return cmd;
  }
  // Columns with a dark pixel.
  std::vector<int> darkColumns() {
    std::vector<int> out;
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < 40; ++y) {
        const Rgba8 p = renderer->pixel(x, y);
        if (p.r + p.g + p.b < 150) {
          out.push_back(x);
          break;
        }
      }
    return out;
  }
  testsupport::TestDir dir{"memory-platform-shaped"};
  std::unique_ptr<SdlRenderer> renderer;
  rt::DrawList list;
};

TEST_F(ShapedDrawingTest, EmojiKeepTheirColoursUnderADarkTint) {
  list.commands = {text("\U0001F600", {0, 0, 0, 1})};
  renderer->render(list);
  int yellow = 0;
  for (int x = 0; x < 120; ++x)
    for (int y = 0; y < 40; ++y) {
      const Rgba8 p = renderer->pixel(x, y);
      yellow += p.r > 200 && p.g > 150 && p.b < 100;
    }
  EXPECT_GT(yellow, 30) << "a smiling face is yellow, not tinted black";
}

TEST_F(ShapedDrawingTest, TheCursorBarIsDrawnWhereTheShapedTextPutsIt) {
  const rt::Color black{0, 0, 0, 1};
  list.commands = {text("", black, 0)};
  renderer->render(list);
  const auto empty = darkColumns();
  ASSERT_FALSE(empty.empty()) << "an empty focused field still shows its cursor";
  EXPECT_LE(empty.back() - empty.front(), 3) << "a thin bar, centred";
  EXPECT_NEAR(empty.front(), 60, 3);

  // After a right-to-left name the bar is at the name's left end, before it at its right end.
  const std::string name = "\u05E9\u05DC\u05D5\u05DD";
  list.commands = {text(name, black)};
  renderer->render(list);
  const auto glyphs = darkColumns();
  ASSERT_FALSE(glyphs.empty());
  list.commands = {text(name, black, static_cast<int>(name.size()))};
  renderer->render(list);
  const auto atEnd = darkColumns();
  EXPECT_LT(atEnd.front(), glyphs.front()) << "left of the first glyph column";
  EXPECT_EQ(atEnd.back(), glyphs.back());
  list.commands = {text(name, black, 0)};
  renderer->render(list);
  const auto atStart = darkColumns();
  EXPECT_GT(atStart.back(), glyphs.back()) << "right of the last glyph column";
  EXPECT_EQ(atStart.front(), glyphs.front());
}

TEST_F(ShapedDrawingTest, ACutNameKeepsWholeClustersAndTheMarkAtItsEnd) {
  const std::string family = "\U0001F469\u200D\U0001F469\u200D\U0001F467";
  for (const std::string& name : {family + family + family + family + family + family,
                                  std::string("\u0928\u092E\u0938\u094D\u0924\u0947 \u0928\u092E\u0938\u094D\u0924\u0947 "
                                              "\u0928\u092E\u0938\u094D\u0924\u0947"),
                                  std::string("\u0645\u062D\u0645\u062F \u0645\u062D\u0645\u062F \u0645\u062D\u0645\u062F")}) {
    const auto cut = renderer->texts().fit(name, 24, false, false, 70, 40, true);
    ASSERT_GT(cut.text.size(), 3u) << name;
    const std::string start = cut.text.substr(0, cut.text.size() - 3);
    EXPECT_EQ(cut.text.substr(start.size()), "\u2026");
    EXPECT_EQ(name.compare(0, start.size(), start), 0);
    EXPECT_EQ(rt::nextGrapheme(name, rt::previousGrapheme(name, start.size())), start.size())
        << "cut at a cluster boundary: " << name;
    EXPECT_LT(start.size(), name.size());
  }
}

}  // namespace
}  // namespace platform
