// Text textures rendered with SDL2_ttf, cached by what decides their pixels.
//
// Text is rendered white and tinted when drawn, so one texture serves every colour and alpha;
// the key is (text, pixel size, bold, wrap width, alignment). Fonts are the DejaVu faces found
// at build time. Owned by one SdlRenderer; main thread.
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
  void endFrame();

  std::size_t size() const { return entries_.size(); }

 private:
  using Key = std::tuple<std::string, int, bool, int, int>;
  TTF_Font* font(int pixelSize, bool bold);

  SDL_Renderer* renderer_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  TextureStore<Key> entries_;
  bool reportedMissingFont_ = false;
};

}  // namespace platform
