// The memory board: grid geometry, placement by aspect ratio, the deal, comparisons, clearing.
#include <algorithm>
#include <set>

#include "CardGameFixture.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Image.h"
#include "runtime/Log.h"

// Cell number is column times rows plus row. The first cell lies half the span between outer cell
// centres from the middle: 3 * 150 / 2 = 225 to the left and 3 * 200 / 2 = 300 down.
TEST(BoardGeometry, CellsRunColumnByColumnFromTheBottomLeft) {
  rt::Vec2 center;
  auto cells = MemoryCardGame::ComputeGridCells({4, 4}, 150, 200, &center);
  ASSERT_EQ(cells.size(), 16u);
  EXPECT_EQ(center, rt::Vec2(-225, -300));
  EXPECT_EQ(cells.front(), rt::Vec2(-225, -300));
  EXPECT_EQ(cells[1], rt::Vec2(-225, -100));  // climbs the first column
  EXPECT_EQ(cells[4], rt::Vec2(-75, -300));   // then the next column's bottom
  EXPECT_EQ(cells.back(), rt::Vec2(225, 300));

  // Offsets truncate toward zero: an even column count sits half a unit right of centre.
  auto three = MemoryCardGame::ComputeGridCells({3, 4}, 155, 100);
  // With four rows, cells 0, 4 and 8 are the bottoms of the three columns.
  EXPECT_EQ(three[0].x, -155);
  EXPECT_EQ(three[4].x, 0);
  EXPECT_EQ(three[8].x, 155);
  auto four = MemoryCardGame::ComputeGridCells({4, 1}, 155, 100);
  // Half of 3 * 155 is 232.5, cut to 232; three steps of 155 from -232 end at 233.
  EXPECT_EQ(four[0].x, -232);
  EXPECT_EQ(four[3].x, 233);
}

TEST(BoardGeometry, AspectRatioPicksTheBoardHeight) {
  MemoryCardGame board;
  board.fourThreeHeight = 43;
  board.sixteenNineHeight = 169;
  board.eighteenNineHeight = 189;
  board.sixteenNineLandscape = 916;
  const struct {
    float aspect, height;
  } cases[] = {
      {1.7778f, 916}, {1.7f, 916}, {1.6f, 169}, {1.65f, 169}, {1.5f, 43}, {1.3333f, 43},
      {0.75f, 43},    {0.7f, 169}, {0.5625f, 169}, {0.5f, 189}, {0.45f, 189},
  };
  for (const auto& c : cases) EXPECT_EQ(board.HeightForAspect(c.aspect), c.height) << c.aspect;
}

class Board : public CardGameFixture {};

TEST_F(Board, StartUpPoolsTwoDecksOfTwinViews) {
  build();
  ASSERT_EQ(board->uiCardsPool1().size(), 52u);
  ASSERT_EQ(board->uiCardsPool2().size(), 52u);
  EXPECT_EQ(pool->childCount(), 104u);
  EXPECT_EQ(grid->childCount(), 0u);
  EXPECT_FALSE(runtime->input().multiTouchEnabled());
  // The same index in both pools must hold the same card.
  for (std::size_t i = 0; i < 52; ++i) {
    auto* a = board->uiCardsPool1()[i].get();
    auto* b = board->uiCardsPool2()[i].get();
    EXPECT_EQ(a->card().CompareTo(b->card()), 0);
    EXPECT_EQ(a->sceneObject().name(), a->card().StylizedName());
  }
  // 540 x 960 is a 9:16 screen.
  EXPECT_EQ(grid->rect().anchoredPosition().y, board->sixteenNineHeight);
}

