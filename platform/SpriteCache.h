// Textures for sprites, rasterised at the size they are drawn and kept for reuse.
//
// SVG art is rasterised at the drawn pixel size (rounded up to a multiple of 8 so a scale tween
// does not make a new texture every frame); other images load once at their own size. Entries
// not used for a while are dropped when the cache is over its budget. A sprite that cannot be
// found or read is logged once and then draws nothing. Owned by one SdlRenderer; main thread.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/TextureStore.h"

namespace platform {

class SpriteCache {
 public:
  using Sprite = CachedTexture;  // its size is the sprite's own aspect

  // REQUIRES: renderer outlives the cache.
  SpriteCache(SDL_Renderer* renderer, std::string assetRoot, std::size_t maxEntries = 256);
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The sprite at `path` (relative to the asset root) for a drawn size of w x h pixels; a null
  // texture when it is missing.
  Sprite get(const std::string& path, float w, float h);
  // Drops unused entries beyond the budget; call once per frame.
  void endFrame();

  std::size_t size() const { return entries_.size(); }
  const std::string& assetRoot() const { return assetRoot_; }

 private:
  using Key = std::tuple<std::string, int, int>;
  SDL_Surface* load(const std::string& path, int w, int h, bool svg);

  SDL_Renderer* renderer_;
  std::string assetRoot_;
  TextureStore<Key> entries_;
  std::map<std::string, bool> reportedMissing_;
};

}  // namespace platform
