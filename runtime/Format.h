// Text forms of values in log lines and labels, as the game's texts expect them:
// booleans read True / False, numbers use the shortest form that reads back exactly
// (45 not 45.000000, 0.5625, 1.7777778 for a float), the same with every standard library.
#pragma once

#include <string>
#include <type_traits>

#include "runtime/FloatText.h"

namespace rt {

inline std::string str(bool value) { return value ? "True" : "False"; }

inline std::string str(double value) { return shortestText(value); }
inline std::string str(float value) { return shortestText(value); }

template <class Int>
  requires std::is_integral_v<Int> && (!std::is_same_v<Int, bool>)
inline std::string str(Int value) {
  return std::to_string(value);
}

inline std::string str(const std::string& value) { return value; }
inline std::string str(const char* value) { return value ? value : ""; }

}  // namespace rt
