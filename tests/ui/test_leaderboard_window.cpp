// The leaderboard window over a page source the test answers by hand: pages as the list
// scrolls, the player's own row, answers that come too late, errors and the offline message.
// (The whole window against a real memory-backend is the e2e progress scenario.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/ScrollView.h"
#include "tests/ui/UiWorld.h"
#include "ui/UIController.h"
#include "ui/UILeaderboardWindow.h"
#include "ui/panels/ProgressPanels.h"

namespace {

using Tab = UILeaderboardWindow::Tab;

struct Request {
  Tab tab;
  std::string statistic;
  int start, count;
  UILeaderboardWindow::Answer answer;
};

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
      requests.push_back({tab, statistic, start, count, std::move(answer)});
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
  EXPECT_TRUE(w.window->loading());
  w.requests[1].answer(true, places(4, 6));
  EXPECT_EQ(w.positions(), (std::vector<int>{4, 5, 6}));
  w.scrollToEnd();
  EXPECT_EQ(w.requests.size(), 2u) << "only the top tab pages";

  w.window->SelectTab(Tab::Friends);
  ASSERT_EQ(w.requests.size(), 3u);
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
  w.window->SelectTab(Tab::Top);
  EXPECT_EQ(w.requests.size(), 1u) << "nothing is asked offline";
  EXPECT_EQ(w.window->message(), UILeaderboardWindow::OFFLINE_TEXT);

  w.setOnline(true);
  PlayerPreference::difficulty(Difficulty::Easy);
  w.window->SelectTab(Tab::Top);
  ASSERT_EQ(w.requests.size(), 2u);
  EXPECT_EQ(w.requests[1].statistic, "HighScoreEasy") << "the chosen board's statistic";
  EXPECT_EQ(w.panel.boardLabel->text(), "Easy board");
  EXPECT_EQ(w.window->message(), "");
}
