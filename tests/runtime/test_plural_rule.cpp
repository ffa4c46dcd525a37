#include <gtest/gtest.h>

#include "runtime/PluralRule.h"

namespace {

struct Case {
  const char* header;
  std::vector<std::pair<std::uint64_t, int>> forms;  // n -> expected index
};

TEST(PluralRule, RealLanguagesPickTheirForms) {
  const Case cases[] = {
      {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
      {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
      // Arabic's six forms.
      {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}, {103, 3}, {111, 4}}},
      // Nested parentheses and ||, as Slavic catalogues write them.
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {11, 2}, {21, 0}, {2, 1}, {12, 2}, {24, 1}, {5, 2}, {0, 2}}},
      {"nplurals=2; plural=!(n<=1);", {{0, 0}, {1, 0}, {2, 1}}},
  };
  for (const auto& c : cases) {
    std::string why;
    auto rule = rt::PluralRule::parseHeader(c.header, &why);
    ASSERT_TRUE(rule) << c.header << ": " << why;
    for (auto [n, form] : c.forms) EXPECT_EQ(rule->index(n), form) << c.header << " n=" << n;
  }
}

TEST(PluralRule, MalformedOrHostileExpressionsAreRefused) {
  const char* bad[] = {
      "nplurals=2; plural=n = 1;",       // assignment is not an operator
      "nplurals=2; plural=n != ;",       // missing operand
      "nplurals=2; plural=(n != 1;",     // unbalanced
      "nplurals=2; plural=n ? 1;",       // ?: without :
      "nplurals=2; plural=m != 1;",      // unknown name
      "nplurals=0; plural=0;",           // no forms
      "nplurals=9; plural=0;",           // too many forms
      "plural=n != 1;",                  // no nplurals
      "nplurals=2; plural=system(1);",   // no calls
  };
  for (const char* header : bad) EXPECT_FALSE(rt::PluralRule::parseHeader(header)) << header;
  // Nesting that would exhaust the stack is refused, not followed.
  EXPECT_FALSE(rt::PluralRule::parse(std::string(300, '(') + "n" + std::string(300, ')'), 2));
  EXPECT_FALSE(rt::PluralRule::parse(std::string(400, '!') + "n", 2));
}

TEST(PluralRule, ArithmeticFaultsStayInRange) {
  // Division by zero gives 0 instead of trapping; an index past the last form is clamped.
  auto divide = rt::PluralRule::parse("n / 0 + n % 0", 2);
  ASSERT_TRUE(divide);
  EXPECT_EQ(divide->index(5), 0);
  auto large = rt::PluralRule::parse("n * 7", 3);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->index(0), 0);
  EXPECT_EQ(large->index(1), 2);
}

}  // namespace