TEST_F(Board, DealPlacesBothCopiesOfDistinctCardsThenTurnsThemDown) {
  build({4, 4});
  // Counted over both holders, because a deal moves views from the pool to the grid and only the
  // sum stays constant.
  const auto created = pool->childCount() + grid->childCount();
  ASSERT_TRUE(board->PlayNewGame());
  EXPECT_EQ(pool->childCount() + grid->childCount(), created);  // no view made by a deal

  const auto& indexes = board->randomCardIndexesForGame();
  // Sixteen cells take eight cards, each used twice.
  ASSERT_EQ(indexes.size(), 8u);
  EXPECT_EQ(std::set<int>(indexes.begin(), indexes.end()).size(), 8u);
  ASSERT_EQ(grid->childCount(), 16u);
  auto cards = boardCards();
  ASSERT_EQ(cards.size(), 16u);
  for (auto* c : cards) {
    ASSERT_NE(twinOf(c), nullptr);
    EXPECT_TRUE(c->sceneObject().activeInHierarchy());
    EXPECT_FALSE(c->cardFoldedDown());
    // The match is exact, so a card must sit on a cell's position and not just near it.
    auto it = std::find(board->gridCells().begin(), board->gridCells().end(), c->rect().anchoredPosition());
    EXPECT_NE(it, board->gridCells().end());
  }

  // The one-second preview: faces up, taps refused.
  advance(0.9);
  // At 0.9 s the preview is still on, so this tap must not start a flip.
  cards[0]->OpenCard();
  EXPECT_FALSE(cards[0]->tweening());
  // Brings the total to 1.45 s: the 1.0 s preview, the 0.4 s flip and a small margin.
  advance(0.55);
  for (auto* c : cards) {
    EXPECT_TRUE(c->cardFoldedDown());
    EXPECT_FALSE(c->tweening());
    EXPECT_TRUE(c->cardBGImage->sceneObject().activeSelf());
  }
}

// 25 cells cannot be filled with pairs. The deal goes through the session, so the test also sees
// that no countdown starts for a board that was not dealt.
TEST_F(Board, OddGridFailsTheDealAndShowsNothing) {
  build({5, 5});
  rt::LogCapture log;
  session->PlayGame();
  EXPECT_TRUE(log.has(MemoryCardGame::ODD_GRID_ERROR));
  EXPECT_EQ(grid->childCount(), 0u);
  EXPECT_TRUE(board->uiGameCards().empty());
  EXPECT_FALSE(session->isInvoking(GameManager::COUNTDOWN_TASK));
}

TEST_F(Board, MoreThanFiftyTwoPairsIsRefusedAtStartUp) {
  // Has to come before build(), since the refusal is logged while the scene starts up.
  rt::LogCapture log;
  build({11, 10});
  EXPECT_FALSE(board->setupValid());
  EXPECT_TRUE(log.contains("asks for 55 pairs"));
  EXPECT_FALSE(board->PlayNewGame());
  EXPECT_EQ(grid->childCount(), 0u);
}

// 13 * 8 = 104 cells need 52 pairs, the most that one deck can supply.
TEST_F(Board, FullDeckGridDealsEveryCard) {
  build({13, 8});
  ASSERT_TRUE(board->PlayNewGame());
  EXPECT_EQ(board->randomCardIndexesForGame().size(), 52u);
  EXPECT_EQ(grid->childCount(), 104u);
}

TEST_F(Board, MatchFadesThePairBackToThePoolAndMismatchTurnsItDown) {
  build({4, 4});
  playAndWaitFaceDown();
  auto cards = boardCards();
  UICard* a = cards[0];
  UICard* other = nonTwinOf(a);
  // The 0.45 s in openPair covers both opening flips and the comparison. A mismatched card already
  // reports itself folded down here, although its closing flip has yet to run.
  openPair(a, other);
  EXPECT_TRUE(a->cardFoldedDown());
  EXPECT_TRUE(other->cardFoldedDown());
  EXPECT_EQ(boardCards().size(), 16u);
  advance(0.45);  // the closing flips

  // Looked up before the pair is opened: twinOf searches only cards on the board, and a match
  // takes both off.
  UICard* twin = twinOf(a);
  openPair(a, twin);
  // The pair leaves the list of cards in play at the match, before its fade ends, so 16 becomes 14
  // at once.
  EXPECT_EQ(boardCards().size(), 14u);
  EXPECT_TRUE(a->sceneObject().activeSelf());  // still fading
  advance(0.5);
  // Views are reused by later deals, so each must return to the pool inactive, at the origin and
  // fully opaque; a leftover alpha would make a later card invisible.
  for (auto* c : {a, twin}) {
    EXPECT_FALSE(c->sceneObject().activeSelf());
    EXPECT_EQ(c->sceneObject().parent(), pool);
    EXPECT_EQ(c->rect().anchoredPosition(), rt::Vec2(0, 0));
    EXPECT_FLOAT_EQ(c->sceneObject().getComponent<rt::AlphaGroup>()->alpha(), 1.0f);
  }
}

