// Draw-list painting. Every quad goes through SDL_RenderGeometry so rotated and scaled corners,
// crops for linear fills and the triangle fan of a radial fill all take one path; the tint is the
// vertex colour, which SDL multiplies into the texture.
#include "platform/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Damage.h"
#include "platform/FillGeometry.h"
#include "runtime/Log.h"

namespace platform {
namespace {

std::uint8_t to8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color toSdl(const rt::Color& c) { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

float length(rt::PointF a, rt::PointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

// GL's own name for what draws, when `r` is a GL renderer whose context is current.
std::string glRendererName(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  // The six-character comparison also accepts the OpenGL ES drivers, whose names start the same
  // way. Other renderers give an empty string, which softwareRasteriser() does not match.
  if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned);
  // The function is looked up at run time, so nothing here links against GL.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kRenderer = 0x1F01;  // GL_RENDERER
  const unsigned char* name = getString ? getString(kRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// On Linux a GPU shows up as a DRM node; with none, GL can only be a software rasteriser, and
// making a context just to learn that would load the whole of it (about 70 MB more).
bool noGpu() {
#ifdef __linux__
  // With an error code, a missing directory yields an empty loop rather than an exception, and the
  // answer is then "no GPU".
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("card", 0) == 0 ||
        entry.path().filename().string().rfind("renderD", 0) == 0)
      return false;
  return true;
#else
  return false;
#endif
}

// Looks for a substring because GL names carry further details after the rasteriser's own name.
bool softwareRasteriser(const std::string& glName) {
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (glName.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

// The pointers tell three modes apart: neither surface nor window means an accelerated renderer,
// both mean the window's own surface, and a surface alone means offscreen. render(), readBack()
// and the destructor all choose by this, so forWindow() passes a null window on purpose.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window,
                         const std::string& assetRoot)
    : renderer_(renderer), surface_(surface), window_(window), assetRoot_(assetRoot) {
  bindCaches();
}

// Must run after each change of renderer, as blend mode and caches belong to one renderer. The
// font hook is kept in `missingFont_` because a new TextCache has to be given it again.
void SdlRenderer::bindCaches() {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  sprites_ = std::make_unique<SpriteCache>(renderer_, assetRoot_);
  texts_ = std::make_unique<TextCache>(renderer_);
  if (missingFont_) texts_->setMissingFontHook(missingFont_);
}

void SdlRenderer::setMissingFontHook(FontFaces::MissingHook hook) {
  missingFont_ = std::move(hook);
  texts_->setMissingFontHook(missingFont_);
}

SdlRenderer::~SdlRenderer() {
  sprites_.reset();  // textures go before their renderer
  texts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  // The window's surface belongs to SDL and must not be freed here; an offscreen one is ours, and
  // goes after the renderer that draws into it.
  if (surface_ && !window_) SDL_FreeSurface(surface_);
}

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window, const std::string& assetRoot,
                                                    bool vsync) {
  // SDL reads this hint when a texture is created, so it is set before the caches make any; "1"
  // asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // A driver forced by the hint overrides the GPU check: "software" goes to the window surface,
  // while any other name is tried below even where no GPU is found.
  if (forced ? SDL_strcasecmp(forced, "software") == 0 : noGpu()) return forWindowSurface(window, assetRoot);
  // Mesa reads this when the first GL context is made; a user's own setting wins.
  setenv("LP_NUM_THREADS", "2", 0);
  Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
  if (r) {
    std::string gl = glRendererName(r);
    if (!forced && softwareRasteriser(gl)) {
      rt::Log::info("GL is a software rasteriser (" + gl + "): drawing with the software renderer");
      // The GL renderer has to go first, because SDL does not allow a window's surface to be used
      // alongside a renderer on the same window.
      SDL_DestroyRenderer(r);
      return forWindowSurface(window, assetRoot);
    }
    auto out = std::unique_ptr<SdlRenderer>(new SdlRenderer(r, nullptr, nullptr, assetRoot));
    rt::Log::info("Renderer " + out->name() + (gl.empty() ? "" : " (" + gl + ")"));
    return out;
  }
  // Reached when no accelerated renderer could be created.
  return forWindowSurface(window, assetRoot);
}

std::unique_ptr<SdlRenderer> SdlRenderer::forWindowSurface(SDL_Window* window, const std::string& assetRoot) {
  // The window's surface in our own memory, not a GL texture standing in for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* s = SDL_GetWindowSurface(window);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    rt::Log::error(std::string("No renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  rt::Log::info("Renderer software (window surface)");
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, s, window, assetRoot));
}

// Called by render() when the window's pixel size no longer matches the surface. The caches and
// the renderer are dropped before SDL is asked for the new surface, since that call frees the old
// one. On failure `renderer_` is null and nothing is drawn.
bool SdlRenderer::rebindWindowSurface() {
  // Cached textures belong to the old renderer, and SDL frees the old surface.
  sprites_.reset();
  texts_.reset();
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  lastValid_ = false;
  surface_ = SDL_GetWindowSurface(window_);
  renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!renderer_) {
    rt::Log::error(std::string("The resized window has no surface to draw in: ") + SDL_GetError());
    return false;
  }
  bindCaches();
  return true;
}

std::string SdlRenderer::name() const {
  SDL_RendererInfo info{};
  return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(int width, int height, const std::string& assetRoot) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A size below 1 is raised to 1, so an empty request still gives a usable target.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    rt::Log::error(std::string("No offscreen renderer: ") + SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, s, nullptr, assetRoot));
}

