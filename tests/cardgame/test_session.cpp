// The game session: scoring, countdown, pause, game over, restart and the start-up trigger.
#include <algorithm>

#include "CardGameFixture.h"
#include "core/Game.h"
#include "runtime/Image.h"
#include "runtime/Log.h"

class Session : public CardGameFixture {
 protected:
  std::vector<std::pair<float, float>> ticks;
  rt::Subscription tickSub;

  void SetUp() override {
    build({2, 2});
    tickSub = GameManager::onTimerTickEvent.add([this](float total, float left) { ticks.emplace_back(total, left); });
  }
  void matchAll() {
    for (auto* c : boardCards())
      if (c->cardFoldedDown()) openPair(c, twinOf(c));
  }
  int effects(const char* path) const { return played(path); }
};

TEST_F(Session, ScoresStartAtAHundredAndTheCountdownCostsTwoASecond) {
  session->PlayGame();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores.back(), 100);
  EXPECT_EQ(statuses.back(), "");
  // The deal shows the full time at once.
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0], std::make_pair(45.0f, 45.0f));
  advance(0.95);
  EXPECT_EQ(ticks.size(), 1u);
  advance(0.1);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[1], std::make_pair(45.0f, 44.0f));
  EXPECT_EQ(session->score(), 98);

  advance(0.45);  // the preview is over, cards are face down
  // Between two ticks (at 2 s and 3 s): the comparisons alone move the score.
  auto cards = boardCards();
  cards[0]->OpenCard();
  nonTwinOf(cards[0])->OpenCard();
  advance(0.45);
  EXPECT_EQ(session->score(), 96);
  EXPECT_EQ(effects("FX/WrongTap"), 1);
  advance(0.45);  // past the tick at 2 s, the pair turned back
  ASSERT_EQ(session->score(), 94);
  openPair(cards[0], twinOf(cards[0]));
  EXPECT_EQ(session->score(), 114);
  EXPECT_EQ(effects("FX/Slide"), 1);
}

TEST_F(Session, TheScoreIsClampedAtZero) {
  session->gameTimer = 80;
  session->PlayGame();
  advance(55);
  EXPECT_EQ(session->score(), 0);
  EXPECT_TRUE(std::all_of(scores.begin(), scores.end(), [](float s) { return s >= 0; }));
  auto cards = boardCards();
  openPair(cards[0], nonTwinOf(cards[0]));
  EXPECT_EQ(session->score(), 0);
}

TEST_F(Session, PauseFreezesTimeAndScoreButStillTicks) {
  session->PlayGame();
  advance(3.05);
  ASSERT_EQ(session->curGameTimer(), 42);
  session->PauseGame();
  const auto before = ticks.size();
  advance(5);
  EXPECT_EQ(ticks.size(), before + 5);
  EXPECT_EQ(ticks.back().second, 42);
  EXPECT_EQ(session->score(), 94);
  session->ResumeGame();
  advance(1);
  EXPECT_EQ(session->curGameTimer(), 41);
  EXPECT_EQ(session->score(), 92);
}

TEST_F(Session, AWinShowsTheResultSubmitsTheScoreAndDealsAgain) {
  session->PlayGame();
  advance(1.45);
  matchAll();  // two pairs
  EXPECT_TRUE(session->gameOver());
  EXPECT_EQ(statuses.back(), "You Won");
  EXPECT_EQ(effects("FX/LevelWin"), 1);
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0].first, "HighScore");
  EXPECT_EQ(statistics[0].second, session->score());
  const int ticksAtEnd = static_cast<int>(ticks.size());

  advance(1.0);
  EXPECT_EQ(statuses.back(), "Starting new Game");
  EXPECT_EQ(static_cast<int>(ticks.size()), ticksAtEnd);  // the countdown stopped
  EXPECT_TRUE(board->uiGameCards().empty());
  advance(1.0);
  EXPECT_FALSE(session->gameOver());
  EXPECT_EQ(session->score(), 100);
  EXPECT_EQ(statuses.back(), "");
  EXPECT_EQ(board->uiGameCards().size(), 4u);
}

