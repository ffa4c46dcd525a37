// The leaderboard window over a page source the test answers by hand: pages as the list
// scrolls, the player's own row, answers that come too late, errors and the offline message.
// (The whole window against a real memory-backend is the e2e progress scenario.)
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/AlphaGroup.h"
#include "runtime/ScrollView.h"
#include "tests/ui/UiWorld.h"
#include "ui/UIController.h"
#include "ui/UILeaderboardWindow.h"
#include "ui/panels/ProgressPanels.h"

namespace {

using Tab = UILeaderboardWindow::Tab;

// One page the window asked for, kept with its callback, so a test chooses when, in what order and
// with what rows it is answered.
struct Request {
  Tab tab;
  std::string statistic;
  int start, count;
  UILeaderboardWindow::Answer answer;
};

// Rows for the places `from` to `to`, both included: `places(4, 6)` gives three. The last field,
// `me`, is left false throughout, so a marked row can only be the window's own work.
UILeaderboardWindow::Rows places(int from, int to) {
  UILeaderboardWindow::Rows rows;
  for (int p = from; p <= to; ++p) rows.push_back({p, "P" + std::to_string(p), "acc-" + std::to_string(p), 1000 - p, false});
  return rows;
}

struct LeaderboardWorld : uitest::UiWorld {
  LeaderboardWindowPanel panel;
  UIController* controller = nullptr;
  UILeaderboardWindow* window = nullptr;
  std::vector<Request> requests;
  // One row of a daily board's top: the winner's button asking whether that board has a winner.
  std::vector<Request> winnerRequests;

  LeaderboardWorld() {
    setOnline(true);
    PlayerPreference::SetupGamePreferenceOnFirstLaunch();
    PlayerProfile::accountID("acc-5");
    panel = buildLeaderboardWindow(*canvas);
    auto& o = canvas->createChild("Controller");
    o.setActive(false);
    controller = &o.addComponent<UIController>();
    controller->windows = {panel.window};
    window = &o.addComponent<UILeaderboardWindow>();
    window->controller = controller;
    window->panel = panel;
    window->pageSource = [this](Tab tab, const std::string& statistic, int start, int count,
                                UILeaderboardWindow::Answer answer) {
      (count == 1 ? winnerRequests : requests).push_back({tab, statistic, start, count, std::move(answer)});
    };
    o.setActive(true);
    frames(2);
  }
  ~LeaderboardWorld() { PlayerProfile::Reset(); }

  void open() {
    window->Open();
    seconds(0.4);
  }
  void scrollToEnd() {
    auto* scroll = panel.list->getComponent<rt::ScrollView>();
    auto& content = *scroll->content();
    // The farthest scroll is the content's height less the view's: 2000 units of rows in a 600
    // unit view end at 1400. The frames after it let the window notice the new position.
    content.setAnchoredPosition({0, content.size().y - scroll->rect().size().y});
    frames(2);
  }
  std::vector<int> positions() const {
    std::vector<int> out;
    for (const auto& r : window->rows()) out.push_back(r.position);
    return out;
  }
};

}  // namespace

TEST(LeaderboardWindow, TheTopTabLoadsPageAfterPageAsTheListScrollsAndMarksTheOwnRow) {
  LeaderboardWorld w;
  w.open();
  ASSERT_EQ(w.requests.size(), 1u);
  EXPECT_EQ(w.requests[0].tab, Tab::Top);
  EXPECT_EQ(w.requests[0].statistic, "HighScore");
  EXPECT_EQ(w.requests[0].start, 0);
  EXPECT_EQ(w.requests[0].count, UILeaderboardWindow::ROWS_PER_PAGE);
  EXPECT_TRUE(w.window->loading());
  EXPECT_TRUE(w.panel.loadingWheel->activeSelf());

  w.requests[0].answer(true, places(1, 20));
  w.frames(1);
  EXPECT_FALSE(w.window->loading());
  EXPECT_FALSE(w.panel.loadingWheel->activeSelf());
  ASSERT_EQ(w.window->rows().size(), 20u);
  for (const auto& r : w.window->rows()) EXPECT_EQ(r.me, r.position == 5) << r.position;
  EXPECT_NE(w.canvas->scene()->runtime().findActive("LeaderboardRow1"), nullptr) << "the list shows its rows";

  // Nothing more is asked until the view nears the end; then the page from place 21.
  w.frames(5);
  EXPECT_EQ(w.requests.size(), 1u);
  w.scrollToEnd();
  ASSERT_EQ(w.requests.size(), 2u);
  EXPECT_EQ(w.requests[1].start, 20);
  w.scrollToEnd();
  EXPECT_EQ(w.requests.size(), 2u) << "one page at a time";

  // A short page that overlaps the last one (the board moved) adds each place once and ends it.
  w.requests[1].answer(true, places(20, 24));
  w.frames(1);
  EXPECT_EQ(w.positions().size(), 24u);
  EXPECT_EQ(w.positions().back(), 24);
  w.scrollToEnd();
  EXPECT_EQ(w.requests.size(), 2u) << "a short page was the last";
}

