// state::Value<"name", V>: a STATE section that is one value (a number, a text, a list, or
// null while an optional is empty), for sections too small to need a struct of their own:
//   using TimeState = state::Value<"time", double>;
//   registry.provide([&clock] { return TimeState{clock.time()}; });
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

namespace state {

// A section's key as a template argument.
template <std::size_t N>
struct SectionName {
  constexpr SectionName(const char (&text)[N]) { std::copy_n(text, N, chars); }
  char chars[N]{};
};

template <SectionName Name, class V>
struct Value {
  static constexpr const char* kName = Name.chars;
  V value{};
};

template <class V>
void writeValue(nlohmann::json& out, const V& value) {
  out = value;
}
template <class V>
void writeValue(nlohmann::json& out, const std::optional<V>& value) {
  if (value) out = *value;
  else out = nullptr;
}

template <SectionName Name, class V>
void to_json(nlohmann::json& out, const Value<Name, V>& v) {
  writeValue(out, v.value);
}

}  // namespace state
