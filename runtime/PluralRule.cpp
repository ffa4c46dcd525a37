// A recursive-descent parser over C's precedence levels. Nesting depth and length are capped so a
// hostile catalogue cannot exhaust the stack, in the parser or in eval(), whose depth is the tree's.
#include "runtime/PluralRule.h"

#include <cctype>

namespace rt {

namespace {
// Also bounds the tree, since each node takes at least one character of the text. A flat chain
// such as n+n+n gets one level deeper per operator without raising the grammar depth, so only this
// cap limits eval() there.
constexpr std::size_t kMaxLength = 512;
// 21 nested parentheses pass: the innermost operand is read at depth 21 * 9 + 8 = 197. With 22,
// unary() is entered at 205 and fails.
constexpr int kMaxDepth = 200;  // grammar levels, about 9 per parenthesis
constexpr int kMaxForms = 6;

void fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
}
}  // namespace

// Each grammar method reads one precedence level by calling the next tighter one, and returns the
// index of its node in the rule, or -1 once something failed. Children are added before their
// parent, so the root ends up last, where index() looks for it: "n != 1" becomes N at 0, Number at
// 1, Ne at 2.
class PluralParser {
 public:
  PluralParser(std::string_view text, PluralRule& rule) : s_(text), rule_(rule) {}

  bool run(std::string* error) {
    const int root = conditional(0);
    skip();
    // A valid expression followed by leftovers is an error too: "n 1" stops at offset 2.
    if (root < 0 || pos_ != s_.size()) {
      fail(error, error_.empty() ? "unexpected text at offset " + std::to_string(pos_) : error_);
      return false;
    }
    return true;
  }

