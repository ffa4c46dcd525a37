// Text rendering and eviction. Blended (anti-aliased) rendering in white keeps the coverage in
// the alpha channel, which is what a colour-modulated draw needs.
#include "platform/TextCache.h"

#include <algorithm>

#include "runtime/Log.h"

#ifndef MEMORY_FONT_REGULAR
#define MEMORY_FONT_REGULAR "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef MEMORY_FONT_BOLD
#define MEMORY_FONT_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace platform {

TextCache::TextCache(SDL_Renderer* renderer, std::size_t maxEntries)
    : renderer_(renderer), entries_(maxEntries) {}

TextCache::~TextCache() {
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
  if (const Text* cached = entries_.find(key)) return *cached;
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return {};
  TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
  // Wrapped rendering also honours "\n" when the width is 0.
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrapWidth);
  if (!surface) return {};
  Text out = textureFromSurface(renderer_, surface);
  if (!out.texture) return {};
  entries_.insert(key, out);
  return out;
}

void TextCache::endFrame() { entries_.endFrame(); }

}  // namespace platform