TEST(LeaderboardWindow, AnAnswerForAnEarlierTabIsDroppedAndEachTabAsksForItsOwnRows) {
  LeaderboardWorld w;
  w.open();
  w.window->SelectTab(Tab::Around);
  ASSERT_EQ(w.requests.size(), 2u);
  EXPECT_EQ(w.requests[1].tab, Tab::Around);
  EXPECT_EQ(w.requests[1].count, UILeaderboardWindow::AROUND_COUNT);
  w.requests[0].answer(true, places(1, 20));  // the top tab's, too late
  EXPECT_TRUE(w.window->rows().empty());
  // The dropped answer must not end the loading state either, since the current tab's request is
  // still open.
  EXPECT_TRUE(w.window->loading());
  w.requests[1].answer(true, places(4, 6));
  EXPECT_EQ(w.positions(), (std::vector<int>{4, 5, 6}));
  w.scrollToEnd();
  EXPECT_EQ(w.requests.size(), 2u) << "only the top tab pages";

  w.window->SelectTab(Tab::Friends);
  ASSERT_EQ(w.requests.size(), 3u);
  // A success with no rows is not an error: the friends tab has its own text for it.
  w.requests[2].answer(true, {});
  EXPECT_EQ(w.window->message(), UILeaderboardWindow::NO_FRIENDS_TEXT);
}

TEST(LeaderboardWindow, ErrorsAndTheOfflineDeviceShowAMessageInsteadOfRows) {
  LeaderboardWorld w;
  w.open();
  w.requests[0].answer(false, {});
  EXPECT_EQ(w.window->message(), UILeaderboardWindow::ERROR_TEXT);
  EXPECT_TRUE(w.panel.message->sceneObject().activeSelf());
  EXPECT_FALSE(w.window->loading());

  w.setOnline(false);
  // Selecting the tab that is already open loads it again, which is how this test triggers each
  // new attempt.
  w.window->SelectTab(Tab::Top);
  EXPECT_EQ(w.requests.size(), 1u) << "nothing is asked offline";
  EXPECT_EQ(w.window->message(), UILeaderboardWindow::OFFLINE_TEXT);

  w.setOnline(true);
  // Set before the tab is selected, because the request takes its statistic from the difficulty
  // chosen at that moment.
  PlayerPreference::difficulty(Difficulty::Easy);
  w.window->SelectTab(Tab::Top);
  ASSERT_EQ(w.requests.size(), 2u);
  EXPECT_EQ(w.requests[1].statistic, "HighScoreEasy") << "the chosen board's statistic";
  EXPECT_EQ(w.panel.boardLabel->text(), "Easy board");
  // The offline text goes as soon as the new request is out, before any answer.
  EXPECT_EQ(w.window->message(), "");
}

// 2027-01-03 20:47:30 UTC.
constexpr std::int64_t kEvening = 1799009250;

// Sets the runtime's clock `seconds` after kEvening (the window reads the time each frame).
void clockAt(LeaderboardWorld& w, std::int64_t seconds) {
  w.runtime.clock().setStartTime(std::chrono::system_clock::time_point(std::chrono::seconds(kEvening + seconds)) -
                                 std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::duration<double>(w.runtime.clock().time())));
  w.frames(1);
}

