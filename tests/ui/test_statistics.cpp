// The statistics the window shows, from the device's play record: a scripted series of games on
// two boards, kept in a real settings file and read back, each figure checked against the games.
#include <gtest/gtest.h>

#include "player/PlayRecord.h"
#include "runtime/Runtime.h"
#include "runtime/SettingsStore.h"
#include "tests/support/TestDir.h"
#include "ui/UIStatisticsWindow.h"

namespace {

// Builds played games from literal figures and checks what the play record derives from them. The
// games are added through one runtime's settings, loaded through another's, and reduced to figures
// per board and over all, which are then compared with hand-worked values and with the window's
// texts. Order matters throughout, since streaks, ties between mix-ups and the dropping of old
// games depend on which game came last. A second case covers a broken stored value and the limit
// on kept games.
PlayedGame game(Difficulty board, bool won, int score, int timeLeftMs, int matches, int mismatches,
                std::vector<std::pair<int, int>> mixups = {}, std::string daily = "") {
  PlayedGame g;
  g.board = board;
  g.won = won;
  g.score = score;
  g.timeLeftMs = timeLeftMs;
  g.matches = matches;
  g.mismatches = mismatches;
  g.mixups = std::move(mixups);
  g.daily = std::move(daily);
  return g;
}

}  // namespace

TEST(Statistics, FiguresPerBoardAndOverAllAfterASeriesOfGames) {
  testsupport::TestDir dir("stats");
  {
    // This runtime ends with the block, before a second one opens the same path, so the figures
    // below can come only from what was stored.
    rt::Runtime runtime;
    runtime.setSettings(std::make_unique<rt::SettingsStore>(rt::SettingsStore::defaultPath(dir.string())));
    // In play order: Easy win, Normal loss, Normal win, Normal win, Easy loss, Normal win.
    PlayRecord::add(runtime.settings(), game(Difficulty::Easy, true, 180, 41'200, 6, 2, {{3, 16}, {3, 16}}));
    PlayRecord::add(runtime.settings(), game(Difficulty::Normal, false, 20, 0, 4, 10, {{3, 16}, {0, 51}}, "2027-01-02"));
    PlayRecord::add(runtime.settings(), game(Difficulty::Normal, true, 250, 12'000, 10, 5, {{7, 20}}, "2027-01-03"));
    PlayRecord::add(runtime.settings(), game(Difficulty::Normal, true, 270, 19'900, 10, 0));
    PlayRecord::add(runtime.settings(), game(Difficulty::Easy, false, 0, 0, 2, 14, {{7, 20}}));
    PlayRecord::add(runtime.settings(), game(Difficulty::Normal, true, 230, 8'000, 10, 5, {{0, 51}}, "2027-01-03"));
  }
  rt::Runtime again;  // a later run reads the record from the file
  again.setSettings(std::make_unique<rt::SettingsStore>(rt::SettingsStore::defaultPath(dir.string())));
  const auto games = PlayRecord::load(again.settings());
  ASSERT_EQ(games.size(), 6u);
  const PlayStatistics s = PlayRecord::statistics(games);

  struct Expect {
    const char* what;
    const PlayFigures& f;
    int played, won, best;
    double average;
    int bestLeftMs, current, bestStreak;
    double accuracy;
  };
  // Streaks are counted within each row's own games: the Easy loss cuts the overall run to 2 with
  // 1 current, but leaves Normal's three wins unbroken. Accuracy is matches over all tries, for
  // Normal 34 / (34 + 20). The Hard row checks that a board without games gives zeros, not a
  // division by zero.
  const Expect expected[] = {
      {"all", s.all, 6, 4, 270, 950.0 / 6, 41'200, 1, 2, 42.0 / 78},
      {"easy", s.easy, 2, 1, 180, 90, 41'200, 0, 1, 8.0 / 24},
      {"normal", s.normal, 4, 3, 270, 770.0 / 4, 19'900, 3, 3, 34.0 / 54},
      {"hard", s.hard, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(e.f.played, e.played) << e.what;
    EXPECT_EQ(e.f.won, e.won) << e.what;
    EXPECT_DOUBLE_EQ(e.f.winRate, e.played ? static_cast<double>(e.won) / e.played : 0) << e.what;
    EXPECT_EQ(e.f.bestScore, e.best) << e.what;
    EXPECT_DOUBLE_EQ(e.f.averageScore, e.average) << e.what;
    EXPECT_EQ(e.f.bestTimeLeftMs, e.bestLeftMs) << e.what;
    EXPECT_EQ(e.f.currentStreak, e.current) << e.what;
    EXPECT_EQ(e.f.bestStreak, e.bestStreak) << e.what;
    EXPECT_DOUBLE_EQ(e.f.accuracy, e.accuracy) << e.what;
  }
  // 3 and 16 three times; 0/51 and 7/20 twice each, 0/51 the more recent.
  ASSERT_EQ(s.mixups.size(), 3u);
  EXPECT_EQ(s.mixups[0], std::make_pair(std::make_pair(3, 16), 3));
  EXPECT_EQ(s.mixups[1], std::make_pair(std::make_pair(0, 51), 2));
  EXPECT_EQ(s.mixups[2], std::make_pair(std::make_pair(7, 20), 2));
  // Two games carry 2027-01-03, yet the day is listed once; games with an empty daily add nothing.
  EXPECT_EQ(PlayRecord::dailyDays(games), (std::vector<std::string>{"2027-01-02", "2027-01-03"}));

  // As the window writes them.
  EXPECT_EQ(UIStatisticsWindow::FigureTexts(s.normal),
            (std::vector<std::string>{"4", "3", "75%", "270", "192.5", "19.9 s", "3", "3", "63%"}));
  // Cards run 13 to a suit, starting from the 2: 3 is the fourth Club, 16 = 13 + 3 the same rank
  // in Diamonds, and 51 = 3 * 13 + 12 the last Spade.
  EXPECT_EQ(UIStatisticsWindow::CardName(3), "5 of Clubs");
  EXPECT_EQ(UIStatisticsWindow::CardName(51), "Ace of Spades");
  EXPECT_EQ(UIStatisticsWindow::CardName(16), "5 of Diamonds");
}

TEST(Statistics, AnUnreadableRecordStartsAfreshAndKeepsTheLatestGames) {
  rt::Runtime runtime;
  // The stored value is cut-off JSON: loading has to give an empty list, and adding has to work on
  // top of it.
  runtime.settings().setString(PlayRecord::KEY, "{not json");
  EXPECT_TRUE(PlayRecord::load(runtime.settings()).empty());
  for (std::size_t i = 0; i < PlayRecord::kKept + 3; ++i)
    PlayRecord::add(runtime.settings(), game(Difficulty::Hard, true, static_cast<int>(i), 1000, 15, 0));
  const auto games = PlayRecord::load(runtime.settings());
  ASSERT_EQ(games.size(), PlayRecord::kKept);
  // The score doubles as a serial number. Three games more than the limit were added, so 0, 1 and
  // 2 are gone and the oldest one kept scored 3.
  EXPECT_EQ(games.front().score, 3);
  // All the games are wins, so the best streak equals the number kept, not the number added.
  EXPECT_EQ(PlayRecord::statistics(games).hard.bestStreak, static_cast<int>(PlayRecord::kKept));
}