 private:
  using Op = PluralRule::Op;

  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool eat(std::string_view token) {
    skip();
    if (s_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  bool peekIs(std::string_view token) {
    skip();
    return s_.substr(pos_, token.size()) == token;
  }
  // Links are indexes because push_back may move the nodes. Unused children stay -1; `value`
  // matters only for Number.
  int add(Op op, int a = -1, int b = -1, int c = -1, std::uint64_t value = 0) {
    rule_.nodes_.push_back({op, value, a, b, c});
    return static_cast<int>(rule_.nodes_.size()) - 1;
  }
  // Asked in conditional(), unary() and primary() only, which is enough: every way the grammar
  // recurses passes through one of them.
  bool tooDeep(int depth) {
    if (depth <= kMaxDepth) return false;
    error_ = "expression nests too deeply";
    return true;
  }

  int conditional(int depth) {
    if (tooDeep(depth)) return -1;
    const int cond = logicalOr(depth + 1);
    if (cond < 0 || !eat("?")) return cond;
    const int yes = conditional(depth + 1);
    if (yes < 0) return -1;
    if (!eat(":")) {
      error_ = "expected ':' at offset " + std::to_string(pos_);
      return -1;
    }
    // Recursing here makes ?: group to the right: in "n==1 ? 0 : n==2 ? 1 : 2" the second test is
    // the else branch, so n = 2 gives 1.
    const int no = conditional(depth + 1);
    return no < 0 ? -1 : add(Op::Cond, cond, yes, no);
  }
  int logicalOr(int depth) {
    int left = logicalAnd(depth + 1);
    while (left >= 0 && eat("||")) {
      const int right = logicalAnd(depth + 1);
      left = right < 0 ? -1 : add(Op::Or, left, right);
    }
    return left;
  }
  int logicalAnd(int depth) {
    int left = equality(depth + 1);
    while (left >= 0 && eat("&&")) {
      const int right = equality(depth + 1);
      left = right < 0 ? -1 : add(Op::And, left, right);
    }
    return left;
  }
  int equality(int depth) {
    int left = relational(depth + 1);
    while (left >= 0) {
      Op op;
      if (eat("==")) op = Op::Eq;
      else if (eat("!=")) op = Op::Ne;
      else break;
      const int right = relational(depth + 1);
      left = right < 0 ? -1 : add(op, left, right);
    }
    return left;
  }
  int relational(int depth) {
    int left = additive(depth + 1);
    while (left >= 0) {
      Op op;
      // Longer tokens come first: "<" would match the start of "<=" and leave a "=" that no
      // operand can begin with.
      if (eat("<=")) op = Op::Le;
      else if (eat(">=")) op = Op::Ge;
      else if (eat("<")) op = Op::Lt;
      else if (eat(">")) op = Op::Gt;
      else break;
      const int right = additive(depth + 1);
      left = right < 0 ? -1 : add(op, left, right);
    }
    return left;
  }
  int additive(int depth) {
    int left = multiplicative(depth + 1);
    // The loop makes the tree lean left, as the other binary levels do: 10-3-2 is (10-3)-2 = 5.
    while (left >= 0) {
      Op op;
      if (eat("+")) op = Op::Add;
      else if (eat("-")) op = Op::Sub;
      else break;
      const int right = multiplicative(depth + 1);
      left = right < 0 ? -1 : add(op, left, right);
    }
    return left;
  }
  int multiplicative(int depth) {
    int left = unary(depth + 1);
    while (left >= 0) {
      Op op;
      if (eat("*")) op = Op::Mul;
      else if (eat("/")) op = Op::Div;
      else if (eat("%")) op = Op::Mod;
      else break;
      const int right = unary(depth + 1);
      left = right < 0 ? -1 : add(op, left, right);
    }
    return left;
  }
  int unary(int depth) {
    if (tooDeep(depth)) return -1;
    // A "!=" where an operand is due is not taken for a '!'; primary() then reports its offset.
    if (!peekIs("!=") && eat("!")) {
      const int operand = unary(depth + 1);
      return operand < 0 ? -1 : add(Op::Not, operand);
    }
    return primary(depth + 1);
  }
  int primary(int depth) {
    if (tooDeep(depth)) return -1;
    skip();
    if (eat("(")) {
      const int inner = conditional(depth + 1);
      if (inner < 0) return -1;
      if (!eat(")")) {
        error_ = "expected ')' at offset " + std::to_string(pos_);
        return -1;
      }
      return inner;
    }
    if (pos_ < s_.size() && s_[pos_] == 'n') {
      ++pos_;
      return add(Op::N);
    }
    if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      std::uint64_t v = 0;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        // Tested before each further digit, so v stays at or below 1000000000009 and cannot wrap.
        if (v > 100000000000ULL) {
          error_ = "number too large";
          return -1;
        }
        v = v * 10 + static_cast<std::uint64_t>(s_[pos_++] - '0');
      }
      return add(Op::Number, -1, -1, -1, v);
    }
    error_ = "expected n, a number or '(' at offset " + std::to_string(pos_);
    return -1;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  PluralRule& rule_;
  std::string error_;
};

std::optional<PluralRule> PluralRule::parse(std::string_view expression, int count, std::string* error) {
  if (count < 1 || count > kMaxForms) {
    fail(error, "nplurals must be 1 to 6");
    return std::nullopt;
  }
  if (expression.size() > kMaxLength) {
    fail(error, "expression too long");
    return std::nullopt;
  }
  PluralRule rule;
  rule.count_ = count;
  PluralParser parser(expression, rule);
  if (!parser.run(error)) return std::nullopt;
  return rule;
}

std::optional<PluralRule> PluralRule::parseHeader(std::string_view header, std::string* error) {
  auto field = [&](std::string_view name) -> std::optional<std::string_view> {
    // The name as a whole word: "plural" must not be found inside "nplurals".
    std::size_t at = header.find(name);
    while (at != std::string_view::npos && at > 0 && header[at - 1] != ' ' && header[at - 1] != ';')
      at = header.find(name, at + 1);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t from = at + name.size();
    while (from < header.size() && header[from] == ' ') ++from;
    if (from >= header.size() || header[from] != '=') return std::nullopt;
    ++from;
    // The last field may go without its ';'. For "nplurals=2; plural=n != 1;" the two values are
    // "2" and "n != 1".
    std::size_t end = header.find(';', from);
    if (end == std::string_view::npos) end = header.size();
    return header.substr(from, end - from);
  };
  const auto count = field("nplurals");
  const auto expression = field("plural");
  if (!count || !expression) {
    fail(error, "Plural-Forms needs nplurals= and plural=");
    return std::nullopt;
  }
  int forms = 0;
  for (char c : *count) {
    if (c == ' ') continue;
    // Testing `forms` before adding a digit stops long numbers from overflowing: in "99" the
    // second digit finds 9 and fails. "12" gets through as 12, and a value without digits as 0;
    // parse() refuses both.
    if (!std::isdigit(static_cast<unsigned char>(c)) || forms > kMaxForms) {
      fail(error, "nplurals must be 1 to 6");
      return std::nullopt;
    }
    forms = forms * 10 + (c - '0');
  }
  return parse(*expression, forms, error);
}

// Arithmetic is unsigned 64-bit and comparisons yield 0 or 1. So n-1 for n = 0 wraps to the
// largest value, which index() clamps.
std::uint64_t PluralRule::eval(int i, std::uint64_t n) const {
  const Node& x = nodes_[static_cast<std::size_t>(i)];
  switch (x.op) {
    case Op::Number: return x.value;
    case Op::N: return n;
    case Op::Not: return eval(x.a, n) == 0;
    case Op::Mul: return eval(x.a, n) * eval(x.b, n);
    case Op::Div: {
      const std::uint64_t d = eval(x.b, n);
      // Division by zero is undefined in C++, so a zero divisor yields 0 here and in Mod.
      return d == 0 ? 0 : eval(x.a, n) / d;
    }
    case Op::Mod: {
      const std::uint64_t d = eval(x.b, n);
      return d == 0 ? 0 : eval(x.a, n) % d;
    }
    case Op::Add: return eval(x.a, n) + eval(x.b, n);
    case Op::Sub: return eval(x.a, n) - eval(x.b, n);
    case Op::Lt: return eval(x.a, n) < eval(x.b, n);
    case Op::Le: return eval(x.a, n) <= eval(x.b, n);
    case Op::Gt: return eval(x.a, n) > eval(x.b, n);
    case Op::Ge: return eval(x.a, n) >= eval(x.b, n);
    case Op::Eq: return eval(x.a, n) == eval(x.b, n);
    case Op::Ne: return eval(x.a, n) != eval(x.b, n);
    case Op::And: return eval(x.a, n) != 0 && eval(x.b, n) != 0;
    case Op::Or: return eval(x.a, n) != 0 || eval(x.b, n) != 0;
    case Op::Cond: return eval(x.a, n) != 0 ? eval(x.b, n) : eval(x.c, n);
  }
  return 0;
}

int PluralRule::index(std::uint64_t n) const {
  // A rule that was never parsed has no nodes and gives form 0.
  if (nodes_.empty()) return 0;
  const std::uint64_t form = eval(static_cast<int>(nodes_.size()) - 1, n);
  // Compared before the cast, since `form` may exceed int. A result of 5 with three forms gives 2,
  // so a parsed rule's index stays below count().
  return form >= static_cast<std::uint64_t>(count_) ? count_ - 1 : static_cast<int>(form);
}

}  // namespace rt
