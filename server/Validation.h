// Checks for request fields: each returns the value or an InvalidParams error naming the field.
// Text that looks like SQL or markup is fine: it is stored and returned verbatim.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Result.h"

namespace srv {

using Json = nlohmann::json;

bool isValidUtf8(std::string_view text);
std::size_t codePointCount(std::string_view text);  // REQUIRES: valid UTF-8
bool hasControlChars(std::string_view text);        // bytes below 0x20 and 0x7F
// `text` in Unicode normalisation form C, so that one name has one spelling.
// REQUIRES: valid UTF-8
std::string toNfc(std::string_view text);

// Whether the arrays and objects of JSON `text` nest at most `maxDepth` deep (looked at before
// parsing; text that is not JSON may pass and is then refused by the parser).
bool nestingWithin(std::string_view text, int maxDepth);

enum class TextRule {
  Any,        // valid UTF-8 without NUL
  NoControl,  // also no control characters
  Token,      // also no spaces
};

// A string member of `body` of [minBytes, maxBytes] bytes obeying `rule`.
Result<std::string> textField(const Json& body, const char* name, std::size_t minBytes, std::size_t maxBytes,
                              TextRule rule);
// Same, but a missing member gives `fallback` (a present one must still be valid).
Result<std::string> optionalText(const Json& body, const char* name, std::size_t maxBytes, TextRule rule,
                                 std::string fallback = {});
// An integer member in [lo, hi]; a missing member gives `fallback` when one is given.
Result<std::int64_t> intField(const Json& body, const char* name, std::int64_t lo, std::int64_t hi,
                              std::optional<std::int64_t> fallback = std::nullopt);
// A boolean member; missing gives false.
Result<bool> boolField(const Json& body, const char* name);
// True when `obj` is an object whose member `name` is true (anything else reads as false).
bool flagSet(const Json& obj, const char* name);
// An array of at most `maxItems` strings, each checked like textField; missing gives [].
Result<std::vector<std::string>> textList(const Json& body, const char* name, std::size_t maxItems,
                                          std::size_t maxBytes, TextRule rule);
// A check that `text` obeys `rule` within the byte bounds, reported under `name`.
Status checkText(std::string_view text, const std::string& name, std::size_t minBytes, std::size_t maxBytes,
                 TextRule rule);

}  // namespace srv
