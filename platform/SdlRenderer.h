// Paints the runtime's draw lists with SDL_Renderer: into a window or into an offscreen surface
// with the software renderer (headless runs, tests, benchmarks).
//
// A window gets an accelerated renderer (vsync) unless its GL is only a software rasteriser
// (llvmpipe, softpipe, swrast; or, on Linux, when there is no GPU device at all): that costs
// more CPU and memory than SDL's software renderer drawing straight into the window's own
// surface, so the window gets the latter. The
// SDL_RENDER_DRIVER hint picks a renderer explicitly; a software GL then keeps its threads
// capped (LP_NUM_THREADS, unless set) so its memory stays small.
//
// Sprites come from a SpriteCache, text from a TextCache, both bound to this renderer. An
// offscreen target follows the draw list's size. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SpriteCache.h"
#include "platform/TextCache.h"
#include "runtime/DrawList.h"

namespace platform {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

class SdlRenderer : public rt::Renderer {
 public:
  // Draws into `window` (REQUIRES: it outlives the renderer). Falls back to the software
  // renderer when no accelerated one can be made; null with a log line when none can.
  static std::unique_ptr<SdlRenderer> forWindow(SDL_Window* window, const std::string& assetRoot,
                                                bool vsync = true);
  // Draws into a width x height surface of its own.
  static std::unique_ptr<SdlRenderer> offscreen(int width, int height, const std::string& assetRoot);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Paints the list (and presents it on a window).
  void render(const rt::DrawList& list) override;
  // Writes the last rendered frame as a PNG, creating no folders; false and a log line on failure.
  bool screenshot(const std::string& path) override;

  // Pixel of the last frame (offscreen: straight from the surface; window: read back).
  Rgba8 pixel(int x, int y);
  // Output size in pixels (a window's drawable size, which is larger than its size on high DPI).
  int outputWidth() const;
  int outputHeight() const;
  bool offscreenTarget() const { return surface_ != nullptr && window_ == nullptr; }
  // Pixels the last render() painted: the whole target, or on a surface only what changed.
  long paintedPixels() const { return paintedPixels_; }
  // SDL's name of the renderer in use ("software", "opengl", ...).
  std::string name() const;

  SpriteCache& sprites() { return *sprites_; }
  TextCache& texts() { return *texts_; }
  // Font files that may come later (TextCache::setMissingFontHook), kept when caches are remade.
  void setMissingFontHook(FontFaces::MissingHook hook);
  // One of them has come: every text is drawn again, and the next frame painted whole.
  void fontsArrived();
  // The GL back buffer keeps its pixels after a present (a page's canvas that preserves its
  // drawing buffer): as on a surface, only what changed is painted over the last frame.
  void setBackBufferKept(bool kept);

 private:
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window, const std::string& assetRoot);
  static std::unique_ptr<SdlRenderer> forWindowSurface(SDL_Window* window, const std::string& assetRoot);
  bool rebindWindowSurface();  // after a resize the window's surface is a new one
  void paint(const rt::DrawList& list);
  void drawQuad(const rt::DrawQuad& q);
  void drawText(const rt::DrawText& t);
  // Where a text command's texture lands (v, and *text if given), and its cursor bar (caret,
  // when it has one); false when it draws nothing.
  bool textVertices(const rt::DrawText& t, SDL_Vertex v[4], TextCache::Text* text, SDL_Vertex caret[4] = nullptr);
  // Repaints only `areas` of the target (a surface that still shows last_).
  void paintAreas(const rt::DrawList& list, const std::vector<SDL_Rect>& areas);
  SDL_Rect bounds(const rt::DrawCommand& cmd);  // target pixels the command may touch
  static SDL_Rect clipPixels(const rt::ClipRect& clip);
  void applyClip(const rt::ClipRect& clip);
  bool resizeSurface(int width, int height);
  void bindCaches();  // fresh caches (and blending) for the current renderer_
  SDL_Surface* readBack();  // caller frees

  SDL_Renderer* renderer_ = nullptr;  // owned
  SDL_Surface* surface_ = nullptr;    // offscreen target (owned) or the window's surface (not owned)
  SDL_Window* window_ = nullptr;      // set when drawing into the window's surface
  std::string assetRoot_;
  std::unique_ptr<SpriteCache> sprites_;
  std::unique_ptr<TextCache> texts_;
  FontFaces::MissingHook missingFont_;
  // The last painted frame: what a surface shows (only changes are painted over it), and what a
  // GL window repaints for a screenshot, as a presented back buffer is undefined.
  rt::DrawList last_;
  bool lastValid_ = false;             // false until painted, and after the target is replaced
  bool backBufferKept_ = false;
  int lastWidth_ = 0, lastHeight_ = 0;  // the output size last_ was painted at
  long paintedPixels_ = 0;
  std::optional<SDL_Rect> frameClip_;  // the area being repainted, which every clip is cut to
};

}  // namespace platform
