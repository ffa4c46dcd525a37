// PluralRule: a catalogue's Plural-Forms expression ("n != 1", "n==1 ? 0 : n==2 ? 1 : 2", ...)
// parsed once into a small tree and evaluated for a count. The grammar is the C subset catalogues
// use: n, decimal numbers, ( ), ! * / % + - < <= > >= == != && || and ?:. Parsing is our own and
// bounded (input length and nesting depth), since catalogues are data: nothing in one can run
// code or loop. Division or remainder by zero gives 0; arithmetic is unsigned and wraps, as in C.
// An index outside 0..count-1 is clamped to the last form. A cheap value type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class PluralRule {
 public:
  // One form for every count (languages without plurals, or no header).
  PluralRule() = default;

  // `header` is the Plural-Forms value: "nplurals=N; plural=EXPR;". Empty optional (and a
  // reason in `error`) for a malformed one or nplurals outside 1..6.
  static std::optional<PluralRule> parseHeader(std::string_view header, std::string* error = nullptr);
  // EXPR alone, with `count` forms. REQUIRES: 1 <= count <= 6.
  static std::optional<PluralRule> parse(std::string_view expression, int count, std::string* error = nullptr);

  int count() const { return count_; }
  // The form index for `n`, in 0..count()-1.
  int index(std::uint64_t n) const;

 private:
  enum class Op : std::uint8_t { Number, N, Not, Mul, Div, Mod, Add, Sub, Lt, Le, Gt, Ge, Eq, Ne, And, Or, Cond };
  struct Node {
    Op op = Op::Number;
    std::uint64_t value = 0;
    int a = -1, b = -1, c = -1;  // operand nodes
  };
  friend class PluralParser;
  std::uint64_t eval(int node, std::uint64_t n) const;

  std::vector<Node> nodes_;  // root last; empty: always form 0
  int count_ = 1;
};

}  // namespace rt
