// Text textures rendered with SDL2_ttf, cached by what decides their pixels.
//
// Text is rendered white and tinted when drawn, so one texture serves every colour and alpha;
// the key is (text, pixel size, bold, wrap width, alignment). Fonts are the DejaVu faces found
// at build time; characters they lack (CJK, for one) come from the fallback face, picked per
// character (FallbackText). Owned by one SdlRenderer; main thread.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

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

  std::size_t size() const { return entries_.size(); }

 private:
  using Key = std::tuple<std::string, int, bool, int, int>;
  using FitKey = std::tuple<std::string, int, bool, bool, int, int, bool>;
  TTF_Font* font(int pixelSize, bool bold);
  // The fallback face at this size (synthetic bold), or null when it is not installed.
  TTF_Font* fallback(int pixelSize, bool bold);
  // Null when the main face alone can draw `text`.
  TTF_Font* fallbackFor(const std::string& text, TTF_Font* main, int pixelSize, bool bold);
  // Width and height of the text as drawn (wrapped at wrapWidth when > 0); false without a font.
  bool measure(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& width, int& height);

  SDL_Renderer* renderer_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::pair<int, bool>, TTF_Font*> fallbacks_;
  TextureStore<Key> entries_;
  std::map<FitKey, Fitted> fits_;
  bool reportedMissingFont_ = false;
};

}  // namespace platform
