// Text textures rendered with SDL2_ttf, cached by what decides their pixels.
//
// Text is rendered white and tinted when drawn, so one texture serves every colour and alpha;
// the key is (text, pixel size, bold, wrap width, alignment); emoji keep their own colours in a
// second texture. Fonts are the DejaVu faces found at build time. Text SDL_ttf cannot draw with
// them alone (right-to-left or complex scripts, emoji, characters they lack) is shaped and laid
// out by ShapedText with the faces for its scripts. Owned by one SdlRenderer; main thread.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/FontFaces.h"
#include "platform/TextureStore.h"

namespace platform {

class TextCache {
 public:
  using Text = CachedTexture;

  // REQUIRES: renderer outlives the cache; TTF is initialised.
  explicit TextCache(SDL_Renderer* renderer, std::size_t maxEntries = 512);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // `wrapWidth` 0 = no wrapping (lines break only at "\n"). `align` 0 left, 1 centre, 2 right.
  // Null texture for empty text or when the font is missing (logged once).
  Text get(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align);

  // What to draw so the text fits a box of boxWidth x boxHeight pixels: the same text and size
  // when it fits; else one-line text with `ellipsis` cut to the longest start that fits with
  // "…"; else a smaller size (down to 6 px) at which it fits. Remembered per question.
  struct Fitted {
    std::string text;
    int pixelSize = 0;
  };
  Fitted fit(const std::string& text, int pixelSize, bool bold, bool wrap, int boxWidth, int boxHeight, bool ellipsis);
  void endFrame();

  // Where a cursor before byte `at` of `text` stands in get()'s texture for the same arguments
  // (x from its left, top of its line, line height); `at` is clamped to the text. For empty
  // text, the height of a line and x = 0. False without a font.
  struct Caret {
    int x = 0, top = 0, height = 0;
  };
  bool caret(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align, std::size_t at, Caret& out);

  std::size_t size() const { return entries_.size(); }

  // Font files that may come later (FontFaces::MissingHook); when one has come, fontsArrived()
  // drops every text drawn so far so the next frame draws it with the new face.
  void setMissingFontHook(FontFaces::MissingHook hook) { faces_.setMissingHook(std::move(hook)); }
  void fontsArrived();

 private:
  using Key = std::tuple<std::string, int, bool, int, int>;
  using FitKey = std::tuple<std::string, int, bool, bool, int, int, bool>;
  TTF_Font* font(int pixelSize, bool bold);
  // Width and height of the text as drawn (wrapped at wrapWidth when > 0); false without a font.
  bool measure(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& width, int& height);

  SDL_Renderer* renderer_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  FontFaces faces_;
  TextureStore<Key> entries_;
  std::map<FitKey, Fitted> fits_;
  bool reportedMissingFont_ = false;
};

}  // namespace platform
