// Text rendering and eviction. Blended (anti-aliased) rendering in white keeps the coverage in
// the alpha channel, which is what a colour-modulated draw needs.
#include "platform/TextCache.h"

#include <algorithm>
#include <vector>

#include "runtime/Log.h"

#ifndef MEMORY_FONT_REGULAR
#define MEMORY_FONT_REGULAR "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef MEMORY_FONT_BOLD
#define MEMORY_FONT_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace platform {

TextCache::TextCache(SDL_Renderer* renderer, std::size_t maxEntries)
    : renderer_(renderer), maxEntries_(maxEntries) {}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_)
    if (entry.text.texture) SDL_DestroyTexture(entry.text.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(bold ? MEMORY_FONT_BOLD : MEMORY_FONT_REGULAR, pixelSize);
  if (!f && !reportedMissingFont_) {
    reportedMissingFont_ = true;
    rt::Log::error(std::string("Font could not be opened: ") + TTF_GetError());
  }
  fonts_[key] = f;
  return f;
}

TextCache::Text TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                               int align) {
  if (text.empty()) return {};
  pixelSize = std::clamp(pixelSize, 1, 512);
  wrapWidth = std::max(0, wrapWidth);
  Key key{text, pixelSize, bold, wrapWidth, align};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.text;
  }
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return {};
  TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
  // Wrapped rendering also honours "\n" when the width is 0.
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrapWidth);
  if (!surface) return {};
  Text out;
  out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  out.width = surface->w;
  out.height = surface->h;
  SDL_FreeSurface(surface);
  if (!out.texture) return {};
  SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
  entries_[key] = Entry{out, frame_};
  return out;
}

void TextCache::endFrame() {
  ++frame_;
  if (entries_.size() <= maxEntries_) return;
  std::vector<std::pair<std::uint64_t, Key>> byAge;
  for (auto& [key, entry] : entries_) byAge.emplace_back(entry.lastUsed, key);
  std::sort(byAge.begin(), byAge.end());
  std::size_t excess = entries_.size() - maxEntries_;
  for (std::size_t i = 0; i < byAge.size() && excess > 0; ++i) {
    if (byAge[i].first + 1 >= frame_) break;
    auto it = entries_.find(byAge[i].second);
    SDL_DestroyTexture(it->second.text.texture);
    entries_.erase(it);
    --excess;
  }
}

}  // namespace platform
