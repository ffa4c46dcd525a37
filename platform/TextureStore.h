// The bookkeeping the sprite and text caches share: textures by key, each stamped with the
// frame it was last used in. Once the store holds more than its budget, endFrame() destroys the
// oldest entries, never one used in the frame that just ended. Main thread only.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace platform {

struct CachedTexture {
  SDL_Texture* texture = nullptr;  // owned by the store; valid until the next frame ends
  int width = 0, height = 0;       // texture size
  // Text only: the glyphs with colours of their own (emoji), drawn untinted over `texture`;
  // same size, owned by the store, null when there are none.
  SDL_Texture* colour = nullptr;
};

// A blending texture made from `surface`, which it frees; a null texture when none can be made.
inline CachedTexture textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
  CachedTexture out;
  out.texture = SDL_CreateTextureFromSurface(renderer, surface);
  out.width = surface->w;
  out.height = surface->h;
  SDL_FreeSurface(surface);
  if (!out.texture) return {};
  SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
  return out;
}

template <class Key>
class TextureStore {
 public:
  explicit TextureStore(std::size_t maxEntries) : maxEntries_(maxEntries) {}
  ~TextureStore() {
    for (auto& [key, entry] : entries_) destroy(entry.texture);
  }
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // The texture stored under `key`, now marked as used this frame; null when there is none.
  const CachedTexture* find(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second.texture;
  }
  // REQUIRES: `texture` is non-null; the store owns it from now on.
  void insert(const Key& key, CachedTexture texture) { entries_[key] = Entry{texture, frame_}; }

  // Ends the frame and drops entries beyond the budget, oldest first.
  void endFrame() {
    ++frame_;
    if (entries_.size() <= maxEntries_) return;
    // Map order is key order, so a stable sort by age breaks ties by key.
    std::vector<typename Map::iterator> byAge;
    byAge.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) byAge.push_back(it);
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    std::size_t excess = entries_.size() - maxEntries_;
    for (std::size_t i = 0; i < byAge.size() && excess > 0; ++i, --excess) {
      if (byAge[i]->second.lastUsed + 1 >= frame_) break;  // drawn in the frame just ended
      destroy(byAge[i]->second.texture);
      entries_.erase(byAge[i]);
    }
  }

  std::size_t size() const { return entries_.size(); }
  void clear() {
    for (auto& [key, entry] : entries_) destroy(entry.texture);
    entries_.clear();
  }

 private:
  static void destroy(CachedTexture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.colour) SDL_DestroyTexture(t.colour);
  }
  struct Entry {
    CachedTexture texture;
    std::uint64_t lastUsed = 0;
  };
  using Map = std::map<Key, Entry>;

  std::size_t maxEntries_;
  std::uint64_t frame_ = 0;
  Map entries_;
};

}  // namespace platform
