// Bidi levels are resolved per line (each line is its own paragraph, direction from its first
// strong character) and the runs reordered by the usual rule: from the highest level down to
// the lowest odd one, every stretch of runs at that level or above is reversed. HarfBuzz gives
// a right-to-left run's glyphs already left to right, and mirrors its brackets. Glyphs are
// composited by keeping the larger coverage, so one overhanging its neighbour is not cut off.
#include "platform/ShapedText.h"

#include <fribidi.h>
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {
namespace {

using Role = FontFaces::Role;

struct Char {
  std::uint32_t cp;
  std::size_t at, size;  // bytes
};

// Decodes text[start, end); a broken sequence reads as U+FFFD.
std::vector<Char> decode(const std::string& s, std::size_t start, std::size_t end) {
  std::vector<Char> out;
  for (std::size_t i = start; i < end;) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    std::uint32_t cp = 0xFFFD;
    std::size_t n = 1;
    if (extra >= 0 && i + extra < end) {
      cp = extra == 0 ? b : b & (0x3F >> extra);
      n = static_cast<std::size_t>(extra) + 1;
      for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
          cp = 0xFFFD;
          n = static_cast<std::size_t>(k);
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    out.push_back({cp, i, n});
    i += n;
  }
  return out;
}

// Scripts written without spaces between words: a line may break before or after any of them.
bool breaksAnywhere(std::uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

bool isSpace(std::uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Characters drawn with the face of the one before them: marks, joiners, variation selectors,
// skin tones, tags, the keycap.
bool attaches(std::uint32_t cp) {
  if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
      (cp >= 0xE0020 && cp <= 0xE007F) || cp == 0x20E3)
    return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return false;
  }
}

// Characters drawn as emoji by default (a text-style symbol becomes one when U+FE0F follows).
bool emojiByDefault(std::uint32_t cp) {
  return (cp >= 0x1F1E6 && cp <= 0x1F1FF) || (cp >= 0x1F300 && cp <= 0x1F64F) || (cp >= 0x1F680 && cp <= 0x1F6FF) ||
         (cp >= 0x1F900 && cp <= 0x1FAFF) || cp == 0x1F004 || cp == 0x1F0CF || cp == 0x1F18E ||
         (cp >= 0x1F191 && cp <= 0x1F19A) || cp == 0x1F201 || cp == 0x1F21A || cp == 0x1F22F ||
         (cp >= 0x1F232 && cp <= 0x1F251);
}

Role roleOf(hb_script_t script) {
  switch (script) {
    case HB_SCRIPT_ARABIC: return Role::Arabic;
    case HB_SCRIPT_HEBREW: return Role::Hebrew;
    case HB_SCRIPT_DEVANAGARI: return Role::Devanagari;
    case HB_SCRIPT_THAI: return Role::Thai;
    default: return Role::Main;
  }
}

bool neutralScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

struct Shaper {
  hb_buffer_t* buffer = hb_buffer_create();
  ~Shaper() { hb_buffer_destroy(buffer); }
};

}  // namespace

ShapedText::ShapedText(FontFaces& faces, int pixelSize, bool bold)
    : faces_(faces), pixelSize_(std::max(1, pixelSize)), bold_(bold) {}

bool ShapedText::needed(TTF_Font* main, const std::string& text) {
  for (const Char& c : decode(text, 0, text.size())) {
    const std::uint32_t cp = c.cp;
    if (cp < 0x80) continue;
    // Right-to-left and complex scripts, bidi controls and joiners, variation selectors,
    // presentation forms, and everything past the basic plane (emoji among it).
    if ((cp >= 0x0590 && cp <= 0x1CFF && !(cp >= 0x10A0 && cp <= 0x10FF)) || (cp >= 0x200C && cp <= 0x200F) ||
        (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || (cp >= 0xA800 && cp <= 0xABFF) ||
        (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
        cp >= 0x10000)
      return true;
    if (!TTF_GlyphIsProvided32(main, cp)) return true;
  }
  return false;
}

ShapedText::Line ShapedText::shapeLine(const std::string& text, std::size_t start, std::size_t end) const {
  Line line;
  line.start = start;
  line.end = end;
  const auto chars = decode(text, start, end);
  if (chars.empty()) return line;
  const int n = static_cast<int>(chars.size());

  std::vector<FriBidiChar> cps(n);
  for (int i = 0; i < n; ++i) cps[i] = chars[i].cp;
  std::vector<FriBidiCharType> types(n);
  std::vector<FriBidiBracketType> brackets(n);
  std::vector<FriBidiLevel> levels(n, 0);
  fribidi_get_bidi_types(cps.data(), n, types.data());
  fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});

  // Scripts: neutral characters take the script around them (the one before, else the next).
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(n);
  hb_script_t current = HB_SCRIPT_COMMON;
  for (int i = 0; i < n; ++i) {
    scripts[i] = hb_unicode_script(unicode, cps[i]);
    if (!neutralScript(scripts[i]) && neutralScript(current)) current = scripts[i];
  }
  const hb_script_t first = current;  // the first real script, for neutrals that lead
  current = first;
  for (int i = 0; i < n; ++i) {
    if (neutralScript(scripts[i]))
      scripts[i] = current;
    else
      current = scripts[i];
  }

  // Faces: the script's own face first, emoji where they are asked for, then the main face and
  // the rest in a fixed order; neutral characters and what attaches stay with the face before.
  const FontFaces::Face* main = faces_.face(Role::Main, pixelSize_, bold_);
  std::vector<const FontFaces::Face*> face(n, main);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t cp = cps[i];
    const FontFaces::Face* before = i > 0 ? face[i - 1] : nullptr;
    if (before && attaches(cp)) {
      face[i] = before;
      continue;
    }
    const bool neutral = neutralScript(hb_unicode_script(unicode, cp)) || isSpace(cp);
    // (Never into the emoji face: its digits and spaces are keycap parts and wide blanks.)
    if (before && neutral && before->role != Role::Emoji && !emojiByDefault(cp) && before->glyph(cp)) {
      face[i] = before;
      continue;
    }
    std::vector<Role> order;
    if (emojiByDefault(cp) || (i + 1 < n && cps[i + 1] == 0xFE0F)) order.push_back(Role::Emoji);
    if (roleOf(scripts[i]) != Role::Main) order.push_back(roleOf(scripts[i]));
    for (Role r : {Role::Main, Role::MainRest, Role::Fallback, Role::Arabic, Role::Hebrew, Role::Devanagari, Role::Thai})
      order.push_back(r);
    if (order.front() != Role::Emoji) order.push_back(Role::Emoji);
    for (Role r : order) {
      if (!faces_.mayHave(r, bold_, cp)) continue;  // a face still to fetch that lacks it anyway
      const FontFaces::Face* f = faces_.face(r, pixelSize_, bold_);
      if (f && f->glyph(cp)) {
        face[i] = f;
        break;
      }
      if (!f && faces_.coming(r, bold_)) break;  // its file is on its way: the rest wait for it
    }
    if (!face[i]) face[i] = before;
  }
  if (!main && !face[0]) return line;

  // Runs in logical order, then shaped.
  struct Logical {
    int from, to;  // chars
  };
  std::vector<Logical> logical;
  for (int i = 0; i < n; ++i) {
    if (!logical.empty() && levels[i] == levels[logical.back().from] && scripts[i] == scripts[logical.back().from] &&
        face[i] == face[logical.back().from])
      logical.back().to = i + 1;
    else
      logical.push_back({i, i + 1});
  }
  Shaper shaper;
  std::vector<Run> runs;
  std::vector<FriBidiLevel> runLevels;
  for (const Logical& l : logical) {
    Run run;
    run.face = face[l.from] ? face[l.from] : main;
    if (!run.face) continue;
    run.rtl = levels[l.from] % 2 == 1;
    run.start = chars[l.from].at;
    run.end = chars[l.to - 1].at + chars[l.to - 1].size;
    hb_buffer_t* buf = shaper.buffer;
    hb_buffer_clear_contents(buf);
    // The whole line as context, so letters join across a change of face or direction.
    hb_buffer_add_utf8(buf, text.data() + start, static_cast<int>(end - start), static_cast<unsigned>(run.start - start),
                       static_cast<int>(run.end - run.start));
    hb_buffer_set_direction(buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, scripts[l.from]);
    hb_buffer_set_language(buf, hb_language_get_default());
    hb_shape(run.face->hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    float pen = 0;
    for (unsigned g = 0; g < count; ++g) {
      Glyph glyph;
      glyph.id = info[g].codepoint;
      glyph.cluster = static_cast<std::uint32_t>(start + info[g].cluster);
      glyph.x = pen + pos[g].x_offset / 64.0f;
      glyph.y = pos[g].y_offset / 64.0f;
      glyph.advance = pos[g].x_advance / 64.0f;
      pen += glyph.advance;
      run.glyphs.push_back(glyph);
    }
    run.width = pen;
    runs.push_back(std::move(run));
    runLevels.push_back(levels[l.from]);
  }

  // Visual order.
  if (!runs.empty()) {
    const FriBidiLevel highest = *std::max_element(runLevels.begin(), runLevels.end());
    FriBidiLevel lowestOdd = highest + 1;
    for (FriBidiLevel lv : runLevels)
      if (lv % 2 == 1) lowestOdd = std::min(lowestOdd, lv);
    std::vector<int> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (int lv = highest; lv >= lowestOdd && lv > 0; --lv) {
      for (std::size_t i = 0; i < order.size();) {
        if (runLevels[order[i]] < lv) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < order.size() && runLevels[order[j]] >= lv) ++j;
        std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
        i = j;
      }
    }
    float x = 0;
    for (int i : order) {
      runs[i].x = x;
      x += runs[i].width;
      line.runs.push_back(std::move(runs[i]));
    }
    line.width = x;
  }
  return line;
}

