// Offscreen rendering of small, known draw lists, checked pixel by pixel.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/FillGeometry.h"
#include "platform/SdlRenderer.h"
#include "platform/TextCache.h"

#include "tests/platform/PlatformFixture.h"
#include "tests/support/TestDir.h"

namespace platform {
namespace {

using testing::writeFile;

constexpr rt::Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};
// The same colours as bytes, as pixel() returns them, for exact comparison with what was drawn.
const Rgba8 kRed8{255, 0, 0, 255}, kBlue8{0, 0, 255, 255}, kBlack8{0, 0, 0, 255};

// Corners of an upright rect in draw-list order (bottom-left, top-left, top-right, bottom-right).
std::array<rt::PointF, 4> box(float x, float y, float w, float h) {
  // y grows downwards, so the bottom edge is y + h: box(10, 10, 50, 50) starts at (10, 60) and
  // covers pixels 10 to 59 both ways.
  return {{{x, y + h}, {x, y}, {x + w, y}, {x + w, y + h}}};
}

// Leaves the kind, clip, fill and sprite at their defaults; tests that need them set them on the
// returned command.
rt::DrawCommand quad(std::array<rt::PointF, 4> corners, rt::Color color) {
  rt::DrawCommand cmd;
  cmd.quad.corners = corners;
  cmd.quad.color = color;
  return cmd;
}

// White ink on the fixture's black clear colour is what lets lit() find text pixels. The kind must
// be set here, since a default command is drawn as a quad.
rt::DrawCommand text(std::array<rt::PointF, 4> corners, std::string s, rt::TextAlign align) {
  rt::DrawCommand cmd;
  cmd.kind = rt::DrawCommand::Kind::Text;
  cmd.text.corners = corners;
  cmd.text.text = std::move(s);
  cmd.text.fontSize = 20;
  cmd.text.align = align;
  cmd.text.color = kWhite;
  return cmd;
}

// Each test gets its own 100x100 offscreen renderer and a draw list of the same size, so list
// coordinates are pixel coordinates. Sprites are looked up under the test's own folder.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::sdl();
    renderer = SdlRenderer::offscreen(100, 100, dir.string());
    ASSERT_TRUE(renderer);
    list.width = 100;
    list.height = 100;
    list.clearColor = kBlack;
  }
  Rgba8 at(int x, int y) { return renderer->pixel(x, y); }
  // The threshold ignores the faint edges of antialiased glyphs: a grey of 66 sums to 198 and is
  // not ink, 67 sums to 201 and is. Pure red or blue, at 255, counts as lit too.
  static bool lit(Rgba8 p) { return p.r + p.g + p.b > 200; }
  // Rows with any ink, and inked pixels left or right of the columns x0..x1.
  std::pair<int, int> inkRows(int x0, int x1) {
    // Rows are counted over the full width, so ink outside the columns adds to both results.
    // Callers check that outside is 0 before they read anything into rows.
    int rows = 0, outside = 0;
    for (int y = 0; y < 100; ++y) {
      bool any = false;
      for (int x = 0; x < 100; ++x) {
        any = any || lit(at(x, y));
        outside += lit(at(x, y)) && (x < x0 || x >= x1);
      }
      rows += any;
    }
    return {rows, outside};
  }

  // Declared before the renderer so that the folder is destroyed after it.
  testsupport::TestDir dir{"memory-platform-renderer"};
  std::unique_ptr<SdlRenderer> renderer;
  rt::DrawList list;
};

TEST_F(RendererTest, LaterCommandsPaintOnTopAndTheClearColourShowsElsewhere) {
  list.commands = {quad(box(10, 10, 50, 50), kRed), quad(box(40, 40, 50, 50), kBlue)};
  renderer->render(list);
  EXPECT_EQ(at(20, 20), kRed8);
  EXPECT_EQ(at(50, 50), kBlue8);  // overlap: the later quad wins
  EXPECT_EQ(at(80, 80), kBlue8);
  EXPECT_EQ(at(5, 95), kBlack8);
}