bool SdlRenderer::resizeSurface(int width, int height) {
  // The new surface and renderer are made before the old ones are touched, so a failure leaves the
  // current target working.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    if (s) SDL_FreeSurface(s);
    return false;
  }
  // Cached textures belong to the old renderer.
  sprites_.reset();
  texts_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
  renderer_ = r;
  surface_ = s;
  bindCaches();
  // The new surface holds none of the last frame, so the next render() must paint it whole.
  lastValid_ = false;
  return true;
}

int SdlRenderer::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderer::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

// Brings the target to the right size, works out what changed since `last_`, paints that or
// everything, shows it, and then keeps the list for the next comparison.
void SdlRenderer::render(const rt::DrawList& list) {
  if (window_) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if ((!surface_ || w != surface_->w || h != surface_->h) && !rebindWindowSurface()) return;
  } else if (surface_ && list.width > 0 && list.height > 0 &&
             (list.width != surface_->w || list.height != surface_->h)) {
    // The result can be ignored: on failure the old surface is still there and the frame is
    // painted at its size.
    resizeSurface(list.width, list.height);
  }
  if (!renderer_) return;
  // A surface keeps its pixels between frames, so only what changed needs painting; a GL back
  // buffer is undefined after a present and is painted whole, unless it is kept.
  const int width = outputWidth(), height = outputHeight();
  if (width != lastWidth_ || height != lastHeight_) lastValid_ = false;  // a new target's pixels
  lastWidth_ = width;
  lastHeight_ = height;
  // No value means the whole frame is painted; an empty list means nothing changed, so nothing is
  // painted.
  std::optional<std::vector<SDL_Rect>> areas;
  if ((surface_ || backBufferKept_) && lastValid_)
    areas = damage(last_, list, [this](const rt::DrawCommand& c) { return bounds(c); });
  if (areas) {
    SDL_Rect target{0, 0, width, height};
    // Areas may reach past the target. One lying wholly outside ends up with a width or height of
    // zero or less and is removed below.
    for (auto& r : *areas) SDL_IntersectRect(&r, &target, &r);
    std::erase_if(*areas, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
    paintAreas(list, *areas);
    paintedPixels_ = 0;
    // Widened to long before multiplying. Pixels shared by two areas are counted twice.
    for (const auto& r : *areas) paintedPixels_ += long(r.w) * r.h;
  } else {
    paint(list);
    paintedPixels_ = long(width) * height;
  }
  // A window surface is copied to the screen, in full or just the changed rectangles, and an
  // accelerated renderer is presented. An offscreen surface needs neither step.
  if (window_) {
    if (!areas)
      SDL_UpdateWindowSurface(window_);
    else if (!areas->empty())
      SDL_UpdateWindowSurfaceRects(window_, areas->data(), static_cast<int>(areas->size()));
  } else if (!surface_) {
    SDL_RenderPresent(renderer_);
  }
  // Besides the next comparison, readBack() uses this copy to paint the frame again.
  last_ = list;  // element-wise: steady frames reuse its storage
  lastValid_ = true;
  sprites_->endFrame();
  texts_->endFrame();
}

void SdlRenderer::fontsArrived() {
  texts_->fontsArrived();
  // The draw list can be the same as before although its text now looks different, so comparing
  // lists would miss it; the next frame is painted whole.
  lastValid_ = false;
}