ShapedText::Layout ShapedText::layout(const std::string& text, int wrapWidth) const {
  Layout out;
  auto shaped = [&](std::size_t from, std::size_t to, bool trim) {
    if (trim)
      while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    return shapeLine(text, from, to);
  };
  std::size_t from = 0;
  while (true) {
    const std::size_t nl = text.find('\n', from);
    const std::size_t end = nl == std::string::npos ? text.size() : nl;
    // Units a line may not break inside: a word with its trailing spaces, or one CJK character.
    std::vector<std::size_t> unitStarts;
    bool lastBreaks = true, lastSpace = false;
    for (const Char& c : decode(text, from, end)) {
      const bool space = isSpace(c.cp);
      const bool anywhere = breaksAnywhere(c.cp) && !space;
      if (unitStarts.empty() || (!space && (anywhere || lastBreaks || lastSpace))) unitStarts.push_back(c.at);
      if (!space) lastBreaks = anywhere;
      lastSpace = space;
    }
    std::size_t lineStart = from;
    if (wrapWidth > 0) {
      for (std::size_t u = 1; u < unitStarts.size(); ++u) {
        const std::size_t unitEnd = u + 1 < unitStarts.size() ? unitStarts[u + 1] : end;
        if (unitStarts[u] > lineStart && shaped(lineStart, unitEnd, true).width > wrapWidth) {
          out.lines.push_back(shaped(lineStart, unitStarts[u], true));
          lineStart = unitStarts[u];
        }
      }
    }
    out.lines.push_back(shaped(lineStart, end, wrapWidth > 0));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }

  // Line metrics: the main face's, grown to the ink of the glyphs drawn (faces for other
  // scripts leave room for marks stacked high, which would make every line of theirs tall).
  if (const auto* main = faces_.face(Role::Main, pixelSize_, bold_)) {
    out.ascent = main->ascent;
    out.descent = main->descent;
    out.lineSkip = main->lineSkip;
  }
  for (const Line& l : out.lines)
    for (const Run& r : l.runs) {
      if (r.face->role == Role::Main) continue;
      for (const Glyph& g : r.glyphs) {
        hb_glyph_extents_t e{};
        if (!hb_font_get_glyph_extents(r.face->hb, g.id, &e)) continue;
        out.ascent = std::max(out.ascent, static_cast<int>(std::ceil(e.y_bearing / 64.0f + g.y)));
        out.descent = std::max(out.descent, static_cast<int>(std::ceil(-(e.y_bearing + e.height) / 64.0f - g.y)));
      }
    }
  out.lineSkip = std::max(out.lineSkip, out.ascent + out.descent);
  float widest = 0;
  for (const Line& l : out.lines) widest = std::max(widest, l.width);
  out.width = static_cast<int>(std::ceil(widest));
  out.height = static_cast<int>(out.lines.size() - 1) * out.lineSkip + out.ascent + out.descent;
  return out;
}