TEST_F(Board, TheDealRecordsEachCellsCardUntilItsPairLeavesTheBoard) {
  build({4, 4});
  playAndWaitFaceDown();
  const auto& cells = board->gridCells();
  std::set<UICard*> seen;
  for (int k = 0; k < 16; ++k) {
    UICard* view = board->cardAt(k);
    ASSERT_NE(view, nullptr) << "cell " << k;
    EXPECT_EQ(view->rect().anchoredPosition(), cells[static_cast<std::size_t>(k)]);
    EXPECT_EQ(board->cellOf(*view), k);
    // Together with the size check after the loop this proves that no view is recorded for two
    // cells.
    seen.insert(view);
  }
  EXPECT_EQ(seen.size(), 16u);
  EXPECT_EQ(board->cardAt(-1), nullptr);
  EXPECT_EQ(board->cardAt(16), nullptr);

  UICard* a = board->cardAt(0);
  UICard* twin = twinOf(a);
  // Read before the match, because cellOf gives -1 once the card has left.
  const int twinCell = board->cellOf(*twin);
  openPair(a, twin);  // matched: both leave the board at once, while they still fade there
  EXPECT_EQ(board->cardAt(0), nullptr);
  EXPECT_EQ(board->cardAt(twinCell), nullptr);
  EXPECT_EQ(board->cellOf(*a), -1);
  // Picks a cell that belongs to neither card of the pair: cell 1, or cell 2 when the twin was in
  // cell 1.
  EXPECT_NE(board->cardAt(twinCell == 1 ? 2 : 1), nullptr) << "the other cells keep their cards";

  board->ResetGame();
  for (int k = 0; k < 16; ++k) EXPECT_EQ(board->cardAt(k), nullptr);
}

TEST_F(Board, GameOverIsRaisedOnceForAClearedBoardAndOnceForATimeOut) {
  build({2, 2});
  std::vector<std::pair<bool, double>> ends;
  auto sub = MemoryCardGame::onGameOverEvent.add([&](bool won, double t) { ends.emplace_back(won, t); });
  playAndWaitFaceDown();
  // A copy of the list, so the loop can go on while matches take cards out of the board's own.
  auto cards = boardCards();
  for (auto* c : cards) {
    // Matched cards stay face up, so this skips the second card of each pair, for which twinOf
    // would return null.
    if (!c->cardFoldedDown()) continue;  // its pair is already gone
    openPair(c, twinOf(c));
  }
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].first);
  EXPECT_GT(ends[0].second, 1.0);
  EXPECT_TRUE(board->uiGameCards().empty());

  // Emptied so that the next count covers the time-out alone.
  ends.clear();
  advance(0.5);  // the last pair's fade
  EXPECT_EQ(grid->childCount(), 0u);
  ASSERT_TRUE(board->PlayNewGame());
  // Called directly, without running the countdown; the 45 must come back as the time in the
  // event.
  board->OnTimeOut(45);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0].first);
  EXPECT_EQ(ends[0].second, 45);
  EXPECT_EQ(grid->childCount(), 4u) << "a lost board shows its cards a moment";
  advance(MemoryCardGame::LOSS_REVEAL_TIME + 0.05);
  EXPECT_EQ(grid->childCount(), 0u);
}