TEST_F(RendererTest, AlphaBlendsOverWhatIsBelow) {
  list.commands = {quad(box(0, 0, 100, 100), kRed), quad(box(0, 0, 50, 100), {0, 0, 1, 0.5f}),
                   quad(box(50, 0, 50, 100), {0, 0, 1, 0})};
  renderer->render(list);
  // Half-transparent blue over opaque red leaves half of each, 255 * 0.5 or about 128; the
  // tolerance of 3 allows for rounding in the blend.
  Rgba8 half = at(25, 50);
  EXPECT_NEAR(half.r, 128, 3);
  EXPECT_NEAR(half.b, 128, 3);
  EXPECT_EQ(at(75, 50), kRed8);  // fully transparent draws nothing
}

TEST_F(RendererTest, ClipRectCutsQuadsAndText) {
  auto q = quad(box(0, 0, 100, 100), kRed);
  // The clip keeps x 20 to 59 and y 30 to 49, so (58, 48) is just inside and the three black
  // probes each lie beyond a different edge.
  q.quad.clip = {20, 30, 40, 20, true};
  auto t = text(box(0, 60, 100, 40), "WWWWWWWW", rt::TextAlign::Center);
  t.text.clip = {0, 0, 100, 10, true};  // nowhere near the text
  list.commands = {q, t};
  renderer->render(list);
  EXPECT_EQ(at(25, 35), kRed8);
  EXPECT_EQ(at(58, 48), kRed8);
  EXPECT_EQ(at(15, 35), kBlack8);
  EXPECT_EQ(at(25, 55), kBlack8);
  EXPECT_EQ(at(65, 40), kBlack8);
  // Red counts as lit as well, so this also shows that the quad's own clip held in these rows.
  for (int x = 0; x < 100; ++x)
    for (int y = 60; y < 100; ++y) ASSERT_FALSE(lit(at(x, y))) << x << "," << y;
}

TEST_F(RendererTest, EmptyClipDrawsNothing) {
  auto q = quad(box(0, 0, 100, 100), kRed);
  // With the flag set, a clip of no size hides everything; it must not be taken for no clip at
  // all.
  q.quad.clip = {10, 10, 0, 0, true};
  list.commands = {q};
  renderer->render(list);
  EXPECT_EQ(at(10, 10), kBlack8);
  EXPECT_EQ(at(50, 50), kBlack8);
}

// One fill setting with the pixels that must be painted and those that must still show the clear
// colour.
struct FillCase {
  const char* name;
  rt::FillMethod method;
  rt::FillOrigin origin;
  float amount;
  std::vector<std::pair<int, int>> filled, empty;
};

