// Extended grapheme clusters after the Unicode segmentation rules, without the Indic conjunct
// rule (a virama still ends its cluster; deleting a conjunct takes two steps). Character
// properties come from HarfBuzz's and FriBidi's tables, so they match what the shaper draws.
#include "runtime/Graphemes.h"

#include <fribidi.h>
#include <hb.h>

#include <cstdint>
#include <vector>

namespace rt {
namespace {

enum class Kind { Other, CR, LF, Control, Extend, ZWJ, SpacingMark, Prepend, RI, L, V, T, LV, LVT, Pictographic };

struct Char {
  std::uint32_t cp;
  std::size_t at;  // first byte
};

// Malformed bytes never stop the decoding: they become U+FFFD and i still moves on by at least one
// byte, so each byte belongs to some entry and the offsets keep rising.
std::vector<Char> decode(const std::string& s) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    std::uint32_t cp = 0xFFFD;
    std::size_t n = 1;
    // A bad lead byte, or a sequence that the end of the string cuts off, skips this block and
    // becomes a one-byte U+FFFD.
    if (extra >= 0 && i + extra < s.size()) {
      // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1, 0xC3 & 0x1F is 3,
      // and (3 << 6) | 0x29 gives U+00E9.
      cp = extra == 0 ? b : b & (0x3F >> extra);
      n = static_cast<std::size_t>(extra) + 1;
      for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
          cp = 0xFFFD;
          // Only the bytes before the offending one are consumed. In E2 82 41 the check fails at k
          // = 2, so n is 2 and the 'A' is decoded as its own character.
          n = static_cast<std::size_t>(k);
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    out.push_back({cp, i});
    i += n;
  }
  return out;
}

bool pictographic(std::uint32_t cp) {
  // Both excluded groups lie inside the 0x1F000 to 0x1FAFF range below, so these tests must come
  // before it.
  if (cp >= 0x1F1E6 && cp <= 0x1F1FF) return false;  // regional indicators
  if (cp >= 0x1F3FB && cp <= 0x1F3FF) return false;  // skin tones extend
  return cp == 0x00A9 || cp == 0x00AE || cp == 0x203C || cp == 0x2049 || cp == 0x2122 || cp == 0x2139 ||
         (cp >= 0x2194 && cp <= 0x21AA) || (cp >= 0x231A && cp <= 0x23FF) || (cp >= 0x25AA && cp <= 0x25FE) ||
         (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2934 && cp <= 0x2935) || (cp >= 0x2B05 && cp <= 0x2B55) ||
         cp == 0x3030 || cp == 0x303D || cp == 0x3297 || cp == 0x3299 || (cp >= 0x1F000 && cp <= 0x1FAFF) ||
         (cp >= 0x1FC00 && cp <= 0x1FFFD);
}

// The explicit code points must be tested before the general category. Joiners, tag characters and
// the Prepend signs are format characters, which the switch would turn into Control and so into
// forced breaks.
Kind kindOf(std::uint32_t cp) {
  if (cp == '\r') return Kind::CR;
  if (cp == '\n') return Kind::LF;
  if (cp == 0x200D) return Kind::ZWJ;
  if (cp == 0x200C || (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F)) return Kind::Extend;
  if (cp >= 0x1F1E6 && cp <= 0x1F1FF) return Kind::RI;
  if (cp >= 0x1100 && cp <= 0x115F) return Kind::L;
  if (cp >= 0x1160 && cp <= 0x11A7) return Kind::V;
  if (cp >= 0x11A8 && cp <= 0x11FF) return Kind::T;
  // Precomposed Hangul syllables come in groups of 28, the first of each without a final
  // consonant: U+AC00 has remainder 0 and is LV, U+AC01 has remainder 1 and is LVT.
  if (cp >= 0xAC00 && cp <= 0xD7A3) return (cp - 0xAC00) % 28 == 0 ? Kind::LV : Kind::LVT;
  if (cp == 0x0600 || cp == 0x0601 || cp == 0x0602 || cp == 0x0603 || cp == 0x0604 || cp == 0x0605 ||
      cp == 0x06DD || cp == 0x070F || cp == 0x110BD)
    return Kind::Prepend;
  if (pictographic(cp)) return Kind::Pictographic;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return Kind::Extend;
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK: return Kind::SpacingMark;
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return Kind::Control;
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT: return Kind::Control;
    default: return Kind::Other;
  }
}

