// Where a text's user-perceived characters (grapheme clusters) begin and end, and which way its
// paragraph runs. The text field moves its cursor and deletes by these, so a letter with its
// marks, a flag, or a family emoji joined by zero-width joiners is one step, and arrow keys in a
// right-to-left name go the way they point. Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

// The grapheme boundary after / before byte `at` (clamped to 0..size). `at` need not be a boundary.
std::size_t nextGrapheme(const std::string& utf8, std::size_t at);
std::size_t previousGrapheme(const std::string& utf8, std::size_t at);

// True when the first character with a strong direction is right to left (Hebrew, Arabic...);
// text without one (digits, punctuation, empty) is left to right.
bool rightToLeft(const std::string& utf8);

}  // namespace rt