void ShapedText::measure(const std::string& text, int wrapWidth, int& width, int& height) const {
  const Layout l = layout(text, wrapWidth);
  width = l.width;
  height = l.height;
}

int ShapedText::lineLeft(const Layout& layout, const Line& line, int align) {
  const int w = static_cast<int>(std::ceil(line.width));
  return align == 0 ? 0 : align == 2 ? layout.width - w : (layout.width - w) / 2;
}

namespace {

SDL_Surface* blankSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
  return s;
}

// Coverage into the white surface, keeping the larger value.
void drawCoverage(SDL_Surface* out, const FT_Bitmap& bm, int left, int top) {
  auto* dst = static_cast<Uint32*>(out->pixels);
  const int pitch = out->pitch / 4;
  for (unsigned y = 0; y < bm.rows; ++y) {
    const int dy = top + static_cast<int>(y);
    if (dy < 0 || dy >= out->h) continue;
    const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
    for (unsigned x = 0; x < bm.width; ++x) {
      const int dx = left + static_cast<int>(x);
      if (dx < 0 || dx >= out->w) continue;
      const Uint32 a = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255u : row[x];
      Uint32& d = dst[dy * pitch + dx];
      if (a > (d >> 24)) d = (a << 24) | 0x00FFFFFFu;
    }
  }
}

