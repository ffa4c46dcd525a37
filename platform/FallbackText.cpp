// Runs are maximal spans of one font; a line's width is the sum of its runs' widths (kerning
// across a font change is lost, which nobody sees). Runs are composited by keeping the larger
// coverage, so a glyph overhanging into its neighbour's box is not cut off.
#include "platform/FallbackText.h"

#include <algorithm>

namespace platform {
namespace {

// Decodes the character at `i` and moves `i` past it; a broken sequence reads as U+FFFD.
Uint32 nextChar(const std::string& s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  // Number of continuation bytes announced by the lead byte; a stray continuation byte or 0xF8 and
  // above gives -1.
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // A bad lead byte, or a sequence cut off by the end of the string, consumes one byte, so
  // callers' loops still advance.
  if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three extra
  // bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
  Uint32 cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Stops on the offending byte so that it is read as a character of its own: C3 41 yields
      // U+FFFD and then "A".
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Scripts written without spaces between words: a line may break before or after any of them.
bool breaksAnywhere(Uint32 cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) || cp >= 0x20000;
}

bool isSpace(Uint32 cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

std::string trimmedRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

FallbackText::FallbackText(std::vector<TTF_Font*> fonts) : fonts_(std::move(fonts)) {
  // The largest ascent and descent of all fonts let runs of different fonts share one baseline.
  // TTF_FontDescent is negative below the baseline, hence the sign change.
  for (TTF_Font* f : fonts_) {
    ascent_ = std::max(ascent_, TTF_FontAscent(f));
    descent_ = std::max(descent_, -TTF_FontDescent(f));
  }
}

bool FallbackText::needed(TTF_Font* main, const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const Uint32 cp = nextChar(text, i);
    if (cp >= 0x80 && !TTF_GlyphIsProvided32(main, cp)) return true;
  }
  return false;
}

std::vector<FallbackText::Run> FallbackText::runs(const std::string& text) const {
  std::vector<Run> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const Uint32 cp = nextChar(text, i);
    // When no font has the glyph, the first one stays chosen and draws its own missing-glyph
    // shape.
    TTF_Font* font = fonts_.front();
    // A leading space has no run to join, so it goes through the font search like any other
    // character.
    if (isSpace(cp) && !out.empty()) {
      font = out.back().font;  // spaces never split a run
    } else {
      for (TTF_Font* f : fonts_)
        if (TTF_GlyphIsProvided32(f, cp)) {
          font = f;
          break;
        }
    }
    if (out.empty() || out.back().font != font) out.push_back({{}, font});
    out.back().text.append(text, start, i - start);
  }
  for (Run& r : out) {
    int h = 0;
    // A run that cannot be measured counts as zero wide, and the rest of the line is still laid
    // out.
    if (TTF_SizeUTF8(r.font, r.text.c_str(), &r.width, &h) != 0) r.width = 0;
  }
  return out;
}

int FallbackText::width(const std::vector<Run>& runs) {
  int total = 0;
  for (const Run& r : runs) total += r.width;
  return total;
}

// Splits the text into paragraphs at "\n", cuts each into unbreakable units and fills lines
// greedily. At least one line comes back even for empty text, which the height formula
// `lines.size() - 1` relies on.
std::vector<FallbackText::Line> FallbackText::layout(const std::string& text, int wrapWidth) const {
  std::vector<Line> lines;
  auto push = [&](const std::string& s) {
    // Trailing blanks are dropped before measuring, so they do not shift centred or right-aligned
    // lines.
    Line line{runs(trimmedRight(s)), 0};
    line.width = width(line.runs);
    lines.push_back(std::move(line));
  };
  std::size_t from = 0;
  while (true) {
    const std::size_t nl = text.find('\n', from);
    const std::string paragraph = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    // Units a line may not break inside: a word with its trailing spaces, or one CJK character.
    std::vector<std::string> units;
    // Whether the last character that was not a space allows a break after it.
    bool lastBreaks = true;
    for (std::size_t i = 0; i < paragraph.size();) {
      const std::size_t start = i;
      const Uint32 cp = nextChar(paragraph, i);
      const bool space = isSpace(cp);
      const bool anywhere = breaksAnywhere(cp) && !space;
      const bool afterSpace = !units.empty() && !units.back().empty() &&
                              (units.back().back() == ' ' || units.back().back() == '\t');
      // Spaces join the unit before them. "ab 漢字c" becomes "ab ", "漢", "字" and "c"; the last
      // starts a unit because the character before it breaks anywhere.
      if (units.empty() || (!space && (anywhere || lastBreaks || afterSpace))) units.emplace_back();
      units.back().append(paragraph, start, i - start);
      if (!space) lastBreaks = anywhere;
    }
    std::string line;
    for (const std::string& unit : units) {
      const std::string candidate = line + unit;
      // The whole candidate is measured again because kerning keeps unit widths from simply adding
      // up. The `!line.empty()` test lets a unit wider than the wrap width stand alone and
      // overflow, instead of pushing an empty line first.
      if (wrapWidth > 0 && !line.empty() && width(runs(trimmedRight(candidate))) > wrapWidth) {
        push(line);
        line = unit;
      } else {
        line = candidate;
      }
    }
    push(line);
    if (nl == std::string::npos) break;
    // Text ending in "\n" goes round once more with an empty paragraph, so "a\n" has two lines.
    from = nl + 1;
  }
  return lines;
}

int FallbackText::lineSkip() const {
  // Never less than the combined ascent and descent, so a tall fallback font does not run into the
  // next line.
  int skip = ascent_ + descent_;
  for (TTF_Font* f : fonts_) skip = std::max(skip, TTF_FontLineSkip(f));
  return skip;
}

void FallbackText::measure(const std::string& text, int wrapWidth, int& width, int& height) const {
  const auto lines = layout(text, wrapWidth);
  width = 0;
  for (const Line& l : lines) width = std::max(width, l.width);
  // The last line needs no skip after it: three lines with skip 28, ascent 20 and descent 5 give 2
  // * 28 + 25 = 81. render() uses the same formula, so both agree on height.
  height = static_cast<int>(lines.size() - 1) * lineSkip() + ascent_ + descent_;
}

SDL_Surface* FallbackText::render(const std::string& text, int wrapWidth, int align) const {
  if (text.empty()) return nullptr;
  const auto lines = layout(text, wrapWidth);
  int w = 1;
  for (const Line& l : lines) w = std::max(w, l.width);
  const int h = static_cast<int>(lines.size() - 1) * lineSkip() + ascent_ + descent_;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Transparent white rather than transparent black, so that filtering at glyph edges does not
  // blend in a dark fringe.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  auto* dst = static_cast<Uint32*>(out->pixels);
  // SDL gives the pitch in bytes; the loops below index whole 32-bit pixels.
  const int dstPitch = out->pitch / 4;
  int baseline = ascent_;
  for (const Line& line : lines) {
    int x = align == 0 ? 0 : align == 2 ? w - line.width : (w - line.width) / 2;
    for (const Run& run : line.runs) {
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
      if (!glyphs) continue;
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(glyphs);
      if (!argb) continue;
      // Lines up baselines, not tops: beside a font of ascent 20, one of ascent 16 starts 4 pixels
      // lower.
      const int top = baseline - TTF_FontAscent(run.font);
      const auto* src = static_cast<const Uint32*>(argb->pixels);
      const int srcPitch = argb->pitch / 4;
      for (int y = 0; y < argb->h; ++y) {
        const int dy = top + y;
        // A glyph surface may be larger than the measured run, so pixels outside the output are
        // skipped instead of written past its memory.
        if (dy < 0 || dy >= out->h) continue;
        for (int sx = 0; sx < argb->w; ++sx) {
          const int dx = x + sx;
          if (dx < 0 || dx >= w) continue;
          const Uint32 a = src[y * srcPitch + sx] >> 24;
          Uint32& d = dst[dy * dstPitch + dx];
          if (a > (d >> 24)) d = (a << 24) | 0x00FFFFFFu;
        }
      }
      // Advances by the width layout() used, not by the surface width, so the runs fill exactly
      // `line.width`.
      x += run.width;
      SDL_FreeSurface(argb);
    }
    baseline += lineSkip();
  }
  return out;
}

}  // namespace platform