TEST_F(Session, RunningOutOfTimeLosesWithTheFullGameTime) {
  session->PlayGame();
  advance(44.5);
  EXPECT_FALSE(session->gameOver());
  advance(0.6);
  EXPECT_TRUE(session->gameOver());
  EXPECT_EQ(statuses.back(), "You Lost Time Taken 45");
  EXPECT_EQ(effects("FX/LevelLose"), 1);
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0], std::make_pair(std::string("HighScore"), 10));
  EXPECT_EQ(ticks.size(), 1u + 45u);  // the deal's, then one a second
  EXPECT_FALSE(board->uiGameCards().empty()) << "the cards left show their faces a moment";
  advance(MemoryCardGame::LOSS_REVEAL_TIME);
  EXPECT_TRUE(board->uiGameCards().empty());

  // Over: a selection no longer compares.
  auto* stray = board->uiCardsPool1()[0].get();
  session->onCardSelected(stray);
  session->onCardSelected(board->uiCardsPool1()[1].get());
  EXPECT_EQ(session->selectedCards().size(), 2u);
  EXPECT_EQ(session->score(), 10);
}

TEST_F(Session, RestartSubmitsNothingAndDealsASecondLater) {
  session->PlayGame();
  advance(2.05);
  session->RestartGame();
  EXPECT_EQ(statuses.back(), "Restaring the Game");
  EXPECT_TRUE(board->uiGameCards().empty());
  const auto ticksAtRestart = ticks.size();
  advance(0.95);
  EXPECT_TRUE(board->uiGameCards().empty());
  advance(0.1);
  EXPECT_EQ(board->uiGameCards().size(), 4u);
  EXPECT_EQ(session->score(), 100);
  ASSERT_EQ(ticks.size(), ticksAtRestart + 1);  // only the new deal's full time
  EXPECT_EQ(ticks.back().second, 45);
  EXPECT_TRUE(statistics.empty());
}

// A tap, another 0.5 s later, and a restart while the second card still turns: nothing of the
// old game may reach the next one.
TEST_F(Session, RestartDuringFlipsDealsACleanBoard) {
  int comparisons = 0;
  auto sub = GameManager::onCardMatchEvent.add([&](const GameManager::CardList&, bool) { ++comparisons; });
  playAndWaitFaceDown();
  auto cards = boardCards();
  cards[0]->OpenCard();
  advance(0.5);
  UICard* second = nonTwinOf(cards[0]);
  second->OpenCard();
  session->RestartGame();
  const auto scoresAtRestart = scores.size();
  EXPECT_TRUE(session->selectedCards().empty());
  EXPECT_FALSE(second->tweening());  // its flip was cancelled, not left to end in the pool
  EXPECT_EQ(second->rect().localScale(), second->defaultScale());
  advance(0.95);  // the flip would have ended here; "Restaring the Game" still shows
  EXPECT_EQ(statuses.back(), "Restaring the Game");
  EXPECT_EQ(comparisons, 0);
  EXPECT_EQ(scores.size(), scoresAtRestart);

  advance(0.1);  // the next deal: every card face up and at rest for its preview
  ASSERT_EQ(boardCards().size(), 4u);
  for (auto* c : boardCards()) {
    EXPECT_FALSE(c->cardFoldedDown());
    EXPECT_FALSE(c->tweening());
    EXPECT_FALSE(c->cardBGImage->sceneObject().activeSelf());
    EXPECT_EQ(c->rect().localScale(), c->defaultScale());
  }
  advance(1.45);
  for (auto* c : boardCards()) EXPECT_TRUE(c->cardFoldedDown());
  EXPECT_EQ(comparisons, 0);
  // And the new game plays: a pair scores once.
  auto fresh = boardCards();
  openPair(fresh[0], twinOf(fresh[0]));
  EXPECT_EQ(comparisons, 1);
}

// While the board is covered the countdown, its score drain and the preview stand still and
// taps are refused; uncovered they go on from where they stood.
TEST_F(Session, ACoverHoldsTheCountdownAndThePreview) {
  bool covered = true;
  runtime->pauseState().setCoverQuery([&] { return covered; });
  session->PlayGame();  // dealt under the cover
  advance(5);
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_EQ(session->score(), 100);
  for (auto* c : boardCards()) EXPECT_FALSE(c->cardFoldedDown());

  covered = false;
  advance(0.95);  // the preview gets its whole second of uncovered time
  for (auto* c : boardCards()) EXPECT_FALSE(c->cardFoldedDown());
  advance(0.1);
  for (auto* c : boardCards()) EXPECT_TRUE(c->cardFoldedDown());
  EXPECT_EQ(session->curGameTimer(), 44);

  advance(0.45);  // half a second into the next one, then covered for three
  covered = true;
  advance(3);
  EXPECT_EQ(session->curGameTimer(), 44);
  EXPECT_EQ(session->score(), 98);
  auto* card = boardCards().front();
  card->OpenCard();
  EXPECT_FALSE(card->tweening());
  covered = false;
  advance(0.45);
  EXPECT_EQ(session->curGameTimer(), 44);
  advance(0.1);
  EXPECT_EQ(session->curGameTimer(), 43);
  EXPECT_EQ(session->score(), 96);
}

