// Sprite rasterising and eviction. Keys are (path, bucketed width, bucketed height); bitmaps use
// (path, 0, 0) because they do not depend on the drawn size.
#include "platform/SpriteCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "runtime/Log.h"

namespace platform {
namespace {

constexpr int kMaxSide = 4096;

int bucket(float size) {
  int px = static_cast<int>(std::ceil(std::clamp(size, 1.0f, float(kMaxSide))));
  return std::min(kMaxSide, (px + 7) / 8 * 8);
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::string assetRoot, std::size_t maxEntries)
    : renderer_(renderer), assetRoot_(std::move(assetRoot)), entries_(maxEntries) {}

SDL_Surface* SpriteCache::load(const std::string& path, int w, int h, bool svg) {
  // Paths come from our own scene set-up, but never let one climb out of the asset folder.
  if (path.find("..") != std::string::npos || path[0] == '/') return nullptr;
  std::string full = assetRoot_.empty() ? path : assetRoot_ + "/" + path;
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* surface = svg ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  return surface;
}

SpriteCache::Sprite SpriteCache::get(const std::string& path, float w, float h) {
  if (path.empty()) return {};
  bool svg = endsWith(path, ".svg");
  Key key{path, svg ? bucket(w) : 0, svg ? bucket(h) : 0};
  if (const Sprite* cached = entries_.find(key)) return *cached;
  Sprite sprite;
  if (SDL_Surface* surface = load(path, std::get<1>(key), std::get<2>(key), svg))
    sprite = textureFromSurface(renderer_, surface);
  if (!sprite.texture) {
    if (!reportedMissing_[path]) {
      reportedMissing_[path] = true;
      rt::Log::error("Sprite not found or unreadable: " + path);
    }
    return {};
  }
  entries_.insert(key, sprite);
  return sprite;
}

void SpriteCache::endFrame() { entries_.endFrame(); }

}  // namespace platform
