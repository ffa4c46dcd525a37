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
  runtime->pauseState().setCoverQuery([&] { return covered; });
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

// A finished game, watched again: the board plays its log at the speed it was played (holds
// included), takes none of the watcher's taps, ends where the game ended and submits nothing;
// Skip gets there at once; a log that does not replay is refused.
TEST_F(PlayedRules, AReplayPlaysTheGameAgainAtRealSpeedAndEndsWhereItEnded) {
  // The game to watch: pairs found one after another, a mismatch and a cover on the way.
  bool covered = false;
  runtime->pauseState().setCoverQuery([&] { return covered; });
  playAndWaitFaceDown();
  const rules::Game& played = *session->game();
  const int a = 0, other = [&] {
    for (int c = 1; c < 20; ++c)
      if (played.card(c) != played.card(a)) return c;
    return -1;
  }();
  board->cardAt(a)->OpenCard();
  board->cardAt(other)->OpenCard();
  advance(0.9);
  covered = true;
  advance(2);
  covered = false;
  for (int c = 0; c < 20; ++c) {
    if (played.cardState(c) != rules::CardState::FaceDown) continue;
    for (int d = c + 1; d < 20; ++d)
      if (played.card(d) == played.card(c)) {
        board->cardAt(c)->OpenCard();
        board->cardAt(d)->OpenCard();
        advance(0.45);
      }
  }
  ASSERT_EQ(finished.size(), 1u);
  const FinishedGame original = finished[0].second;
  ASSERT_TRUE(original.local.won);
  const std::int64_t playedMs = played.realMs();
  advance(2.05);  // the next deal

  rules::MoveLog forged = original.log;
  forged.taps[1].atMs = 900;  // in the preview
  EXPECT_FALSE(session->PlayReplay(original.seed, Difficulty::Normal, forged));
  EXPECT_FALSE(session->replaying());

  ASSERT_TRUE(session->PlayReplay(original.seed, Difficulty::Normal, original.log));
  EXPECT_TRUE(session->replaying());
  EXPECT_EQ(statuses.back(), "Replay");
  EXPECT_EQ(session->game()->deal().cards, rules::DealFor(original.seed, Difficulty::Normal).cards);
  advance(1.5);
  UICard* watcherTap = nullptr;  // a card the watcher taps is left alone
  for (int c = 0; c < 20 && !watcherTap; ++c)
    if (session->game()->cardState(c) == rules::CardState::FaceDown) watcherTap = board->cardAt(c);
  ASSERT_NE(watcherTap, nullptr);
  watcherTap->OpenCard();
  EXPECT_TRUE(watcherTap->cardFoldedDown());

  const double start = runtime->clock().time() - 1.5;
  ASSERT_TRUE(runtime->loop().advanceUntil([&] { return session->gameOver(); }, 120));
  EXPECT_NEAR((runtime->clock().time() - start) * 1000, static_cast<double>(playedMs), 50) << "at real speed";
  EXPECT_EQ(session->score(), original.local.score);
  EXPECT_EQ(session->game()->wastedFlips(), original.local.wastedFlips);
  EXPECT_EQ(session->game()->endMs(), original.log.endMs);
  EXPECT_EQ(statuses.back(), "You Won");
  EXPECT_EQ(finished.size(), 1u) << "a watched game submits nothing";
  EXPECT_TRUE(statistics.empty());
  advance(2.05);
  EXPECT_FALSE(session->replaying()) << "a game of one's own follows";
  EXPECT_EQ(session->score(), 100);

  ASSERT_TRUE(session->PlayReplay(original.seed, Difficulty::Normal, original.log));
  advance(0.5);
  session->SkipReplay();
  advance(0.05);
  EXPECT_TRUE(session->gameOver());
  EXPECT_EQ(session->score(), original.local.score);
  EXPECT_EQ(finished.size(), 1u);
}