TEST_F(RendererTest, FillAmountsShowTheRightPart) {
  using M = rt::FillMethod;
  using O = rt::FillOrigin;
  // The quad covers (0,0)-(100,100); quadrant probes: TL (25,25) TR (75,25) BL (25,75) BR (75,75).
  const std::vector<FillCase> cases = {
      {"horizontal from left", M::Horizontal, O::Left, 0.3f, {{5, 50}, {25, 50}}, {{35, 50}, {90, 50}}},
      {"horizontal from right", M::Horizontal, O::Right, 0.3f, {{95, 50}, {75, 50}}, {{65, 50}, {10, 50}}},
      {"vertical from bottom", M::Vertical, O::Bottom, 0.25f, {{50, 95}, {50, 80}}, {{50, 70}, {50, 5}}},
      {"vertical from top", M::Vertical, O::Top, 0.25f, {{50, 5}, {50, 20}}, {{50, 30}, {50, 95}}},
      {"nothing at zero", M::Horizontal, O::Left, 0.0f, {}, {{1, 50}, {50, 50}}},
      {"radial quarter from top", M::Radial360, O::Top, 0.25f, {{75, 25}, {55, 10}}, {{25, 25}, {25, 75}, {75, 75}}},
      {"radial three quarters from top", M::Radial360, O::Top, 0.75f, {{75, 25}, {75, 75}, {25, 75}}, {{25, 25}}},
      {"radial half from bottom", M::Radial360, O::Bottom, 0.5f, {{25, 25}, {25, 75}}, {{75, 25}, {75, 75}}},
      {"radial full", M::Radial360, O::Left, 1.0f, {{25, 25}, {75, 25}, {25, 75}, {75, 75}}, {}},
  };
  // Probes sit close to the expected edge: 0.3 from the left ends at x = 30, between the probes at
  // 25 and 35. Radial fills sweep clockwise from the origin, so a quarter from the top is the top
  // right quadrant and a half from the bottom is the left side.
  for (const auto& c : cases) {
    // A new quad for each case, so that no fill setting carries over from the case before.
    auto q = quad(box(0, 0, 100, 100), kRed);
    q.quad.fill = c.method;
    q.quad.fillOrigin = c.origin;
    q.quad.fillAmount = c.amount;
    list.commands = {q};
    renderer->render(list);
    for (auto [x, y] : c.filled) EXPECT_EQ(at(x, y), kRed8) << c.name << " at " << x << "," << y;
    for (auto [x, y] : c.empty) EXPECT_EQ(at(x, y), kBlack8) << c.name << " at " << x << "," << y;
  }
}

TEST(FillGeometryTest, RadialAreaGrowsWithTheAmount) {
  auto area = [](const std::vector<FillVertex>& t) {
    // Adds up the areas of separate triangles, three vertices each. The absolute value makes
    // winding irrelevant, while triangles that overlapped would count twice and push the sum over
    // the expected share.
    double sum = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3)
      sum += std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                       (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
    return sum;
  };
  // Sweeps that end on a square's edge midpoint or corner cover an exact share of a square.
  for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 1.0f})
    for (auto origin : {rt::FillOrigin::Top, rt::FillOrigin::Left})
      EXPECT_NEAR(area(fillTriangles(box(0, 0, 80, 80), rt::FillMethod::Radial360, origin, amount)),
                  6400 * amount, 0.5)
          << amount;
  // A negative amount counts as nothing to draw and gives no triangles, not a sweep the other way.
  EXPECT_TRUE(fillTriangles(box(0, 0, 80, 80), rt::FillMethod::Radial360, rt::FillOrigin::Top, -1).empty());
}

TEST_F(RendererTest, RotatedCornersAreHonoured) {
  // A 80x10 bar around the centre, turned 90 degrees: now tall and thin.
  std::array<rt::PointF, 4> turned = {{{45, 10}, {55, 10}, {55, 90}, {45, 90}}};
  // In corner order the rect's own left edge is now the short edge at y = 10 and its right edge
  // the one at y = 90. A horizontal fill of one half therefore runs down the screen and ends at y
  // = 50.
  auto q = quad(turned, kBlue);
  q.quad.fill = rt::FillMethod::Horizontal;  // the fill follows the rect's own axis
  q.quad.fillAmount = 0.5f;
  list.commands = {q};
  renderer->render(list);
  EXPECT_EQ(at(50, 20), kBlue8);
  EXPECT_EQ(at(50, 45), kBlue8);
  EXPECT_EQ(at(50, 60), kBlack8);  // the unfilled half of the turned bar
  EXPECT_EQ(at(20, 50), kBlack8);  // where the bar lay before turning
}

const char* kHalvesSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#ffffff"/>)"
    R"(<rect x="10" y="0" width="10" height="10" fill="#0000ff"/></svg>)";