TEST_F(Board, AComparisonOfCardsARestartTookAwayDoesNotEndTheGame) {
  build({2, 2});
  int ends = 0;
  auto sub = MemoryCardGame::onGameOverEvent.add([&](bool, double) { ++ends; });
  playAndWaitFaceDown();
  auto cards = boardCards();
  cards[0]->OpenCard();
  twinOf(cards[0])->OpenCard();
  // Takes the cards away before their comparison is due. The wait that follows runs past the
  // moment the flips would have ended, when cards missing from the board must not be taken for a
  // cleared one.
  session->RestartGame();  // both flips are still running
  advance(0.45);
  EXPECT_EQ(ends, 0);
}

TEST_F(Board, ATurningGridIsDrawnAQuarterTurnRoundOnATallScreenWithEveryCardMovingWithItsCell) {
  // Six columns of five rows make 30 cells, and the unequal sides make a turn visible in the
  // grid's size.
  build({6, 5});
  runtime->setScreenSize(1280, 720);
  std::vector<rt::Vec2> rooms;
  board->roomChanged = [&rooms](rt::Vec2 room) { rooms.push_back(room); };
  board->SetTurnsInPortrait(true);
  ASSERT_TRUE(board->PlayNewGame());
  EXPECT_FALSE(board->turned()) << "wider than tall";
  EXPECT_EQ(board->shownGrid(), (rt::Vec2{6, 5}));

  runtime->setScreenSize(540, 960);
  // Lets some frames run, so the board can notice the new screen size.
  advance(0.05);
  ASSERT_TRUE(board->turned());
  EXPECT_EQ(board->shownGrid(), (rt::Vec2{5, 6}));
  // Columns and rows swap but the cell does not: it stays 150 wide and 200 high.
  EXPECT_EQ(grid->rect().sizeDelta(), (rt::Vec2{5 * 150, 6 * 200}));
  ASSERT_FALSE(rooms.empty());
  EXPECT_EQ(rooms.back(), (rt::Vec2{5 * 150, 6 * 200})) << "a turned grid asks for its own room";
  // Clockwise: the bottom-left cell goes to the top-left, the left column's top to the top-right.
  const auto& at = board->gridCells();
  // gridCells is indexed by the cell's own number even while turned, so the checks below follow
  // cells 0 to 4, the left column, to their new places.
  auto x = [&at](int cell) { return at[static_cast<std::size_t>(cell)].x; };
  auto y = [&at](int cell) { return at[static_cast<std::size_t>(cell)].y; };
  EXPECT_EQ(y(0), y(4));
  EXPECT_GT(x(1), x(0));
  EXPECT_GT(x(4), x(1)) << "the left column runs along the top, left to right";
  EXPECT_EQ(x(5), x(0));
  EXPECT_LT(y(5), y(0)) << "the next column is the row under it";
  // Cell 25 is the bottom of the sixth column, as 5 * 5 = 25.
  EXPECT_EQ(x(25), x(0));
  EXPECT_LT(y(25), y(5)) << "the rightmost column is the bottom row";
  for (int cell = 0; cell < 30; ++cell) {
    // The two mappings must undo each other for all 30 cells; otherwise a place on the screen
    // would lead to the wrong card.
    EXPECT_EQ(board->cellShownAt(board->shownIndexOf(cell)), cell);
    EXPECT_EQ(board->cardAt(cell)->rect().anchoredPosition(), at[static_cast<std::size_t>(cell)]) << cell;
  }

  runtime->setScreenSize(1280, 720);
  advance(0.05);
  EXPECT_FALSE(board->turned());
  EXPECT_EQ(board->cardAt(7)->rect().anchoredPosition(), board->gridCells()[7]);
  // Without a turn the shown index is the cell number itself.
  EXPECT_EQ(board->shownIndexOf(7), 7);
}
