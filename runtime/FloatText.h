// Floating-point numbers to text and back, identical on every standard library: the shortest
// text that reads back to exactly the same value, fixed or scientific notation, whichever is
// shorter (fixed on a tie): 100, 0.1, 1e+22, 1e-05, 5e-324, -0, inf, nan. Large whole numbers
// in fixed notation print their exact value (123456789012345683968). The parser reads that form
// and the plain general form ("-12.5e3", ".5", "inf", "nan"), never a '+' sign, spaces or hex.
// Neither depends on the C locale. Thread-safe: no shared state.
#pragma once

#include <charconv>
#include <string>

namespace rt {

std::string shortestText(double value);
std::string shortestText(float value);

// Reads the longest number at the start of [first, last) into `value`. On success ec is empty
// and ptr is just past the number; ec is invalid_argument (ptr == first) when no number starts
// there, and result_out_of_range when the number overflows or underflows to zero. On an error
// `value` is left unchanged.
std::from_chars_result parseDouble(const char* first, const char* last, double& value);

}  // namespace rt