TEST(LeaderboardWindow, TheDailyBoardsListTodayWithItsCountdownStepBackAndRollOverAtMidnight) {
  LeaderboardWorld w;
  clockAt(w, 0);
  w.open();
  w.window->SelectBoard(UILeaderboardWindow::Board::Daily);
  ASSERT_EQ(w.requests.size(), 2u);
  EXPECT_EQ(w.requests[1].statistic, "DailyNormal-2027-01-03");
  EXPECT_EQ(w.requests[1].tab, Tab::Top);
  EXPECT_EQ(w.panel.boardLabel->text(), "Daily Normal board, resets in 3h 12m");
  EXPECT_EQ(w.panel.dayLabel->text(), "Today");
  EXPECT_FALSE(w.panel.dayForwardButton->interactable()) << "no board after today's";
  EXPECT_LT(w.panel.dayForwardButton->sceneObject().getComponent<rt::AlphaGroup>()->alpha(), 0.5f)
      << "and it looks it, unlike a tab";
  EXPECT_EQ(w.panel.dayBackButton->sceneObject().getComponent<rt::AlphaGroup>()->alpha(), 1.0f);

  // Each tab lists the same day's board; a step back lists yesterday's, another the day before.
  w.window->SelectTab(Tab::Friends);
  EXPECT_EQ(w.requests.back().statistic, "DailyNormal-2027-01-03");
  w.window->StepDay(-1);
  EXPECT_EQ(w.requests.back().statistic, "DailyNormal-2027-01-02");
  EXPECT_EQ(w.requests.back().tab, Tab::Friends);
  EXPECT_EQ(w.panel.dayLabel->text(), "Yesterday");
  EXPECT_EQ(w.panel.boardLabel->text(), "Daily Normal board") << "only today's board resets";
  w.window->StepDay(-1);
  EXPECT_EQ(w.window->day(), "2027-01-01");
  EXPECT_EQ(w.panel.dayLabel->text(), "2027-01-01");
  for (int i = 0; i < UILeaderboardWindow::MAX_DAYS_BACK + 5; ++i) w.window->StepDay(-1);
  EXPECT_EQ(w.window->daysBack(), UILeaderboardWindow::MAX_DAYS_BACK);
  EXPECT_FALSE(w.panel.dayBackButton->interactable());
  EXPECT_EQ(w.panel.dayForwardButton->sceneObject().getComponent<rt::AlphaGroup>()->alpha(), 1.0f);
  for (int i = 0; i < UILeaderboardWindow::MAX_DAYS_BACK; ++i) w.window->StepDay(1);
  EXPECT_EQ(w.window->day(), "2027-01-03");

  // The countdown follows the clock; past midnight today's board is the new day's, from the top.
  w.window->SelectTab(Tab::Top);
  const std::size_t asked = w.requests.size();
  clockAt(w, 3 * 3600 + 12 * 60 + 30 - 90);
  EXPECT_EQ(w.panel.boardLabel->text(), "Daily Normal board, resets in 0h 1m");
  EXPECT_EQ(w.requests.size(), asked);
  clockAt(w, 3 * 3600 + 12 * 60 + 30 + 30);
  ASSERT_EQ(w.requests.size(), asked + 1);
  EXPECT_EQ(w.requests.back().statistic, "DailyNormal-2027-01-04");
  EXPECT_EQ(w.panel.boardLabel->text(), "Daily Normal board, resets in 23h 59m");

  // And back to the all-time board.
  w.window->SelectBoard(UILeaderboardWindow::Board::AllTime);
  EXPECT_EQ(w.requests.back().statistic, "HighScore");
  EXPECT_FALSE(w.panel.dayBackButton->sceneObject().activeSelf());
  EXPECT_FALSE(w.panel.watchWinnerButton->sceneObject().activeSelf());
}

