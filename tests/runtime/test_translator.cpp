/*
 * Checks that translated texts, plural forms, number and clock formats and text direction all
 * switch with the language picked on a translator. The fixture fills a runtime's translator with
 * small catalogues parsed from strings, and rt::tr and rt::trn, which take no translator argument,
 * must then answer in whatever language setLanguage last accepted. A separate test loads the
 * catalogues found in the source tree, whose folder comes from an environment variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "runtime/Runtime.h"
#include "runtime/Translator.h"

namespace {

// Builds a PO text whose empty msgid entry carries the plural rule. The doubled backslash leaves
// an escaped newline inside the quoted header, while the single ones end real lines. A parse
// failure is recorded and an empty catalogue returned, so a failed result is not dereferenced.
rt::MessageCatalog catalog(const std::string& pluralForms, const std::string& entries) {
  auto c = rt::MessageCatalog::parse("msgid \"\"\nmsgstr \"Plural-Forms: " + pluralForms + "\\n\"\n" + entries);
  EXPECT_TRUE(c);
  return c ? *c : rt::MessageCatalog();
}

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& t = runtime.translator();
    t.addCatalog("de", catalog("nplurals=2; plural=(n != 1);",
                               "msgid \"Paused\"\nmsgstr \"Pause\"\n"
                               "msgid \"{n} pair left\"\nmsgid_plural \"{n} pairs left\"\n"
                               "msgstr[0] \"Noch {n} Paar\"\nmsgstr[1] \"Noch {n} Paare\"\n"
                               "msgid \"{name} scored {score}\"\nmsgstr \"{score} Punkte für {name}\"\n"));
    t.addCatalog("ja", catalog("nplurals=1; plural=0;", ""));
    // The rule yields the msgstr index: 2 gives 2, while 11 gives 4, because 11 % 100 is outside 3
    // to 10 and at least 11.
    t.addCatalog("ar", catalog("nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
                               "n%100>=11 ? 4 : 5;",
                               "msgid \"{n} pair left\"\nmsgid_plural \"{n} pairs left\"\n"
                               "msgstr[0] \"لا أزواج\"\nmsgstr[1] \"زوج واحد\"\nmsgstr[2] \"زوجان\"\n"
                               "msgstr[3] \"{n} أزواج\"\nmsgstr[4] \"{n} زوجًا\"\nmsgstr[5] \"{n} زوج\"\n"));
  }
  // Googletest builds a new fixture for each test, so a language picked in one does not carry over
  // into the next.
  rt::Runtime runtime;
};

TEST_F(TranslatorTest, TextsFollowTheLanguageAndFallBackToEnglish) {
  EXPECT_EQ(rt::tr("Paused"), "Paused");  // English until a language is picked
  ASSERT_TRUE(runtime.translator().setLanguage("de"));
  EXPECT_EQ(rt::tr("Paused"), "Pause");
  EXPECT_EQ(rt::tr("Not translated"), "Not translated");
  EXPECT_EQ(rt::trn("{n} pair left", "{n} pairs left", 1), "Noch 1 Paar");
  // 1200 differs from 1, so the rule picks msgstr[1], and {n} is filled with the number as German
  // groups it.
  EXPECT_EQ(rt::trn("{n} pair left", "{n} pairs left", 1200), "Noch 1.200 Paare");
  // A translation may put the placeholders in its own order.
  EXPECT_EQ(rt::fill(rt::tr("{name} scored {score}"), {{"name", "Ana"}, {"score", "40"}}), "40 Punkte für Ana");
  // A refused language must leave the current one in force.
  EXPECT_FALSE(runtime.translator().setLanguage("xx"));
  EXPECT_EQ(runtime.translator().language(), "de");
  EXPECT_FALSE(runtime.translator().rightToLeft());

  ASSERT_TRUE(runtime.translator().setLanguage("ar"));
  EXPECT_TRUE(runtime.translator().rightToLeft());
  // The dual form contains no {n}, so the count shows only through the word itself.
  EXPECT_EQ(rt::trn("{n} pair left", "{n} pairs left", 2), "زوجان");
  EXPECT_EQ(rt::trn("{n} pair left", "{n} pairs left", 11), "١١ زوجًا");
  ASSERT_TRUE(runtime.translator().setLanguage("en"));
  EXPECT_EQ(rt::trn("{n} pair left", "{n} pairs left", 1), "1 pair left");
  EXPECT_EQ(rt::trn("{n} pair left", "{n} pairs left", 0), "0 pairs left");
}

TEST_F(TranslatorTest, NumbersAndTimesFollowTheLanguage) {
  auto& t = runtime.translator();
  struct Row {
    const char* language;
    long long n;
    const char* number;
    int hour;
    const char* time;
  };
  const Row rows[] = {
      {"en", 1234567, "1234567", 18, "18:00"},
      {"en", -1000, "-1000", 0, "00:00"},
      {"ja", 1234567, "1,234,567", 23, "23:00"},
      {"en", 999, "999", 9, "09:00"},
      {"de", 1234567, "1.234.567", 7, "07:00"},
      {"ar", 1234, "١٬٢٣٤", 18, "٦:٠٠ م"},
      {"ar", 0, "٠", 0, "١٢:٠٠ ص"},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(t.setLanguage(r.language));
    EXPECT_EQ(t.number(r.n), r.number) << r.language;
    EXPECT_EQ(t.clockTime(r.hour, 0), r.time) << r.language;
  }
  t.setLanguage("de");
  // The minimum has no positive counterpart in long long, so simply negating it before formatting
  // would overflow.
  EXPECT_EQ(t.number(std::numeric_limits<long long>::min()), "-9.223.372.036.854.775.808");
}

TEST_F(TranslatorTest, PicksTheFirstPreferredLanguageShipped) {
  auto& t = runtime.translator();
  // The order of preference decides: fr-FR has no catalogue, then de-CH falls back to its base
  // language de before en is considered.
  EXPECT_EQ(t.bestMatch({"fr-FR", "de-CH", "en"}), "de");
  EXPECT_EQ(t.bestMatch({"ar_EG.UTF-8"}), "ar");
  EXPECT_EQ(t.bestMatch({"EN-gb", "de"}), "en");
  EXPECT_EQ(t.bestMatch({"fr", "it"}), "en");
  EXPECT_EQ(t.bestMatch({}), "en");
  // English is listed first although no catalogue was added for it; the others come sorted by
  // code, not in the order they were added.
  EXPECT_EQ(t.languages(), (std::vector<std::string>{"en", "ar", "de", "ja"}));
}

}  // namespace

namespace {

TEST(ShippedCatalogues, EveryLanguageLoadsWithItsOwnPluralRule) {
  const char* source = std::getenv("MEMORY_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  rt::Translator t;
  // The count covers catalogues loaded from the folder, so it is one less than the languages
  // listed below, which include English.
  ASSERT_EQ(t.loadFolder(std::string(source) + "/assets/locale"), 3);
  EXPECT_EQ(t.languages(), (std::vector<std::string>{"en", "ar", "de", "ja"}));
  const struct {
    const char* code;
    const char* name;
    int forms;
    const char* paused;
  } rows[] = {{"de", "Deutsch", 2, "Pause"}, {"ja", "日本語", 1, "一時停止"}, {"ar", "العربية", 6, "متوقف مؤقتًا"}};
  for (const auto& r : rows) {
    ASSERT_TRUE(t.setLanguage(r.code));
    EXPECT_EQ(t.nativeName(r.code), r.name);
    EXPECT_EQ(t.translate("Paused"), r.paused);
    EXPECT_EQ(t.translatePlural("{n} wasted flip", "{n} wasted flips", 1).empty(), false);
  }
  t.setLanguage("ar");
  EXPECT_EQ(t.translatePlural("{n} wasted flip", "{n} wasted flips", 2), "قلبتان ضائعتان");
}

}  // namespace