// Whether a cluster boundary lies between chars[i - 1] and chars[i].
bool breakBefore(const std::vector<Char>& chars, const std::vector<Kind>& kinds, std::size_t i) {
  // Needs i >= 1. The first rule that fits decides, so the order matters: the control tests stand
  // before the Extend test, which lets a combining mark after a newline start its own cluster.
  const Kind a = kinds[i - 1], b = kinds[i];
  if (a == Kind::CR && b == Kind::LF) return false;
  if (a == Kind::CR || a == Kind::LF || a == Kind::Control) return true;
  if (b == Kind::CR || b == Kind::LF || b == Kind::Control) return true;
  if (a == Kind::L && (b == Kind::L || b == Kind::V || b == Kind::LV || b == Kind::LVT)) return false;
  if ((a == Kind::LV || a == Kind::V) && (b == Kind::V || b == Kind::T)) return false;
  if ((a == Kind::LVT || a == Kind::T) && b == Kind::T) return false;
  if (b == Kind::Extend || b == Kind::ZWJ || b == Kind::SpacingMark) return false;
  if (a == Kind::Prepend) return false;
  // A joiner glues two pictographs only if one also stands before it. For pictograph, skin tone,
  // ZWJ, pictograph with i = 3, k goes from 2 to 1 and finds the pictograph at 0, so there is no
  // break.
  if (a == Kind::ZWJ && b == Kind::Pictographic) {
    std::size_t k = i - 1;  // skip back over the joiner and any extenders to a pictograph
    while (k > 0 && kinds[k - 1] == Kind::Extend) --k;
    if (k > 0 && kinds[k - 1] == Kind::Pictographic) return false;
  }
  if (a == Kind::RI && b == Kind::RI) {
    std::size_t run = 0;  // flags pair up from the start of a run of indicators
    for (std::size_t k = i; k > 0 && kinds[k - 1] == Kind::RI; --k) ++run;
    // In a run of four indicators the counts before the second, third and fourth are 1, 2 and 3,
    // so the only break falls before the third: two flags.
    return run % 2 == 0;
  }
  (void)chars;
  return true;
}

// Byte offsets of every boundary, 0 and size() included.
std::vector<std::size_t> boundaries(const std::string& s) {
  const auto chars = decode(s);
  std::vector<Kind> kinds;
  kinds.reserve(chars.size());
  for (const Char& c : chars) kinds.push_back(kindOf(c.cp));
  std::vector<std::size_t> out{0};
  for (std::size_t i = 1; i < chars.size(); ++i)
    if (breakBefore(chars, kinds, i)) out.push_back(chars[i].at);
  // An empty string keeps the single boundary 0 and does not list it twice.
  if (!s.empty()) out.push_back(s.size());
  return out;
}

}  // namespace

// Segments the whole string on each call, so the cost grows with its length. From inside a cluster
// it gives that cluster's end.
std::size_t nextGrapheme(const std::string& s, std::size_t at) {
  for (std::size_t b : boundaries(s))
    if (b > at) return b;
  return s.size();
}

// Boundaries rise, so the last one below `at` wins; at 0 none qualifies and the result stays 0.
std::size_t previousGrapheme(const std::string& s, std::size_t at) {
  std::size_t best = 0;
  for (std::size_t b : boundaries(s))
    if (b < at) best = b;
  return best;
}

bool rightToLeft(const std::string& s) {
  for (const Char& c : decode(s)) {
    const FriBidiCharType t = fribidi_get_bidi_type(c.cp);
    // Digits and punctuation fail this test and are passed over, so "12" followed by a Hebrew
    // letter counts as right to left.
    if (FRIBIDI_IS_LETTER(t) && FRIBIDI_IS_STRONG(t)) return FRIBIDI_IS_RTL(t);
  }
  return false;
}

}  // namespace rt