// The tint multiplies the sprite's colours channel by channel: white times red stays red, while
// blue times red is (0, 0, 0), an opaque black. The cache size counts rasters, not files, so one
// SVG drawn at two sizes takes two entries.
TEST_F(RendererTest, SvgSpritesAreRasterisedAtDrawnSizeAndTinted) {
  writeFile(dir / "art/halves.svg", kHalvesSvg);
  auto q = quad(box(0, 0, 100, 50), {1, 0, 0, 1});  // red tint
  q.quad.sprite = "art/halves.svg";
  list.commands = {q};
  renderer->render(list);
  EXPECT_EQ(at(20, 25), kRed8);                // white half tinted red
  EXPECT_EQ(at(80, 25), kBlack8);              // blue half times red tint
  EXPECT_EQ(at(50, 80), kBlack8);              // below the quad
  EXPECT_EQ(renderer->sprites().size(), 1u);
  renderer->render(list);                      // the same size reuses the raster
  EXPECT_EQ(renderer->sprites().size(), 1u);
  // Same file and same 2:1 shape, but 60x30 pixels where the first raster was 100x50.
  list.commands[0].quad.corners = box(0, 0, 60, 30);
  renderer->render(list);
  EXPECT_EQ(renderer->sprites().size(), 2u);   // a new size gets its own raster
}

// A surface keeps its pixels, so each frame repaints only where it differs from the last one;
// every frame must still look exactly as if it had been painted whole.
TEST_F(RendererTest, RepaintingOnlyWhatChangedLooksLikeAWholeRepaint) {
  writeFile(dir / "art/halves.svg", kHalvesSvg);
  auto sprite = quad(box(10, 10, 40, 20), {1, 0.5f, 0.5f, 1});
  sprite.quad.sprite = "art/halves.svg";
  // Its bounding box overlaps the sprite's neighbourhood only in rows, not columns, and its
  // slanted edges test a repaint area that is not the shape itself.
  std::array<rt::PointF, 4> turned = {{{70, 20}, {90, 30}, {80, 50}, {60, 40}}};
  auto overlay = quad(box(0, 60, 100, 30), {0, 0, 1, 0.5f});
  // The steps pile up on one list, so their order and indices belong together: the text is
  // relabelled at index 3 before the erase at index 2 shifts it down, and the fade reaches the
  // overlay through back() before another quad is added behind it.
  std::vector<std::function<void(std::vector<rt::DrawCommand>&)>> steps = {
      [](auto&) {},
      [](auto& c) { c[1].quad.corners = box(14, 12, 40, 20); },                   // moved
      [](auto& c) { c[3].text.text = "44"; },                                    // relabelled
      [](auto& c) { c.erase(c.begin() + 2); },                                   // hidden
      [](auto& c) { c.back().quad.color.a = 0.8f; },                             // faded
      [](auto& c) { c.push_back(quad(box(40, 40, 20, 20), {0, 1, 0, 1})); },     // shown on top
      [](auto& c) { c.insert(c.begin() + 1, quad(box(0, 0, 30, 30), kRed)); },  // shown below
  };
  // Indices 0 to 4 are the backdrop, the sprite, the turned quad, the text and the overlay. The
  // overlay is half transparent and covers the text, so a repaint that blended it over old pixels
  // would come out too blue.
  list.commands = {quad(box(5, 5, 90, 90), {0.2f, 0.2f, 0.2f, 1}), sprite, quad(turned, kWhite),
                   text(box(0, 60, 100, 30), "45", rt::TextAlign::Center), overlay};
  auto whole = SdlRenderer::offscreen(100, 100, dir.string());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i](list.commands);
    renderer->render(list);
    // The first frame has nothing to compare with and is left out. Later the largest change is the
    // 100x30 band of the text or the overlay, 3000 pixels, well below the limit of 5000.
    if (i > 0) {
      EXPECT_LT(renderer->paintedPixels(), 100 * 100 / 2) << "step " << i;
    }
    whole->render(list);
    int differ = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) differ += !(renderer->pixel(x, y) == whole->pixel(x, y));
    EXPECT_EQ(differ, 0) << "step " << i;
    // A new renderer has no earlier frame to reuse, so the next reference cannot share a mistake
    // in the partial repaint.
    auto fresh = SdlRenderer::offscreen(100, 100, dir.string());
    whole.swap(fresh);  // every reference frame painted whole
  }
  renderer->render(list);
  EXPECT_EQ(renderer->paintedPixels(), 0);  // the same frame again paints nothing
}

