// BackendPlayerData's text helpers: the display name's first word and decimal values.
#include <gtest/gtest.h>

#include "backend/BackendManager.h"

namespace {

TEST(ManagerText, FirstWordAndParseInt) {
  EXPECT_EQ(BackendPlayerData::FirstWord("Anna Maria"), "Anna");
  EXPECT_EQ(BackendPlayerData::FirstWord(" Anna"), "");
  EXPECT_EQ(BackendPlayerData::FirstWord("Anna\tB"), "Anna");
  EXPECT_EQ(BackendPlayerData::FirstWord("Solo"), "Solo");
  // Any Unicode white space ends the word: no-break, em and ideographic spaces.
  EXPECT_EQ(BackendPlayerData::FirstWord("Anna\xC2\xA0Maria"), "Anna");
  EXPECT_EQ(BackendPlayerData::FirstWord("Anna\xE2\x80\x83Maria"), "Anna");
  EXPECT_EQ(BackendPlayerData::FirstWord("\xE5\xB1\xB1\xE7\x94\xB0\xE3\x80\x80\xE5\xA4\xAA"), "\xE5\xB1\xB1\xE7\x94\xB0");
  EXPECT_EQ(BackendPlayerData::FirstWord("J\xC3\xBCrg"), "J\xC3\xBCrg") << "letters are not white space";
  EXPECT_EQ(BackendPlayerData::ParseInt("42"), 42);
  EXPECT_EQ(BackendPlayerData::ParseInt("-3"), -3);
  for (const char* bad : {"", "x", "4x", " 4", "99999999999"}) EXPECT_EQ(BackendPlayerData::ParseInt(bad), 0) << bad;
}

}  // namespace
