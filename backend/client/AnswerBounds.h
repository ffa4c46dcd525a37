// Limits on the shape of an answer, checked before it is parsed: how deep it nests and how many
// entries one list (or object) holds. The size cap alone does not bound memory: a few MB of
// brackets parse into hundreds of MB, and a long list of empty entries into more rows than any
// screen asked for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

struct AnswerBounds {
  int maxDepth = 32;               // nothing the service answers nests more than a few levels
  std::size_t maxEntries = 10000;  // per list or object
};

// Why `json` is out of bounds ("" when it is within them). One pass, no allocation per entry.
std::string answerOutOfBounds(std::string_view json, const AnswerBounds& bounds = {});

}  // namespace backend
