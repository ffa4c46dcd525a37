// The scan follows strings (with their escapes) so that brackets and commas inside them do not
// count; an answer that is not JSON at all is left to the parser to refuse.
#include "backend/client/AnswerBounds.h"

#include <vector>

namespace backend {

std::string answerOutOfBounds(std::string_view json, const AnswerBounds& bounds) {
  std::vector<std::size_t> entries;  // per open list or object: the commas seen, plus one
  entries.reserve(static_cast<std::size_t>(bounds.maxDepth) + 1);
  bool inString = false, escaped = false;
  for (char c : json) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (static_cast<int>(entries.size()) >= bounds.maxDepth)
          return "it nests deeper than " + std::to_string(bounds.maxDepth) + " levels";
        entries.push_back(1);
        break;
      case ']':
      case '}':
        if (!entries.empty()) entries.pop_back();
        break;
      case ',':
        if (!entries.empty() && ++entries.back() > bounds.maxEntries)
          return "a list in it holds more than " + std::to_string(bounds.maxEntries) + " entries";
        break;
      default:
        break;
    }
  }
  return "";
}

}  // namespace backend