TEST_F(RendererTest, PreserveAspectFitsTheSpriteInside) {
  writeFile(dir / "art/halves.svg", kHalvesSvg);
  auto q = quad(box(0, 0, 100, 100), kWhite);
  q.quad.sprite = "art/halves.svg";
  // The band covers y 25 to 74, so the probes at y = 10 and y = 90 fall in the empty strips above
  // and below it.
  q.quad.preserveAspect = true;  // 2:1 sprite in a square: a 100x50 band in the middle
  list.commands = {q};
  renderer->render(list);
  EXPECT_EQ(at(20, 50), (Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(at(80, 50), kBlue8);
  EXPECT_EQ(at(20, 10), kBlack8);
  EXPECT_EQ(at(80, 90), kBlack8);
}

TEST_F(RendererTest, MissingOrEscapingSpritesDrawNothing) {
  // The file really exists one level above the sprite folder, so b stays black because the path is
  // refused and not because nothing is there.
  writeFile(dir.path().parent_path() / "outside.svg", kHalvesSvg);
  // The quads are red so that falling back to a plain coloured rect when the sprite fails would
  // show.
  auto a = quad(box(0, 0, 50, 100), kRed);
  a.quad.sprite = "art/none.svg";
  auto b = quad(box(50, 0, 50, 100), kRed);
  b.quad.sprite = "../outside.svg";
  list.commands = {a, b};
  renderer->render(list);
  EXPECT_EQ(at(25, 50), kBlack8);
  EXPECT_EQ(at(75, 50), kBlack8);
}

TEST_F(RendererTest, TextIsDrawnWhereItsAlignmentPutsIt) {
  // Counts ink in a range of columns over the text box's 40 rows. The word is much narrower than
  // half the box, so the far half must be empty.
  auto litIn = [&](int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < 40; ++y) n += lit(at(x, y));
    return n;
  };
  list.commands = {text(box(0, 0, 100, 40), "Hi", rt::TextAlign::Left)};
  renderer->render(list);
  EXPECT_GT(litIn(0, 30), 10);
  EXPECT_EQ(litIn(50, 100), 0);
  list.commands = {text(box(0, 0, 100, 40), "Hi", rt::TextAlign::Right)};
  renderer->render(list);
  EXPECT_EQ(litIn(0, 50), 0);
  EXPECT_GT(litIn(70, 100), 10);
}

TEST_F(RendererTest, WrappedTextStaysInsideItsWidth) {
  auto t = text(box(20, 0, 60, 100), "one two three four five six", rt::TextAlign::Left);
  list.commands = {t};
  renderer->render(list);
  const auto [rows, outside] = inkRows(20, 80);
  EXPECT_EQ(outside, 0);
  // A single line at font size 20 cannot ink this many rows, so more than 40 means the text was
  // broken into lines.
  EXPECT_GT(rows, 40);  // several lines, not one
}

TEST_F(RendererTest, TextTooLargeForItsBoxIsDrawnSmallerOrCutInsideIt) {
  // Lit pixels outside the box x0..x1, y0..y1.
  auto inkOutside = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) n += lit(at(x, y)) && (x < x0 || x >= x1 || y < y0 || y >= y1);
    return n;
  };
  struct Case {
    const char* what;
    std::string text;
    bool wrap, ellipsis;
  } cases[] = {
      {"one line, too wide", "WWWWWWWWWW", false, false},
      {"wrapped, too tall", "one two three four five six seven eight nine ten", true, false},
      {"one line, cut", "Bartholomew Longname", false, true},
  };
  // The box covers x 20 to 79 and y 40 to 63. Both flags are set for each case, so none relies on
  // the command's defaults.
  for (const auto& c : cases) {
    auto t = text(box(20, 40, 60, 24), c.text, rt::TextAlign::Left);
    t.text.wrap = c.wrap;
    t.text.ellipsis = c.ellipsis;
    list.commands = {t};
    renderer->render(list);
    EXPECT_EQ(inkOutside(20, 40, 80, 64), 0) << c.what;
    EXPECT_GT(inkOutside(0, 0, 0, 0), 20) << c.what << ": still drawn";
  }
  auto cut = renderer->texts().fit("Bartholomew Longname", 20, false, false, 60, 24, true);
  EXPECT_EQ(cut.pixelSize, 20) << "an ellipsis keeps the size";
  // The ellipsis character takes three bytes in UTF-8, so the last three bytes are exactly that
  // one mark.
  EXPECT_EQ(cut.text.substr(cut.text.size() - 3), "\u2026");
  // Without the ellipsis flag the size gives way and the text is kept whole, the reverse of the
  // case above.
  auto small = renderer->texts().fit("WWWWWWWWWW", 20, false, false, 60, 24, false);
  EXPECT_LT(small.pixelSize, 20);
  EXPECT_EQ(small.text, "WWWWWWWWWW");
  auto fits = renderer->texts().fit("Hi", 20, false, false, 60, 24, true);
  EXPECT_EQ(fits.text, "Hi");
  EXPECT_EQ(fits.pixelSize, 20) << "text that fits is left alone";
}

