// The session plays the rules model: its deals come from seeds (a backend's signed deal, else a
// local one), taps on the views go to the model, and the move log it records replays to the
// result it showed, whatever the player, the covers and the pauses did.
#include <random>

#include "CardGameFixture.h"
#include "cardgame/rules/Replay.h"

namespace {

SignedDeal signedDeal(Difficulty board, std::uint64_t seed) {
  SignedDeal d;
  d.board = board;
  d.seed = seed;
  d.gameId = "g" + std::to_string(seed);
  d.wire = {{"gameId", d.gameId}};
  return d;
}

}  // namespace

class PlayedRules : public CardGameFixture {
 protected:
  std::vector<std::pair<std::string, FinishedGame>> finished;

  void SetUp() override {
    build({5, 4}, 45);
    session->submitGame = [this](const std::string& name, int, const FinishedGame& g) { finished.emplace_back(name, g); };
  }
  // The card (deck index) the view at `cell` shows.
  int cardAt(int cell) const {
    const UICard* view = board->cardAt(cell);
    for (int k = 0; k < 52; ++k)
      if (board->uiCardsPool1()[static_cast<std::size_t>(k)]->card().CompareTo(view->card()) == 0) return k;
    return -1;
  }
};

TEST_F(PlayedRules, TheBackendsDealIsPlayedAndALocalSeedIsPractice) {
  std::optional<SignedDeal> offered = signedDeal(Difficulty::Normal, 99);
  session->takeDeal = [&](Difficulty board) {
    EXPECT_EQ(board, Difficulty::Normal);
    return std::exchange(offered, std::nullopt);
  };
  session->PlayGame();
  EXPECT_FALSE(session->practice());
  EXPECT_EQ(session->seed(), 99u);
  const rules::Deal deal = rules::DealFor(99, Difficulty::Normal);
  for (int cell = 0; cell < 20; ++cell) EXPECT_EQ(cardAt(cell), deal.cards[static_cast<std::size_t>(cell)]) << cell;

  session->RestartGame();
  advance(1.05);  // the backend has no deal left: a local seed, the board's next
  EXPECT_TRUE(session->practice());
  EXPECT_EQ(session->seed(), 7u);
  const rules::Deal local = rules::DealFor(7, Difficulty::Normal);
  for (int cell = 0; cell < 20; ++cell) EXPECT_EQ(cardAt(cell), local.cards[static_cast<std::size_t>(cell)]) << cell;

  // Time runs out: the statistic goes with the finished game, its seed and log.
  advance(45.5);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].first, "HighScore");
  const FinishedGame& g = finished[0].second;
  EXPECT_TRUE(g.practice());
  EXPECT_EQ(g.seed, 7u);
  EXPECT_EQ(g.log.endMs, 45000);
  EXPECT_EQ(g.local.score, 10);
  EXPECT_TRUE(statistics.empty()) << "submitGame replaces the plain statistic";
}

TEST_F(PlayedRules, ADailyDealIsAskedForAndPlayedAtOnceOnItsBoard) {
  std::vector<Difficulty> asked;
  session->requestDailyDeal = [&](Difficulty board) { asked.push_back(board); };
  playAndWaitFaceDown();
  session->RequestDailyDeal();
  ASSERT_EQ(asked, std::vector<Difficulty>{Difficulty::Normal});

  SignedDeal daily = signedDeal(Difficulty::Hard, 20270103);
  daily.daily = "2027-01-03";
  session->PlayDeal(daily);
  EXPECT_EQ(session->difficulty(), Difficulty::Hard);
  EXPECT_EQ(board->uiGameCards().size(), 30u);
  EXPECT_EQ(session->signedDeal()->daily, "2027-01-03");
  EXPECT_EQ(session->game()->deal().cards, rules::DealFor(20270103, Difficulty::Hard).cards);
  EXPECT_EQ(session->score(), 100);
  EXPECT_TRUE(statistics.empty() && finished.empty()) << "the abandoned game submits nothing";
}

// Random taps on the views at random frames, covers and pauses coming and going: the finished
// game's log replays to the score, the figures and the end the session showed.
TEST_F(PlayedRules, RandomPlayThroughTheViewsReplaysToTheSameResult) {
  std::mt19937_64 random(99);
  bool covered = false;
  session->boardCovered = board->boardCovered = [&] { return covered; };
  std::uint64_t nextSeed = 1000;
  session->takeDeal = [&](Difficulty board) { return signedDeal(board, nextSeed++); };
  int checked = 0, held = 0;
  for (int game = 0; game < 8; ++game) {
    finished.clear();
    session->PlayGame();
    for (int frame = 0; frame < 60 * 300 && finished.empty(); ++frame) {
      const auto roll = random() % 1000;
      if (roll < 60 && !session->gameOver()) {
        if (UICard* view = board->cardAt(static_cast<int>(random() % 20))) view->OpenCard();
      } else if (roll < (covered ? 110 : 64)) {  // short covers, now and then
        covered = !covered;
      } else if (roll >= 990 || (session->gamePaused() && roll >= 900)) {
        session->gamePaused() ? session->ResumeGame() : session->PauseGame();
      }
      runtime->step(rt::FrameLoop::kFrame);
    }
    ASSERT_EQ(finished.size(), 1u) << "game " << game;
    const FinishedGame& g = finished[0].second;
    ASSERT_TRUE(g.deal.has_value());
    EXPECT_EQ(g.seed, g.deal->seed);
    const auto r = rules::Replay(g.seed, g.board, g.log);
    ASSERT_TRUE(r.legal) << "game " << game << ": " << r.fault;
    EXPECT_EQ(r.score, session->score()) << game;
    EXPECT_EQ(r.score, g.local.score) << game;
    EXPECT_EQ(r.won, g.local.won) << game;
    EXPECT_EQ(r.matches, g.local.matches) << game;
    EXPECT_EQ(r.mismatches, g.local.mismatches) << game;
    EXPECT_EQ(r.wastedFlips, g.local.wastedFlips) << game;
    EXPECT_EQ(r.timeLeftMs, g.local.timeLeftMs) << game;
    checked += g.local.matches + g.local.mismatches > 0;
    held += !g.log.holds.empty();
    covered = false;
    session->ResumeGame();
  }
  EXPECT_GT(checked, 4) << "the games were played, not only timed out";
  EXPECT_GT(held, 4) << "and held now and then";
}