void SdlRenderer::setBackBufferKept(bool kept) {
  backBufferKept_ = kept;
  // What the back buffer holds at the moment of the switch is not relied on, so the next frame is
  // painted whole.
  lastValid_ = false;
}

// Commands are drawn in list order, so later ones cover earlier ones.
void SdlRenderer::paint(const rt::DrawList& list) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_Color c = toSdl(list.clearColor);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
  for (const auto& cmd : list.commands) {
    if (cmd.kind == rt::DrawCommand::Kind::Quad)
      drawQuad(cmd.quad);
    else
      drawText(cmd.text);
  }
  // The last command's clip would otherwise stay set on the renderer.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Rebuilds each area from the background up, with all commands that touch it, because blended
// pixels cannot be corrected one layer at a time.
void SdlRenderer::paintAreas(const rt::DrawList& list, const std::vector<SDL_Rect>& areas) {
  SDL_Color c = toSdl(list.clearColor);
  for (const SDL_Rect& area : areas) {
    // applyClip() sets a clip for each command and would lose the area's own; `frameClip_` lets it
    // combine the two.
    frameClip_ = area;
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    // A filled rectangle rather than SDL_RenderClear, which ignores the clip and would wipe the
    // whole target. Alpha 255 makes it replace the old pixels despite blending.
    SDL_RenderFillRect(renderer_, &area);
    for (const auto& cmd : list.commands) {
      if (!intersects(bounds(cmd), area)) continue;
      if (cmd.kind == rt::DrawCommand::Kind::Quad)
        drawQuad(cmd.quad);
      else
        drawText(cmd.text);
    }
  }
  frameClip_.reset();
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// The pixels a command may touch, or an empty rect when it draws nothing. Text uses the same
// textVertices() as drawing does, so the two agree; a quad uses its plain corners and ignores fill
// and aspect fitting.
SDL_Rect SdlRenderer::bounds(const rt::DrawCommand& cmd) {
  std::array<rt::PointF, 4> pts;
  const rt::ClipRect* clip = nullptr;
  if (cmd.kind == rt::DrawCommand::Kind::Quad) {
    if (cmd.quad.color.a <= 0) return {};
    pts = cmd.quad.corners;
    clip = &cmd.quad.clip;
  } else {
    SDL_Vertex v[4], caret[4];
    if (!textVertices(cmd.text, v, nullptr, caret)) return {};
    const bool bar = cmd.text.caret >= 0, glyphs = !cmd.text.text.empty();
    // Not empty after the loop: textVertices() has already refused a text that has neither
    // characters nor a caret, so `all[0]` below is valid.
    std::vector<rt::PointF> all;
    for (int i = 0; i < 4; ++i) {
      if (glyphs) all.push_back({v[i].position.x, v[i].position.y});
      if (bar) all.push_back({caret[i].position.x, caret[i].position.y});
    }
    float x0 = all[0].x, y0 = all[0].y, x1 = x0, y1 = y0;
    for (const auto& p : all) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    pts = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    clip = &cmd.text.clip;
  }
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const auto& p : pts) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // Filtering reaches a pixel beyond the geometry; two keep rounding on the safe side.
  SDL_Rect r{static_cast<int>(std::floor(x0)) - 2, static_cast<int>(std::floor(y0)) - 2, 0, 0};
  // Width is measured from the already widened left edge: x from 10.3 to 20.6 starts at 8 and is
  // 21 + 2 - 8 = 15 wide, so it ends at 23.
  r.w = static_cast<int>(std::ceil(x1)) + 2 - r.x;
  r.h = static_cast<int>(std::ceil(y1)) + 2 - r.y;
  if (clip->enabled) {
    SDL_Rect c = clipPixels(*clip);
    if (!SDL_IntersectRect(&r, &c, &r)) return {};
  }
  return r;
}