// A colour bitmap (premultiplied BGRA) scaled by `scale` with a box filter, laid over `out`.
void drawColour(SDL_Surface* out, const FT_Bitmap& bm, float left, float top, float scale) {
  auto* dst = static_cast<Uint32*>(out->pixels);
  const int pitch = out->pitch / 4;
  const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
  const int x1 = static_cast<int>(std::ceil(left + bm.width * scale)), y1 = static_cast<int>(std::ceil(top + bm.rows * scale));
  for (int dy = std::max(0, y0); dy < std::min(out->h, y1); ++dy) {
    const float sy0 = (dy - top) / scale, sy1 = (dy + 1 - top) / scale;
    for (int dx = std::max(0, x0); dx < std::min(out->w, x1); ++dx) {
      const float sx0 = (dx - left) / scale, sx1 = (dx + 1 - left) / scale;
      float sum[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = std::max(0, static_cast<int>(sy0)); sy < std::min(static_cast<int>(bm.rows), static_cast<int>(std::ceil(sy1))); ++sy) {
        const float wy = std::min(sy1, sy + 1.0f) - std::max(sy0, static_cast<float>(sy));
        for (int sx = std::max(0, static_cast<int>(sx0)); sx < std::min(static_cast<int>(bm.width), static_cast<int>(std::ceil(sx1))); ++sx) {
          const float wgt = wy * (std::min(sx1, sx + 1.0f) - std::max(sx0, static_cast<float>(sx)));
          const unsigned char* p = bm.buffer + static_cast<long>(sy) * bm.pitch + sx * 4;
          for (int k = 0; k < 4; ++k) sum[k] += p[k] * wgt;
          area += wgt;
        }
      }
      const float full = (sx1 - sx0) * (sy1 - sy0);
      if (area <= 0 || full <= 0) continue;
      // Premultiplied source over the (straight-alpha) destination.
      const float a = sum[3] / full / 255.0f;
      if (a <= 0) continue;
      Uint32& d = dst[dy * pitch + dx];
      const float da = (d >> 24) / 255.0f;
      const float oa = a + da * (1 - a);
      auto channel = [&](int src, int shift) {
        const float s = sum[src] / full / 255.0f;  // premultiplied
        const float dc = ((d >> shift) & 0xFF) / 255.0f * da;
        return static_cast<Uint32>(std::lround(std::clamp((s + dc * (1 - a)) / oa, 0.0f, 1.0f) * 255));
      };
      const Uint32 r = channel(2, 16), g = channel(1, 8), b = channel(0, 0);
      d = (static_cast<Uint32>(std::lround(oa * 255)) << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

}  // namespace

ShapedText::Surfaces ShapedText::render(const std::string& text, int wrapWidth, int align) const {
  Surfaces out;
  if (text.empty()) return out;
  const Layout l = layout(text, wrapWidth);
  out.mono = blankSurface(l.width, l.height);
  if (!out.mono) return out;
  int baseline = l.ascent;
  for (const Line& line : l.lines) {
    const int left = lineLeft(l, line, align);
    for (const Run& run : line.runs) {
      FT_Face ft = run.face->ft;
      for (const Glyph& g : run.glyphs) {
        const float gx = left + run.x + g.x, gy = baseline - g.y;
        if (FT_Load_Glyph(ft, g.id, run.face->colour ? FT_LOAD_COLOR : FT_LOAD_NO_HINTING) != 0) continue;
        FT_GlyphSlot slot = ft->glyph;
        if (run.face->emboldened && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
          if (!out.colour) out.colour = blankSurface(l.width, l.height);
          if (!out.colour) continue;
          const float s = run.face->bitmapScale;
          drawColour(out.colour, bm, gx + slot->bitmap_left * s, gy - slot->bitmap_top * s, s);
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          drawCoverage(out.mono, bm, static_cast<int>(std::lround(gx)) + slot->bitmap_left,
                       static_cast<int>(std::lround(gy)) - slot->bitmap_top);
        }
      }
    }
    baseline += l.lineSkip;
  }
  return out;
}

ShapedText::Caret ShapedText::caret(const std::string& text, int wrapWidth, int align, std::size_t at) const {
  const Layout l = layout(text, wrapWidth);
  Caret out;
  out.height = l.ascent + l.descent;
  if (l.lines.empty()) return out;
  std::size_t index = 0;
  while (index + 1 < l.lines.size() && at > l.lines[index].end && at >= l.lines[index + 1].start) ++index;
  const Line& line = l.lines[index];
  out.top = static_cast<int>(index) * l.lineSkip;
  at = std::clamp(at, line.start, line.end);
  // The edge of the run's glyphs logically before `at`: from its left in a left-to-right run,
  // from its right in a right-to-left one.
  auto edge = [&](const Run& r) {
    float before = 0;
    for (const Glyph& g : r.glyphs)
      if (g.cluster < at) before += g.advance;
    return r.rtl ? r.x + r.width - before : r.x + before;
  };
  float x = at >= line.end ? line.width : 0;
  bool found = false;
  for (const Run& r : line.runs)  // the run holding the character before the cursor
    if (at > r.start && at <= r.end) {
      x = edge(r);
      found = true;
      break;
    }
  if (!found)
    for (const Run& r : line.runs)  // at the start: the run holding the character after it
      if (at >= r.start && at < r.end) {
        x = edge(r);
        break;
      }
  out.x = lineLeft(l, line, align) + static_cast<int>(std::lround(x));
  return out;
}

}  // namespace platform
