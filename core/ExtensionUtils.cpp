/*
 * Implements the shared helpers in three groups: access to the runtime's random source, text and
 * address checks, and actions on components and images. The UTF-8 functions step through text by
 * sequenceLength, so they agree on where a character starts; only the white space search also
 * decodes. They keep no state of their own, since the random source belongs to the current
 * Runtime.
 */
#include "core/ExtensionUtils.h"

#include <chrono>
#include <optional>

#include "runtime/Component.h"
#include "runtime/Image.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace {

// Length of the UTF-8 sequence starting with byte `lead` (1 for stray continuation bytes, so
// malformed input still advances).
std::size_t sequenceLength(unsigned char lead) {
  // Tested from the highest lead byte down, because each lower bound also admits the longer
  // sequences' leads.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The code point of the sequence at `i` (len bytes), or U+FFFD when it is malformed or cut.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t len) {
  if (i + len > s.size()) return 0xFFFD;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  switch (len) {
    // A stray continuation byte becomes U+FFFD, which is not white space, so a search passes over
    // it.
    case 1: return b(0) < 0x80 ? b(0) : 0xFFFD;
    // For example C2 A0 gives (2 << 6) | 0x20 = 0xA0, the no-break space.
    case 2: return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    case 3: return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    default: return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
  }
}

// The Unicode White_Space property.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || isAsciiUpper(c); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::mt19937_64& ExtensionUtils::rng() { return rt::Runtime::current().random(); }

void ExtensionUtils::SeedRandomSource(std::uint64_t seed) {
  if (!rt::Runtime::current().seedRandom(seed))
    rt::Log::error("SeedRandomSource: the random source is already in use; seed ignored");
}

std::size_t ExtensionUtils::Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    auto len = sequenceLength(static_cast<unsigned char>(utf8[i]));
    // Four-byte sequences hold code points above U+FFFF, which UTF-16 writes as a surrogate pair.
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

std::string_view ExtensionUtils::UpToWhiteSpace(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto len = sequenceLength(static_cast<unsigned char>(utf8[i]));
    if (isWhiteSpace(decodeAt(utf8, i, len))) return utf8.substr(0, i);
    i += len;
  }
  return utf8;
}

std::string ExtensionUtils::Truncate(std::string_view value, int maxLength) {
  // Must come before the cast, which would turn a negative length into a huge limit.
  if (maxLength < 0) return {};
  auto limit = static_cast<std::size_t>(maxLength);
  std::size_t units = 0, i = 0;
  while (i < value.size()) {
    auto len = sequenceLength(static_cast<unsigned char>(value[i]));
    auto width = len == 4 ? 2u : 1u;
    // With a limit of 3, two letters and an emoji stop here at 2 + 2 > 3, and just the letters are
    // returned.
    if (units + width > limit) return std::string(value.substr(0, i));
    units += width;
    i += len;
  }
  return std::string(value);
}

std::string ExtensionUtils::AddSpacesForCamelCase(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks only at the previous character, so a run of capitals is split too: "XMLFile" becomes
    // "X M L File".
    if (i > 0 && isAsciiUpper(text[i]) && text[i - 1] != ' ') out.push_back(' ');
    out.push_back(text[i]);
  }
  return out;
}

bool ExtensionUtils::IsValidURL(std::string_view url) {
  if (url.empty()) return false;
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(url[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = url[i];
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  auto rest = url.substr(colon + 1);
  if (rest.empty()) return false;
  for (char c : rest) {
    auto u = static_cast<unsigned char>(c);
    // Refuses spaces, control characters and the listed ASCII signs; bytes from 0x80 up pass, so
    // unescaped UTF-8 is accepted.
    if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == '"' || c == '{' || c == '}' ||
        c == '|' || c == '\\' || c == '^' || c == '`')
      return false;
  }
  if (rest.starts_with("//")) {
    auto authority = rest.substr(2);
    // The authority ends at the first '/', '?' or '#'; with none of them, find_first_of gives npos
    // and substr keeps everything.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    auto at = authority.rfind('@');
    auto host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // A bracketed host keeps its own colons: "[::1]:80" gives "[::1]". Without the closing
    // bracket, npos + 1 wraps to 0 and the host comes out empty.
    host = host.substr(0, host.starts_with('[') ? host.find(']') + 1 : host.rfind(':'));
    bool isFile = url.substr(0, colon) == "file";
    if (host.empty() && !isFile) return false;
  }
  return true;
}

void ExtensionUtils::InvokeDelayed(rt::Component* instance, std::function<void()> callback,
                                   float delay) {
  if (!instance || !instance->alive()) return;
  rt::Handle<rt::Component> owner(instance);
  // The scheduler drops the call with its owner; the check here covers a callback that
  // destroys the owner's object earlier in the same tick.
  instance->invoke(delay, [owner, callback = std::move(callback)] {
    if (owner && callback) callback();
  });
}

void ExtensionUtils::SetTransparency(rt::Image* image, float transparency) {
  if (!image) return;
  // This is a copy, so the changed alpha takes effect only through setColor.
  auto color = image->color();
  color.a = transparency;
  image->setColor(color);
}