TEST_F(RendererTest, ScreenshotWritesTheLastFrameAsPng) {
  list.commands = {quad(box(0, 0, 50, 100), kRed), quad(box(50, 0, 50, 100), kBlue)};
  renderer->render(list);
  auto file = dir / "shot.png";
  ASSERT_TRUE(renderer->screenshot(file.string()));
  SDL_Surface* png = IMG_Load(file.string().c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 100);
  EXPECT_EQ(png->h, 100);
  // Converted to 32 bits a pixel whatever format the PNG loaded as, so that px can index the rows
  // as Uint32. The pitch is in bytes, hence the division by 4.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0);
  auto px = [&](int x, int y) {
    Rgba8 o;
    SDL_GetRGBA(static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x], rgba->format, &o.r, &o.g, &o.b, &o.a);
    return o;
  };
  EXPECT_EQ(px(10, 10), kRed8);
  EXPECT_EQ(px(90, 10), kBlue8);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
  // A path that cannot be written gives false; the missing folders are not created.
  EXPECT_FALSE(renderer->screenshot((dir / "no/such/folder/shot.png").string()));
}

TEST_F(RendererTest, OffscreenTargetFollowsTheListSize) {
  // The fixture made the target 100x100, so this render has to resize it; (59, 39) is the last
  // pixel of the new size.
  list.width = 60;
  list.height = 40;
  list.commands = {quad(box(0, 0, 60, 40), kRed)};
  renderer->render(list);
  EXPECT_EQ(renderer->outputWidth(), 60);
  EXPECT_EQ(renderer->outputHeight(), 40);
  EXPECT_EQ(at(59, 39), kRed8);
}

