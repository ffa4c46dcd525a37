/*
 * Feeds gettext catalogue text to the parser and checks what lookups return. One German text
 * covers the good path: it is parsed once, then asked by message, by message with context and by
 * message with a count. Broken texts must yield no catalogue and a reason that points at the
 * trouble. Entries that parse but cannot be shown read as null, which leaves the caller to show
 * the English message.
 */
#include <gtest/gtest.h>

#include "runtime/MessageCatalog.h"

namespace {

// "Normal" stands here twice, once under a context, so a lookup has to tell entries apart by
// msgctxt as well as msgid.
const char* kGerman = R"(# A translator's comment
msgid ""
msgstr ""
"Language: de\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
"X-Native-Name: Deutsch\n"

#: ui/panels/WindowPanels.cpp
msgid "Paused"
msgstr "Pause"

msgid "Five stars help other players\n"
"find us."
msgstr "Fünf Sterne helfen anderen\n"
"beim \"Finden\"."

msgctxt "board size"
msgid "Normal"
msgstr "Mittel"

msgid "Normal"
msgstr "Normal"

msgid "{n} coin"
msgid_plural "{n} coins"
msgstr[0] "{n} Münze"
msgstr[1] "{n} Münzen"

#, fuzzy
msgid "Resume"
msgstr "Weitermachen"

msgid "Later"
msgstr ""
)";

TEST(MessageCatalog, ReadsEntriesContextsPluralsAndHeader) {
  std::string why;
  auto c = rt::MessageCatalog::parse(kGerman, &why);
  ASSERT_TRUE(c) << why;
  ASSERT_NE(c->find("Paused"), nullptr);
  EXPECT_EQ(*c->find("Paused"), "Pause");
  ASSERT_NE(c->find("Five stars help other players\nfind us."), nullptr);
  EXPECT_EQ(*c->find("Five stars help other players\nfind us."), "Fünf Sterne helfen anderen\nbeim \"Finden\".");
  EXPECT_EQ(*c->find("Normal", "board size"), "Mittel");
  EXPECT_EQ(*c->find("Normal"), "Normal");
  // The header's n != 1 is 0 for a count of 1 and 1 for a count of 5, which picks msgstr[0] and
  // msgstr[1].
  EXPECT_EQ(*c->findPlural("{n} coin", 1), "{n} Münze");
  EXPECT_EQ(*c->findPlural("{n} coin", 5), "{n} Münzen");
  EXPECT_EQ(c->header("X-Native-Name"), "Deutsch");
  // Fuzzy and empty translations are not used: the English text shows instead.
  EXPECT_EQ(c->find("Resume"), nullptr);
  EXPECT_EQ(c->find("Later"), nullptr);
  EXPECT_EQ(c->find("Unknown"), nullptr);
  // Seven includes "Resume" and "Later": they are kept as entries although find() returns null for
  // them.
  EXPECT_EQ(c->entries().size(), 7u);  // the header is not an entry
}

TEST(MessageCatalog, BrokenFilesFailWithTheLine) {
  struct Bad {
    const char* text;
    // Text the reason must contain; the last case expects the header field's name instead of a
    // line number.
    const char* line;
  };
  const Bad cases[] = {
      {"msgid \"a\"\nmsgstr \"b\n", "line 2"},                       // unterminated string
      {"msgid \"a\"\n", "line 1"},                                   // no msgstr
      {"msgid \"a\"\nmsgstr[0] \"b\"\n", "line 2"},                  // plural form without msgid_plural
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n", "line 3"},  // forms out of order
      {"\"stray\"\n", "line 1"},
      {"msgid \"a\"\nmsgstr \"\\q\"\n", "line 2"},                   // unknown escape
      {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=n=1;\\n\"\n", "Plural-Forms"},
  };
  for (const auto& b : cases) {
    std::string why;
    EXPECT_FALSE(rt::MessageCatalog::parse(b.text, &why)) << b.text;
    EXPECT_NE(why.find(b.line), std::string::npos) << b.text << " -> " << why;
  }
  std::string why;
  EXPECT_FALSE(rt::MessageCatalog::load("/nonexistent/de.po", &why));
  EXPECT_NE(why.find("/nonexistent/de.po"), std::string::npos);
}

TEST(MessageCatalog, PluralEntryWithTheWrongNumberOfFormsIsNotUsed) {
  auto c = rt::MessageCatalog::parse(
      "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\\n\"\n"
      "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n");
  ASSERT_TRUE(c);
  // 7 is neither 1 nor 2, so the rule picks form 2, while the entry supplies only forms 0 and 1.
  EXPECT_EQ(c->findPlural("a", 7), nullptr);
}

}  // namespace
