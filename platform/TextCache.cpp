// Text rendering and eviction. Blended (anti-aliased) rendering in white keeps the coverage in
// the alpha channel, which is what a colour-modulated draw needs.
#include "platform/TextCache.h"

#include <algorithm>

#include "platform/FallbackText.h"
#include "runtime/Log.h"

#ifndef MEMORY_FONT_REGULAR
#define MEMORY_FONT_REGULAR "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef MEMORY_FONT_BOLD
#define MEMORY_FONT_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif
#ifndef MEMORY_FONT_FALLBACK
#define MEMORY_FONT_FALLBACK ""
#endif

namespace platform {

TextCache::TextCache(SDL_Renderer* renderer, std::size_t maxEntries)
    : renderer_(renderer), entries_(maxEntries) {}

TextCache::~TextCache() {
  // Both maps can hold null for a face that failed to open, so each pointer is checked before
  // closing. The textures are not touched here: entries_ destroys them in its own destructor,
  // which runs after this body.
  for (auto* table : {&fonts_, &fallbacks_})
    for (auto& [key, f] : *table)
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
  // A failed open is stored as null as well, so later calls for this size and weight return null
  // at once and do not try the file again.
  fonts_[key] = f;
  return f;
}

TTF_Font* TextCache::fallback(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fallbacks_.find(key);
  if (it != fallbacks_.end()) return it->second;
  TTF_Font* f = *MEMORY_FONT_FALLBACK ? TTF_OpenFont(MEMORY_FONT_FALLBACK, pixelSize) : nullptr;
  if (f && bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);  // the face has no bold of its own
  fallbacks_[key] = f;
  return f;
}

TTF_Font* TextCache::fallbackFor(const std::string& text, TTF_Font* main, int pixelSize, bool bold) {
  if (!FallbackText::needed(main, text)) return nullptr;
  return fallback(pixelSize, bold);
}

TextCache::Text TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                               int align) {
  if (text.empty()) return {};
  // Clamping comes before the key is built, so requests for 600 and 512 pixels share one entry, as
  // do all negative wrap widths and 0.
  pixelSize = std::clamp(pixelSize, 1, 512);
  wrapWidth = std::max(0, wrapWidth);
  Key key{text, pixelSize, bold, wrapWidth, align};
  if (const Text* cached = entries_.find(key)) return *cached;
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return {};
  // Alignment is a setting of the font object, and one font serves every alignment at its size and
  // weight. It therefore has to be set before each render, or the text would take the alignment of
  // the previous one.
  TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* surface = nullptr;
  if (TTF_Font* extra = fallbackFor(text, f, pixelSize, bold))
    surface = FallbackText({f, extra}).render(text, wrapWidth, align);
  else  // wrapped rendering also honours "\n" when the width is 0
    surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrapWidth);
  // Failures are not cached, so the next call with the same arguments renders again.
  if (!surface) return {};
  Text out = textureFromSurface(renderer_, surface);
  if (!out.texture) return {};
  entries_.insert(key, out);
  return out;
}

// Plain single lines are sized from font metrics without making a texture. Text that wraps or
// holds a line break is rendered through get() instead, which leaves a texture in the cache, and
// its size is the answer.
bool TextCache::measure(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& width, int& height) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  TTF_Font* main = font(pixelSize, bold);
  if (!main) return false;
  if (TTF_Font* extra = fallbackFor(text, main, pixelSize, bold)) {
    FallbackText({main, extra}).measure(text, std::max(0, wrapWidth), width, height);
    return true;
  }
  if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
    // Alignment 1 is part of the key, so a later centred draw with the same arguments reuses this
    // texture, while left or right aligned text is rendered once more.
    Text t = get(text, pixelSize, bold, wrapWidth, 1);
    width = t.width;
    height = t.height;
    return t.texture != nullptr;
  }
  return TTF_SizeUTF8(main, text.c_str(), &width, &height) == 0;
}

TextCache::Fitted TextCache::fit(const std::string& text, int pixelSize, bool bold, bool wrap, int boxWidth,
                                 int boxHeight, bool ellipsis) {
  FitKey key{text, pixelSize, bold, wrap, boxWidth, boxHeight, ellipsis};
  if (auto it = fits_.find(key); it != fits_.end()) return it->second;
  // Clearing loses only remembered answers; each is worked out again when asked for.
  if (fits_.size() > 2048) fits_.clear();  // labels that change every frame must not pile up
  Fitted out{text, pixelSize};
  const int wrapWidth = wrap ? boxWidth : 0;
  auto fits = [&](const std::string& t, int size) {
    int w = 0, h = 0;
    // Text that cannot be measured counts as fitting, so without a font fit() returns the text and
    // size unchanged and skips the search below.
    if (!measure(t, size, bold, wrapWidth, w, h)) return true;  // nothing to fit
    return w <= boxWidth + 1 && h <= boxHeight + 1;
  };
  if (!fits(text, pixelSize)) {
    const bool oneLine = !wrap && text.find('\n') == std::string::npos;
    bool done = false;
    if (ellipsis && oneLine) {
      // The longest start (whole characters, trailing spaces dropped) that fits with the mark.
      std::string start = text;
      while (!start.empty() && !done) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the cut steps back to the lead byte
        // and removes a whole character. For "ab é", the two bytes of "é" go, then the space, and
        // "ab…" is tried next.
        std::size_t cut = start.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(start[cut]) & 0xC0) == 0x80) --cut;
        start.erase(cut);
        while (!start.empty() && start.back() == ' ') start.pop_back();
        if (fits(start + "\u2026", pixelSize)) {
          out.text = start + "\u2026";
          done = true;
        }
      }
    }
    // This runs when no shortened text was accepted, and it always measures the full text.
    // Truncation lowers the size by at least 1 each round, so the loop ends: 24 goes to 21, 18,
    // 16, 14 and so on. If nothing fits, the size stays at the last one tried.
    for (int size = pixelSize; !done && size > 6;) {
      size = std::max(6, static_cast<int>(size * 0.9f));
      out.pixelSize = size;
      done = fits(text, size);
    }
  }
  fits_[key] = out;
  return out;
}

// Only textures are trimmed here; open fonts stay until destruction.
void TextCache::endFrame() { entries_.endFrame(); }

}  // namespace platform
