// The leaderboard window's daily boards over the real service in-process: a day's verified
// games list on that day's board, the service's midnight (its clock moved by the test) starts
// an empty board, and yesterday's stays readable and its winner watchable.
#include "tests/backend/test_backend_manager_fixture.h"

#include "cardgame/rules/Replay.h"
#include "ui/UIController.h"
#include "ui/UILeaderboardWindow.h"
#include "ui/panels/ProgressPanels.h"

namespace {

using Daily = BackendManagerFixture;

// Clears the board pair by pair, each tap `gapMs` after the last one that could turn a card:
// a larger gap, a lower score.
testsupport::PlayedGame clearBoard(std::uint64_t seed, int gapMs) {
  rules::Game game(rules::DealFor(seed, Difficulty::Normal));
  testsupport::PlayedGame out;
  int now = rules::kPreviewMs + rules::kFlipMs;  // the cards have turned face down
  game.advanceTo(now);
  auto tap = [&](int cell) {
    do now += gapMs;
    while (game.tap(cell, now) != rules::TapOutcome::FlipStarted && now < game.shape().limitMs());
    out.log.taps.push_back({cell, now});
  };
  for (int a = 0; a < game.cells(); ++a) {
    if (game.cardState(a) != rules::CardState::FaceDown) continue;
    for (int b = a + 1; b < game.cells(); ++b)
      if (game.card(b) == game.card(a)) {
        tap(a);
        tap(b);
        break;
      }
  }
  game.advanceTo(now + 2000);
  out.log.endMs = game.endMs();
  out.result = rules::ResultOf(game);
  return out;
}

// 2027-01-03 20:47:30 UTC.
constexpr std::int64_t kEveningMs = 1799009250000;
constexpr std::int64_t kNextMidnightMs = 1799020800000;

TEST_F(Daily, TheDailyBoardResetsAtTheServersMidnightAndYesterdaysStaysReadable) {
  serverNowMs = kEveningMs;
  auto moveClocks = [&](std::int64_t ms) {
    serverNowMs = ms;
    runtime->clock().setStartTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)) -
                                  std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                      std::chrono::duration<double>(runtime->clock().time())));
  };
  moveClocks(kEveningMs);
  build();
  online(true);
  loginAndSettle();

  // A rival plays today's deal, then the player.
  auto& rival = peer("device-daily-rival");
  std::optional<backend::GetDailyGameResult> rivalDeal;
  bool done = false;
  rival.getDailyGame({"Normal"}, [&](const backend::GetDailyGameResult& r) { rivalDeal = r; done = true; },
                     [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
  wait(done);
  ASSERT_TRUE(rivalDeal);
  ASSERT_EQ(rivalDeal->statistic, "DailyNormal-2027-01-03");
  auto rivalGame = clearBoard(rivalDeal->deal.seed, 100);
  done = false;
  backend::UpdatePlayerStatisticsRequest u;
  u.game = nlohmann::json{{"deal", rivalDeal->deal.wire}, {"log", rivalGame.log.toJson()}};
  rival.updatePlayerStatistics(u, [&](const auto&) { done = true; },
                               [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
  wait(done);

  std::optional<backend::GameDealRecord> mine;
  manager->games().RequestDailyDeal(Difficulty::Normal, [&](std::optional<backend::GameDealRecord> d) { mine = d; });
  settle();
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->seed, rivalDeal->deal.seed) << "one deal for everybody";
  auto game = clearBoard(mine->seed, 400);
  manager->games().SubmitGame("DailyNormal-2027-01-03", game.result.score, mine->wire, game.log);
  settle();
  ASSERT_TRUE(rivalGame.result.won && game.result.won);
  ASSERT_GT(rivalGame.result.score, game.result.score);

  // The window over the manager's leaderboards and replays.
  auto* canvas = runtime->findActive("Canvas");
  ASSERT_NE(canvas, nullptr);
  LeaderboardWindowPanel panel = buildLeaderboardWindow(*canvas);
  auto& o = canvas->createChild("Leaderboard");
  o.setActive(false);
  auto& controller = o.addComponent<UIController>();
  controller.windows = {panel.window};
  auto& window = o.addComponent<UILeaderboardWindow>();
  window.services.session = session;
  window.services.backend = manager;
  window.controller = &controller;
  window.panel = panel;
  std::vector<LeaderboardReplays::Game> played;
  window.replays.play = [&](const LeaderboardReplays::Game& g) {
    played.push_back(g);
    return true;
  };
  o.setActive(true);
  runtime->step(1.0f / 60);

  auto listed = [&] {
    EXPECT_TRUE(pumpUntil([&] { return !window.loading(); }));
    std::vector<int> values;
    for (const auto& r : window.rows()) values.push_back(r.value);
    return values;
  };
  const std::vector<int> today{rivalGame.result.score, game.result.score};
  window.Open();
  window.SelectBoard(UILeaderboardWindow::Board::Daily);
  EXPECT_EQ(listed(), today);
  EXPECT_EQ(window.panel.boardLabel->text(), "Daily Normal board, resets in 3h 12m");
  runtime->step(1.0f / 60);
  EXPECT_FALSE(window.panel.watchWinnerButton->sceneObject().activeSelf()) << "nobody played yesterday";

  // Midnight on the service's clock (and the device's): a new, empty board.
  moveClocks(kNextMidnightMs + 60'000);
  runtime->step(1.0f / 60);
  EXPECT_EQ(window.statistic(), "DailyNormal-2027-01-04");
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(window.message(), UILeaderboardWindow::EMPTY_TEXT);
  std::optional<backend::GetDailyGameResult> next;
  rival.getDailyGame({"Normal"}, [&](const backend::GetDailyGameResult& r) { next = r; done = true; },
                     [&](const auto& e) { ADD_FAILURE() << e.errorMessage; done = true; });
  done = false;
  wait(done);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->statistic, "DailyNormal-2027-01-04") << "the service's day moved too";
  EXPECT_NE(next->deal.seed, mine->seed);

  // Yesterday's board a step back, each tab; its winner one tap away (the button shows once the
  // server has said the day has one).
  window.StepDay(-1);
  EXPECT_EQ(listed(), today);
  EXPECT_TRUE(pumpUntil([&] { return window.panel.watchWinnerButton->sceneObject().activeSelf(); }));
  window.SelectTab(UILeaderboardWindow::Tab::Around);
  EXPECT_EQ(listed(), today);
  window.WatchWinner();
  ASSERT_TRUE(pumpUntil([&] { return !played.empty(); }));
  EXPECT_EQ(played[0].seed, mine->seed);
  EXPECT_EQ(played[0].log.toJson(), rivalGame.log.toJson()) << "the rival's winning run";
}

}  // namespace