// Rounds both edges outward instead of rounding the width: x 10.5 with w 5 covers 10 to 16, six
// pixels. A negative size becomes 0.
SDL_Rect SdlRenderer::clipPixels(const rt::ClipRect& clip) {
  int x0 = static_cast<int>(std::floor(clip.x)), y0 = static_cast<int>(std::floor(clip.y));
  int x1 = static_cast<int>(std::ceil(clip.x + clip.w)), y1 = static_cast<int>(std::ceil(clip.y + clip.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlRenderer::applyClip(const rt::ClipRect& clip) {
  if (!clip.enabled && !frameClip_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r = clip.enabled ? clipPixels(clip) : *frameClip_;
  // With no overlap the clip becomes an empty rect, not null, because null would switch clipping
  // off and draw everywhere.
  if (clip.enabled && frameClip_ && !SDL_IntersectRect(&r, &*frameClip_, &r)) r = {0, 0, 0, 0};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::drawQuad(const rt::DrawQuad& q) {
  if (q.color.a <= 0) return;
  const auto& c = q.corners;
  SpriteCache::Sprite sprite;
  if (!q.sprite.empty()) {
    // The sprite is asked for at its size on screen, taken from the edge lengths, which stay right
    // when the quad is rotated. Corner 1 is where the top and left edges meet.
    sprite = sprites_->get(q.sprite, length(c[1], c[2]), length(c[1], c[0]));
    // A named sprite without a texture draws nothing, whereas a quad with no sprite name goes on
    // with a null texture and is filled with its plain colour.
    if (!sprite.texture) return;
  }
  auto corners = q.preserveAspect && sprite.texture
                     ? fitAspect(c, float(sprite.width), float(sprite.height))
                     : c;
  auto tris = fillTriangles(corners, q.fill, q.fillOrigin, q.fillAmount);
  if (tris.empty()) return;
  if (q.clip.enabled && (q.clip.w <= 0 || q.clip.h <= 0)) return;
  SDL_Color color = toSdl(q.color);
  std::vector<SDL_Vertex> verts;
  verts.reserve(tris.size());
  for (const auto& v : tris) verts.push_back({{v.x, v.y}, color, {v.u, v.v}});
  applyClip(q.clip);
  // There is no index list, so each run of three vertices is one triangle.
  SDL_RenderGeometry(renderer_, sprite.texture, verts.data(), int(verts.size()), nullptr, 0);
}

// Works out where text and caret land on screen, for both bounds() and drawText(). False means
// there is nothing to draw. `out` may be null, and `caret` is filled only when the text has one.
bool SdlRenderer::textVertices(const rt::DrawText& t, SDL_Vertex v[4], TextCache::Text* out, SDL_Vertex caret[4]) {
  const bool hasCaret = t.caret >= 0;
  if ((t.text.empty() && !hasCaret) || t.color.a <= 0) return false;
  if (t.clip.enabled && (t.clip.w <= 0 || t.clip.h <= 0)) return false;
  const auto& c = t.corners;
  float w = length(c[1], c[2]), h = length(c[1], c[0]);
  // Also protects the divisions by `w` and `h` further down.
  if (w < 0.5f || h < 0.5f) return false;
  int align = t.align == rt::TextAlign::Left ? 0 : t.align == rt::TextAlign::Right ? 2 : 1;
  int size = std::max(1, static_cast<int>(std::lround(t.fontSize)));
  const int boxWidth = static_cast<int>(std::floor(w)), boxHeight = static_cast<int>(std::floor(h));
  // The fitted text and size can differ from those asked for, so everything below must use
  // `fitted`, or the caret would not line up with the glyphs.
  auto fitted = texts_->fit(t.text, size, t.bold, t.wrap, boxWidth, boxHeight, t.ellipsis);
  TextCache::Text text;
  if (!t.text.empty()) {
    // A wrap width of 0 stands for no wrapping; the caret call below must pass the same value.
    text = texts_->get(fitted.text, fitted.pixelSize, t.bold, t.wrap ? boxWidth : 0, align);
    if (!text.texture) return false;
  }
  TextCache::Caret bar;
  if (hasCaret && !texts_->caret(fitted.text, fitted.pixelSize, t.bold, t.wrap ? boxWidth : 0, align,
                                 static_cast<std::size_t>(t.caret), bar))
    return false;
  // An empty text has no height of its own, so the caret's height places the line.
  const int textHeight = t.text.empty() ? bar.height : text.height;

  // Lay the text out in the rect's own frame, then map it to the (maybe rotated) screen corners.
  float x0 = align == 0 ? 0 : align == 2 ? w - text.width : (w - text.width) / 2;
  float y0 = t.valign == rt::TextVAlign::Top      ? 0
             : t.valign == rt::TextVAlign::Bottom ? h - textHeight
                                                  : (h - textHeight) / 2;
  // Whole-pixel offsets keep glyphs sharp in an unrotated rect: centring 151 pixels in 200 gives
  // 24.5, which becomes 25.
  x0 = std::round(x0);
  y0 = std::round(y0);
  // `ex` and `ey` are unit vectors along the top and left edges. With corner 1 at (100, 50),
  // corner 2 at (300, 50) and corner 0 at (100, 90), the local point (25, 10) lands on (125, 60).
  rt::PointF ex{(c[2].x - c[1].x) / w, (c[2].y - c[1].y) / w};
  rt::PointF ey{(c[0].x - c[1].x) / h, (c[0].y - c[1].y) / h};
  auto at = [&](float x, float y) {
    return SDL_FPoint{c[1].x + x * ex.x + y * ey.x, c[1].y + x * ex.y + y * ey.y};
  };
  SDL_Color color = toSdl(t.color);
  float x1 = x0 + text.width, y1 = y0 + text.height;
  v[0] = {at(x0, y0), color, {0, 0}};
  v[1] = {at(x1, y0), color, {1, 0}};
  v[2] = {at(x1, y1), color, {1, 1}};
  v[3] = {at(x0, y1), color, {0, 1}};
  if (out) *out = text;
  if (caret) {
    if (!hasCaret) return true;
    // A bar about a twelfth of the size thick, kept inside the rect.
    const float thick = std::max(1.0f, std::round(fitted.pixelSize / 12.0f));
    // The upper limit is held at 0 or more because std::clamp needs its bounds in order, even when
    // the rect is narrower than the bar.
    const float cx = std::clamp(x0 + bar.x - thick / 2, 0.0f, std::max(0.0f, w - thick));
    const float cy = y0 + bar.top;
    caret[0] = {at(cx, cy), color, {0, 0}};
    caret[1] = {at(cx + thick, cy), color, {0, 0}};
    caret[2] = {at(cx + thick, cy + bar.height), color, {0, 0}};
    caret[3] = {at(cx, cy + bar.height), color, {0, 0}};
  }
  return true;
}

// Up to three layers share the same clip: the tinted glyphs, the colour glyphs on the same four
// corners, and the caret on top.
void SdlRenderer::drawText(const rt::DrawText& t) {
  SDL_Vertex v[4], caret[4];
  TextCache::Text text;
  if (!textVertices(t, v, &text, caret)) return;
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  applyClip(t.clip);
  if (text.texture) SDL_RenderGeometry(renderer_, text.texture, v, 4, indices, 6);
  if (text.colour) {
    // Emoji keep their colours: only the alpha of the tint applies.
    for (SDL_Vertex& p : v) p.color = {255, 255, 255, p.color.a};
    SDL_RenderGeometry(renderer_, text.colour, v, 4, indices, 6);
  }
  // A null texture gives a solid bar in the text's colour. The test matches the one in
  // textVertices(), which leaves `caret` unset otherwise.
  if (t.caret >= 0) SDL_RenderGeometry(renderer_, nullptr, caret, 4, indices, 6);
}

// Returns a new surface that the caller must free, or null on failure.
SDL_Surface* SdlRenderer::readBack() {
  int w = outputWidth(), h = outputHeight();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (surface_) {
    SDL_BlitSurface(surface_, nullptr, s, nullptr);
    return s;
  }
  // After a present the back buffer's contents are undefined, so the last frame is painted again
  // and read before anything is presented.
  paint(last_);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// Reads a surface target in place. On an accelerated renderer each call repaints and copies the
// whole frame, so it is costly in a loop. Coordinates outside the target give a default Rgba8.
Rgba8 SdlRenderer::pixel(int x, int y) {
  SDL_Surface* s = surface_ ? surface_ : readBack();
  Rgba8 out;
  if (s && x >= 0 && y >= 0 && x < s->w && y < s->h) {
    SDL_LockSurface(s);
    auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    SDL_GetRGBA(px, s->format, &out.r, &out.g, &out.b, &out.a);
    SDL_UnlockSurface(s);
  }
  // Frees just the copy from readBack(), not the live surface.
  if (s && s != surface_) SDL_FreeSurface(s);
  return out;
}

bool SdlRenderer::screenshot(const std::string& path) {
  SDL_Surface* s = readBack();
  if (!s) {
    rt::Log::error("Screenshot failed: " + std::string(SDL_GetError()));
    return false;
  }
  // The target is opaque; a PNG with a stray alpha channel would look half transparent.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  // A failed conversion leaves `rgb` null, which skips the save and ends in the same error
  // message.
  bool ok = rgb && IMG_SavePNG(rgb, path.c_str()) == 0;
  if (rgb) SDL_FreeSurface(rgb);
  if (!ok) rt::Log::error("Screenshot could not be written to " + path + ": " + IMG_GetError());
  return ok;
}

}  // namespace platform