// Eviction as both caches share it: past the budget the least recently used entries go at the
// end of a frame, but never one that the frame just used.
TEST_F(RendererTest, CharactersTheMainFaceLacksAreDrawnFromTheFallback) {
  // Without a face that has them, every CJK character is the same empty box.
  auto inked = [&](const std::string& s) {
    // Draws the string alone and returns its ink as a 40x100 mask stored row by row, so pixel (x,
    // y) is at y * 100 + x.
    list.commands = {text(box(0, 0, 100, 40), s, rt::TextAlign::Left)};
    renderer->render(list);
    std::vector<bool> ink;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) ink.push_back(lit(at(x, y)));
    return ink;
  };
  const auto mountain = inked("\u5C71"), field = inked("\u7530");
  EXPECT_NE(mountain, field);
  // Two different masks could still mean that one of them is blank, so the amount of ink is
  // checked too.
  EXPECT_GT(std::count(mountain.begin(), mountain.end(), true), 10);

  // A mixed name keeps the main face's letters as they are (the taller line may move them down).
  const auto latin = inked("Ana"), mixed = inked("Ana \u5C71\u7530");
  int latinInk = 0, bestOverlap = 0;
  // Tries the Latin mask at each vertical offset and keeps the best match. Rows 3 to 36 with a
  // shift of up to 3 stay within rows 0 to 39, so the index never leaves the mask.
  for (int shift = -3; shift <= 3; ++shift) {
    int overlap = 0, ink = 0;
    for (int y = 3; y < 37; ++y)
      for (int x = 0; x < 30; ++x) {
        ink += latin[y * 100 + x];
        overlap += latin[y * 100 + x] && mixed[(y + shift) * 100 + x];
      }
    // The Latin ink is counted over the same rows for each shift, so this is the same number every
    // time.
    latinInk = ink;
    bestOverlap = std::max(bestOverlap, overlap);
  }
  EXPECT_GT(latinInk, 20);
  // Nine tenths allows a few edge pixels to differ; letters taken from another face would miss by
  // more.
  EXPECT_GE(bestOverlap, latinInk * 9 / 10);

  // Text without spaces still wraps (between any two CJK characters) and is cut with the mark.
  auto t = text(box(20, 0, 60, 100), "\u5C71\u7530\u592A\u90CE\u5C71\u7530\u592A\u90CE", rt::TextAlign::Left);
  t.text.wrap = true;
  list.commands = {t};
  renderer->render(list);
  const auto [rows, outside] = inkRows(20, 80);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(rows, 30) << "more than one line";
  auto cut = renderer->texts().fit("\u5C71\u7530\u592A\u90CE\u5C71\u7530\u592A\u90CE", 20, false, false, 60, 24, true);
  EXPECT_EQ(cut.pixelSize, 20);
  EXPECT_EQ(cut.text.substr(cut.text.size() - 3), "\u2026");
  // Eight characters of three bytes make 24. The mark takes three bytes itself, so a shorter
  // result means that at least two characters gave way to it.
  EXPECT_LT(cut.text.size(), 24u);
}

// With a budget of 2, the second frame holds a, b and c and drops b, which it did not use. The
// third uses a, b and d and drops only c, staying at three, because entries used in the frame just
// ended are spared. An idle frame then brings it down to two.
TEST(TextureCacheTest, OverBudgetDropsTheLeastRecentlyUsedButNotTheLastFrames) {
  testing::sdl();
  // The software renderer draws into this surface, so the surface must outlive it and is freed
  // last.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(target);
  SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(sdlRenderer);
  {
    // The inner block ends the cache's life before SDL_DestroyRenderer, because its textures
    // belong to that renderer.
    TextCache texts(sdlRenderer, 2);
    // The assertion leaves only the lambda, so after a failed lookup the test goes on to the size
    // checks.
    auto use = [&](const char* s) { ASSERT_TRUE(texts.get(s, 12, false, 0, 0).texture); };
    use("a");
    use("b");
    texts.endFrame();
    use("c");
    use("a");  // "b" is now the oldest
    texts.endFrame();
    EXPECT_EQ(texts.size(), 2u);
    use("a");  // kept: still cached
    EXPECT_EQ(texts.size(), 2u);
    use("b");  // dropped: made again
    EXPECT_EQ(texts.size(), 3u);
    use("d");
    texts.endFrame();
    EXPECT_EQ(texts.size(), 3u);  // all three were drawn in the frame that just ended
    // Nothing was drawn since the last call, so no entry is spared any more and the budget applies
    // in full.
    texts.endFrame();
    EXPECT_EQ(texts.size(), 2u);
  }
  SDL_DestroyRenderer(sdlRenderer);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace platform