// The winner's button shows only beside a board whose closed day has a winner to watch:
// yesterday's beside today's board, the day's own beside an earlier one.
TEST(LeaderboardWindow, TheWinnersButtonShowsOnlyWhenItsDayHasAWinner) {
  LeaderboardWorld w;
  clockAt(w, 0);
  w.open();
  auto winnerShows = [&] { return w.panel.watchWinnerButton->sceneObject().activeSelf(); };
  w.window->SelectBoard(UILeaderboardWindow::Board::Daily);
  ASSERT_EQ(w.winnerRequests.size(), 1u);
  EXPECT_EQ(w.winnerRequests[0].statistic, "DailyNormal-2027-01-02");
  EXPECT_EQ(w.winnerRequests[0].tab, Tab::Top);
  EXPECT_FALSE(winnerShows()) << "not before the answer";
  w.winnerRequests[0].answer(true, {});
  EXPECT_FALSE(winnerShows()) << "yesterday nobody played";

  // A step back: that day's own winner, which it has.
  w.window->StepDay(-1);
  w.window->StepDay(-1);
  ASSERT_EQ(w.winnerRequests.size(), 3u);
  EXPECT_EQ(w.winnerRequests[2].statistic, "DailyNormal-2027-01-01");
  w.winnerRequests[1].answer(true, places(1, 1));  // yesterday's, for a day no longer shown
  EXPECT_FALSE(winnerShows());
  w.winnerRequests[2].answer(true, places(1, 1));
  EXPECT_TRUE(winnerShows());
  EXPECT_EQ(w.window->winnerDay(), "2027-01-01");

  // Back on yesterday, whose winner came meanwhile: known without asking again; a failed
  // answer shows nothing.
  w.window->StepDay(1);
  EXPECT_EQ(w.winnerRequests.size(), 3u);
  EXPECT_TRUE(winnerShows());
  w.window->StepDay(1);
  ASSERT_EQ(w.winnerRequests.size(), 3u) << "today's board plays yesterday's winner, known too";
  EXPECT_TRUE(winnerShows());
  PlayerPreference::difficulty(Difficulty::Hard);
  w.window->SelectTab(Tab::Top);
  ASSERT_EQ(w.winnerRequests.size(), 4u) << "each board has its own winner";
  w.winnerRequests[3].answer(false, {});
  EXPECT_FALSE(winnerShows());
  w.window->SelectBoard(UILeaderboardWindow::Board::AllTime);
  EXPECT_FALSE(winnerShows());
  EXPECT_EQ(w.winnerRequests.size(), 4u) << "the all-time board has no winner's button";
}

TEST(LeaderboardWindow, WatchPlaysTheRowsKeptGameOfTheBoardShownAndClosesTheWindow) {
  LeaderboardWorld w;
  clockAt(w, 0);
  struct Asked {
    std::string account, day;
    LeaderboardReplays::Answer answer;
  };
  std::vector<Asked> asked;
  std::vector<LeaderboardReplays::Game> played;
  bool plays = true;
  w.window->replays.source = [&](const std::string& account, Difficulty, const std::string& day,
                               LeaderboardReplays::Answer answer) { asked.push_back({account, day, std::move(answer)}); };
  w.window->replays.play = [&](const LeaderboardReplays::Game& g) {
    played.push_back(g);
    return plays;
  };
  LeaderboardReplays::Game kept;
  kept.seed = 42;
  kept.name = "P3";

  w.open();
  w.requests[0].answer(true, places(1, 5));
  w.frames(1);
  auto* watch = w.runtime.findActive("WatchButton3");
  ASSERT_NE(watch, nullptr) << "each row has its Watch button";
  watch->getComponent<rt::Button>()->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].account, "acc-3");
  EXPECT_EQ(asked[0].day, "") << "the all-time board: the overall best";
  w.window->Watch(w.window->rows()[0]);
  EXPECT_EQ(asked.size(), 1u) << "one replay asked at a time";
  asked[0].answer(true, kept);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].seed, 42u);
  w.seconds(0.5);
  EXPECT_FALSE(w.controller->IsAnyWindowOpen()) << "the window makes way for the replay";

  // On a daily board, that day's game; the winner's button asks for yesterday's winner.
  w.open();
  w.window->SelectBoard(UILeaderboardWindow::Board::Daily);
  w.window->StepDay(-1);
  w.window->Watch(w.window->rows().empty() ? LeaderboardRow{1, "P1", "acc-1", 9, false} : w.window->rows()[0]);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].day, "2027-01-02");
  asked[1].answer(false, {});
  EXPECT_EQ(played.size(), 1u) << "nothing kept: nothing played";
  EXPECT_TRUE(w.controller->IsAnyWindowOpen());
  w.window->WatchWinner();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].account, "");
  EXPECT_EQ(asked[2].day, "2027-01-02");
  plays = false;  // a log that does not replay changes nothing on the board
  asked[2].answer(true, kept);
  EXPECT_EQ(played.size(), 2u);

  w.setOnline(false);
  w.window->WatchWinner();
  EXPECT_EQ(asked.size(), 3u) << "nothing is asked offline";
}
