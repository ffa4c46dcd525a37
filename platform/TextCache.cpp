// Text rendering and eviction. Blended (anti-aliased) rendering in white keeps the coverage in
// the alpha channel, which is what a colour-modulated draw needs.
#include "platform/TextCache.h"

#include <algorithm>

#include "platform/ShapedText.h"
#include "runtime/Graphemes.h"
#include "runtime/Log.h"

#ifndef MEMORY_FONT_REGULAR
// A build that defines either macro itself keeps its own path, and each weight can be overridden
// without the other.
#define MEMORY_FONT_REGULAR "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef MEMORY_FONT_BOLD
#define MEMORY_FONT_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace platform {

TextCache::TextCache(SDL_Renderer* renderer, std::size_t maxEntries)
    : renderer_(renderer), entries_(maxEntries) {}

// Fonts that failed to open are stored as null, hence the check. TTF_CloseFont needs SDL_ttf still
// running, so the cache must be destroyed before TTF_Quit.
TextCache::~TextCache() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

// Opens each size and weight at most once. A failed open is remembered as null too, so later calls
// return null without touching the disk, and only the first failure of any size is logged.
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
  // Clamping comes before the key is built, so requests for 600 and 512 pixels share one entry.
  pixelSize = std::clamp(pixelSize, 1, 512);
  wrapWidth = std::max(0, wrapWidth);
  Key key{text, pixelSize, bold, wrapWidth, align};
  if (const Text* cached = entries_.find(key)) return *cached;
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return {};
  // The alignment is state on the font, which is shared by all texts of this size and weight, so
  // it is set again before each render. Any value other than 0 or 2 centres.
  TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* surface = nullptr;
  SDL_Surface* colour = nullptr;
  if (ShapedText::needed(f, text)) {
    const auto shaped = ShapedText(faces_, pixelSize, bold).render(text, wrapWidth, align);
    surface = shaped.mono;
    colour = shaped.colour;
  } else {  // wrapped rendering also honours "\n" when the width is 0
    surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrapWidth);
  }
  if (!surface) {
    if (colour) SDL_FreeSurface(colour);
    return {};
  }
  Text out = textureFromSurface(renderer_, surface);
  if (colour) out.colour = textureFromSurface(renderer_, colour).texture;
  if (!out.texture) {
    // The caller gets an empty result here, so nobody else would hold the colour texture to
    // destroy it. Failures are not cached, and the next call tries again.
    if (out.colour) SDL_DestroyTexture(out.colour);
    return {};
  }
  entries_.insert(key, out);
  return out;
}

// Returns false when no size could be found; width and height may then be left unset.
bool TextCache::measure(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& width, int& height) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  TTF_Font* main = font(pixelSize, bold);
  if (!main) return false;
  if (ShapedText::needed(main, text)) {
    ShapedText(faces_, pixelSize, bold).measure(text, std::max(0, wrapWidth), width, height);
    return true;
  }
  // TTF_SizeUTF8 measures a single line, so wrapped or multi-line text is rendered through get()
  // and the size read from its texture. That texture stays cached under centre alignment.
  if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
    Text t = get(text, pixelSize, bold, wrapWidth, 1);
    width = t.width;
    height = t.height;
    return t.texture != nullptr;
  }
  return TTF_SizeUTF8(main, text.c_str(), &width, &height) == 0;
}

// Tries the text as given, then an ellipsis if allowed and the text is one line, then smaller
// sizes with the full text. The result is remembered for the same text, box and options.
TextCache::Fitted TextCache::fit(const std::string& text, int pixelSize, bool bold, bool wrap, int boxWidth,
                                 int boxHeight, bool ellipsis) {
  FitKey key{text, pixelSize, bold, wrap, boxWidth, boxHeight, ellipsis};
  if (auto it = fits_.find(key); it != fits_.end()) return it->second;
  if (fits_.size() > 2048) fits_.clear();  // labels that change every frame must not pile up
  Fitted out{text, pixelSize};
  const int wrapWidth = wrap ? boxWidth : 0;
  auto fits = [&](const std::string& t, int size) {
    int w = 0, h = 0;
    if (!measure(t, size, bold, wrapWidth, w, h)) return true;  // nothing to fit
    // One pixel over is accepted: in a box 100 wide, 101 fits and 102 does not.
    return w <= boxWidth + 1 && h <= boxHeight + 1;
  };
  if (!fits(text, pixelSize)) {
    const bool oneLine = !wrap && text.find('\n') == std::string::npos;
    bool done = false;
    if (ellipsis && oneLine) {
      // The longest start (whole grapheme clusters, so no letter loses its marks and no
      // joined emoji is split; trailing spaces dropped) that fits with the mark.
      std::string start = text;
      while (!start.empty() && !done) {
        // Cuts from the start of the last cluster to the end, so each pass shortens the string and
        // the loop ends. If even the mark alone is too wide, out.text is still the full text.
        start.erase(rt::previousGrapheme(start, start.size()));
        while (!start.empty() && start.back() == ' ') start.pop_back();
        if (fits(start + "\u2026", pixelSize)) {
          out.text = start + "\u2026";
          done = true;
        }
      }
    }
    // Skipped once an ellipsis fits. Sizes drop by a tenth, rounded down: 24, 21, 18, 16, 14 and
    // so on. Size 6 is the floor and is kept even if the text still overflows.
    for (int size = pixelSize; !done && size > 6;) {
      size = std::max(6, static_cast<int>(size * 0.9f));
      out.pixelSize = size;
      done = fits(text, size);
    }
  }
  fits_[key] = out;
  return out;
}

bool TextCache::caret(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align, std::size_t at,
                      Caret& out) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  TTF_Font* main = font(pixelSize, bold);
  if (!main) return false;
  // An offset past the end counts as the end, which also keeps substr in range.
  at = std::min(at, text.size());
  out = {0, 0, TTF_FontHeight(main)};
  if (text.empty()) return true;
  if (ShapedText::needed(main, text)) {
    const auto c = ShapedText(faces_, pixelSize, bold).caret(text, std::max(0, wrapWidth), align, at);
    out = {c.x, c.top, c.height};
    return true;
  }
  // SDL_ttf's own layout: one line as it measures it (a field's text is one line).
  int w = 0, h = 0, prefix = 0;
  if (TTF_SizeUTF8(main, text.c_str(), &w, &h) != 0) return false;
  if (at > 0 && TTF_SizeUTF8(main, text.substr(0, at).c_str(), &prefix, &h) != 0) return false;
  const Text t = get(text, pixelSize, bold, wrapWidth, align);
  // Shifts the line by the spare room in the texture: with a texture 100 wide and text 80 wide,
  // left is 0, 10 or 20 for left, centre or right. A prefix of 30 then puts a centred caret at 40.
  const int left = align == 0 ? 0 : align == 2 ? t.width - w : (t.width - w) / 2;
  out.x = std::clamp(left + prefix, 0, std::max(0, t.width));
  return true;
}

// Trims only the textures; fits_ has its own limit in fit().
void TextCache::endFrame() { entries_.endFrame(); }

// Textures and fits made earlier may rest on fallback faces, so both are dropped and the text is
// laid out afresh when next asked for. The main fonts in fonts_ stay open.
void TextCache::fontsArrived() {
  faces_.retryMissing();
  entries_.clear();
  fits_.clear();
}

}  // namespace platform