TEST_F(Session, APausedGameTakesNoTaps) {
  playAndWaitFaceDown();
  session->PauseGame();
  auto* card = boardCards().front();
  card->OpenCard();
  EXPECT_FALSE(card->tweening());
  session->ResumeGame();
  card->OpenCard();
  EXPECT_TRUE(card->tweening());
}

TEST_F(Session, RestartDuringTheGameOverWaitReplacesThePendingDeal) {
  session->PlayGame();
  advance(1.45);
  matchAll();
  session->RestartGame();
  int deals = 0;
  rt::LogCapture log;
  advance(3);
  for (const auto& t : log.texts())
    if (t.rfind("randomCardsForGame count", 0) == 0) ++deals;
  EXPECT_EQ(deals, 1);
  EXPECT_EQ(statuses.back(), "");
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Starting new Game"), 0);
}

TEST_F(Session, BackendSetUpStartsTheFirstGameASecondLater) {
  completeBackendSetup(false);
  advance(0.95);
  EXPECT_TRUE(board->uiGameCards().empty());
  advance(0.1);
  EXPECT_EQ(board->uiGameCards().size(), 4u);
}

TEST_F(Session, NotificationsBecomeThreeSecondToasts) {
  std::vector<std::pair<std::string, float>> toasts;
  session->showToast = [&](const std::string& m, float d) { toasts.emplace_back(m, d); };
  Game::PostGameNotification("Hello");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], std::make_pair(std::string("Hello"), 3.0f));
}

// A chosen difficulty waits for the next deal, then brings its grid, countdown and statistic.
TEST_F(Session, ADifficultyTakesEffectAtTheNextDealWithItsGridTimeAndStatistic) {
  session->PlayGame();
  session->SetDifficulty(Difficulty::Hard);
  EXPECT_EQ(board->uiGameCards().size(), 4u) << "the game in play keeps its board";
  EXPECT_EQ(session->difficulty(), Difficulty::Normal);

  session->RestartGame();
  advance(1.05);
  EXPECT_EQ(session->difficulty(), Difficulty::Hard);
  EXPECT_EQ(board->uiGameCards().size(), 30u);
  EXPECT_EQ(board->gridCells().size(), 30u);
  EXPECT_EQ(session->gameTimer, 60);
  EXPECT_EQ(ticks.back(), std::make_pair(60.0f, 60.0f)) << "the countdown shows the new time at the deal";
  advance(60.5);
  ASSERT_TRUE(session->gameOver());
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0].first, "HighScoreHard");
  EXPECT_EQ(statuses.back(), "You Lost Time Taken 60");

  session->SetDifficulty(Difficulty::Easy);
  advance(2.05);
  EXPECT_EQ(board->uiGameCards().size(), 12u);
  EXPECT_EQ(session->highScoreStatistic(), "HighScoreEasy");
}

TEST_F(Session, TheBoardRefusesAGridItCannotDealAndKeepsItsOwn) {
  for (rt::Vec2 bad : {rt::Vec2{3, 3}, rt::Vec2{0, 4}, rt::Vec2{12, 10}}) {
    EXPECT_FALSE(board->SetGridSize(bad)) << bad.x << "x" << bad.y;
    EXPECT_EQ(board->gridSize, (rt::Vec2{2, 2}));
  }
  // A grid larger than the room it may take is scaled down to fit; a small one is not.
  board->boardFitSize = {450, 400};
  ASSERT_TRUE(board->SetGridSize({6, 4}));
  EXPECT_FLOAT_EQ(grid->rect().localScale().x, 400.0f / 800.0f);
  ASSERT_TRUE(board->SetGridSize({2, 2}));
  EXPECT_FLOAT_EQ(grid->rect().localScale().x, 1.0f);
}
