/*
 * Checks and extracts text, numbers, flags and lists from JSON requests, and normalises text. Most
 * field readers look up a name, test its JSON type and return the value or an error naming the
 * field; strings go on to checkText for length, encoding and forbidden characters. nestingWithin
 * works on raw text, so it can run before parsing. Nothing here keeps state between calls.
 */
#include "server/Validation.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace srv {

// An e followed by U+0301 (3 bytes) becomes U+00E9 (2 bytes). Text that utf8proc refuses, such as
// invalid UTF-8, comes back unchanged.
std::string toNfc(std::string_view text) {
  // utf8proc rather than ICU: its tables are small enough for the browser build, which compiles
  // this service into the page.
  utf8proc_uint8_t* out = nullptr;
  const auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                              static_cast<utf8proc_ssize_t>(text.size()), &out,
                              static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // utf8proc_map allocates with malloc, so the buffer goes to free(). Taking it over before the
  // error check releases it on both returns.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
  if (n < 0) return std::string(text);
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a character,
    // such as a lone continuation byte.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Refuses encodings longer than needed, surrogates and values past U+10FFFF. The bytes C0 80
    // decode to 0, which fits in one byte, so they fail here.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += len;
  }
  return true;
}

std::size_t codePointCount(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes look like 10xxxxxx; counting the others counts characters, provided the
  // text is valid UTF-8.
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
  return n;
}

bool nestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string and expose later
      // brackets to counting.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, {"a":[1]} passes and the third opening bracket of {"a":[[1]]} fails.
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

bool hasControlChars(std::string_view s) {
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

Status checkText(std::string_view text, const std::string& name, std::size_t minBytes, std::size_t maxBytes,
                 TextRule rule) {
  if (text.size() < minBytes || text.size() > maxBytes) {
    return Error::field(name, name + " must be " + std::to_string(minBytes) + " to " + std::to_string(maxBytes) +
                                  " bytes long");
  }
  if (!isValidUtf8(text)) return Error::field(name, name + " must be valid UTF-8");
  // Tested apart from the other control characters because TextRule::Any skips that check.
  if (text.find('\0') != std::string_view::npos) return Error::field(name, name + " must not contain NUL");
  if (rule != TextRule::Any && hasControlChars(text))
    return Error::field(name, name + " must not contain control characters");
  if (rule == TextRule::Token && text.find(' ') != std::string_view::npos)
    return Error::field(name, name + " must not contain spaces");
  return okStatus();
}

Result<std::string> textField(const Json& body, const char* name, std::size_t minBytes, std::size_t maxBytes,
                              TextRule rule) {
  auto it = body.find(name);
  if (it == body.end()) return Error::field(name, std::string(name) + " is required");
  if (!it->is_string()) return Error::field(name, std::string(name) + " must be a string");
  std::string value = it->get<std::string>();
  if (Status st = checkText(value, name, minBytes, maxBytes, rule); !st) return st.error();
  return value;
}

Result<std::string> optionalText(const Json& body, const char* name, std::size_t maxBytes, TextRule rule,
                                 std::string fallback) {
  // A null counts as absent, but a present empty string is returned as it is, not replaced by the
  // fallback.
  if (!body.contains(name) || body[name].is_null()) return fallback;
  return textField(body, name, 0, maxBytes, rule);
}

Result<std::int64_t> intField(const Json& body, const char* name, std::int64_t lo, std::int64_t hi,
                              std::optional<std::int64_t> fallback) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) {
    if (fallback) return *fallback;
    return Error::field(name, std::string(name) + " is required");
  }
  std::string range = " must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
  // Compared as unsigned because 18446744073709551615, cast first, would become -1 and could pass
  // a range that starts below zero.
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    // Non-negative JSON integers arrive unsigned: both bounds still apply.
    if (v > static_cast<std::uint64_t>(hi) || (lo > 0 && v < static_cast<std::uint64_t>(lo)))
      return Error::field(name, std::string(name) + range);
    return static_cast<std::int64_t>(v);
  }
  // A number written as 1.0 is parsed as floating point and refused here.
  if (!it->is_number_integer()) return Error::field(name, std::string(name) + range);
  auto v = it->get<std::int64_t>();
  if (v < lo || v > hi) return Error::field(name, std::string(name) + range);
  return v;
}

Result<bool> boolField(const Json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return false;
  if (!it->is_boolean()) return Error::field(name, std::string(name) + " must be true or false");
  return it->get<bool>();
}

// Unlike boolField, reads a value of the wrong type as false instead of reporting it.
bool flagSet(const Json& obj, const char* name) {
  if (!obj.is_object()) return false;
  auto it = obj.find(name);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

Result<std::vector<std::string>> textList(const Json& body, const char* name, std::size_t maxItems,
                                          std::size_t maxBytes, TextRule rule) {
  std::vector<std::string> out;
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return out;
  if (!it->is_array()) return Error::field(name, std::string(name) + " must be a list of strings");
  if (it->size() > maxItems)
    return Error::field(name, std::string(name) + " may hold at most " + std::to_string(maxItems) + " items");
  for (const auto& item : *it) {
    if (!item.is_string()) return Error::field(name, std::string(name) + " must be a list of strings");
    std::string v = item.get<std::string>();
    // The minimum of 1 refuses empty items, and one bad item fails the whole list.
    if (Status st = checkText(v, name, 1, maxBytes, rule); !st) return st.error();
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace srv
