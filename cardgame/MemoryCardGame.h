// MemoryCardGame: the board. Owns two 52-card decks and the 104 card views made from them once
// at start-up (a hidden pool); deals pairs onto a fixed grid, shows them for a second, turns
// them face down, clears matched pairs and turns mismatched ones back, and raises the game-over
// event on clearing (won) or time-out (lost).
//
// A deal comes from the rules model (rules::Deal: a card per cell). The session deals its
// games with PlayNewGame(deal, onTap): the model then ends the preview (ForceTurnCardsBack) and
// decides every tap, which the board forwards to onTap by cell. A deal of its own
// (PlayNewGame()) is made from a local seed and runs its own preview: one second of play time
// (see PlayTimer); a deal made or shown while the game is paused or covered waits, faces up (the
// cover hides the board), for that to end, and then runs a whole second again.
//
// Invariants: pool index i of uiCardsPool1 and uiCardsPool2 shows twin cards; no view is
// created or destroyed after start-up; uiGameCards only refers to views from the pools.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cardgame/CardAssetsReference.h"
#include "cardgame/CardThemes.h"
#include "cardgame/Deck.h"
#include "cardgame/GameManager.h"
#include "cardgame/PlayTimer.h"
#include "cardgame/rules/Deal.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "runtime/Math.h"
#include "runtime/Prefab.h"

namespace rt {
class Camera;
class Rect;
}  // namespace rt
class UICard;

class MemoryCardGame : public rt::Component {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr const char* PREVIEW_TASK = "TurnCardsBack";
  static constexpr float PREVIEW_TIME = 1.0f;
  static constexpr const char* ODD_GRID_ERROR = "uiGameCards count and gridCells count must be qual.";

  // (won, timeTaken seconds), once at the end of every game.
  static inline rt::Event<MemoryCardGame, bool, double> onGameOverEvent;
  // Developer switch: debug dots, no turn-back after a deal, cards open on every tap.
  static inline bool isTesting = false;

  // --- set-up values ---
  CardAssetsReference cardAssetsReference;
  rt::Prefab uiCardTemplate;  // root carries a UICard
  rt::Handle<rt::Camera> uiCamera;
  rt::Handle<rt::Rect> canvasRoot;
  rt::Handle<rt::Rect> cardsPool;  // kept out of sight
  rt::Handle<rt::Rect> gameGrid;
  rt::Vec2 gridSize{4, 4};  // columns, rows; REQUIRES: an even cell count, at most 104
  rt::Prefab debugGridDot;
  int cellWidth = 150, cellHeight = 200;
  rt::Vec2 cardLocalScale{1, 1};
  // Room the board may take (canvas units); a grid larger than this is drawn scaled down to fit
  // it. Zero: never scaled.
  rt::Vec2 boardFitSize{0, 0};
  float fourThreeHeight = 0, sixteenNineHeight = 0, eighteenNineHeight = 0, sixteenNineLandscape = 0;
  // Seeds each deal's generator (deal n uses seed + n) for reproducible runs; time-seeded when
  // empty.
  std::optional<std::uint64_t> dealSeed;
  // Ports every card view gets at start-up (see UICard): the tap sound and the open rule.
  std::function<void(AudioClips clip)> playCardEffect;
  std::function<bool()> canOpenCard;
  // The look each deal is drawn with, asked at every deal (the chosen theme applies from the
  // next deal on); empty: the classic deck.
  std::function<CardLook()> cardLook;

  // Deals a new game from the next local seed and records its start time. False (with an error
  // log) when the grid cannot be dealt; then no card is shown. REQUIRES: start-up has built the
  // pools.
  bool PlayNewGame();
  // The same for `deal`, whose preview and taps are the caller's: a tap that the views would
  // take goes to onTap(cell), and turns the card only when it answers true.
  bool PlayNewGame(const rules::Deal& deal, std::function<bool(int cell)> onTap);
  // The seed of the next local deal: dealSeed + n for the n-th, else from the clock.
  std::uint64_t NextLocalSeed();
  // Turns every card on the board face down at once (the end of the preview).
  void ForceTurnCardsBack();
  // Changes the grid for the next deal (cells, the grid's size and its fitting scale); cards
  // still on the board go back to the pool. False (nothing changes) for an odd cell count or
  // more pairs than a deck holds.
  bool SetGridSize(rt::Vec2 size);
  // Whether the grid is drawn a quarter turn round (clockwise: its columns as rows, the
  // left column at the top) while the screen is taller than wide. Cells keep their numbers
  // and the cards on the board move with them.
  void SetTurnsInPortrait(bool turns);
  bool turned() const { return turned_; }
  // Columns and rows as drawn.
  rt::Vec2 shownGrid() const { return turned_ ? rt::Vec2{gridSize.y, gridSize.x} : gridSize; }
  // The place a cell is drawn at, numbered like cells but on the drawn grid; and back.
  int shownIndexOf(int cell) const;
  int cellShownAt(int index) const;
  // Told the room the grid needs on the screen (canvas units) whenever it changes: boardFitSize,
  // or the turned grid's own size. Empty: nobody is told.
  std::function<void(rt::Vec2 room)> roomChanged;
  // A loss: every card left turns face up, the game-over event is raised with `time`, and
  // LOSS_REVEAL_TIME later the board is cleared (a deal before then clears it too).
  void OnTimeOut(double time);
  static constexpr float LOSS_REVEAL_TIME = 1.2f;
  // Returns every view still on the board to the pool (flips stopped, face up, at rest) and
  // drops a pending turn-back, without an event.
  void ResetGame();
  // Takes the view in `cell` off the board at once, without a fade or an event (a pair found
  // before a game was brought back). The last view is never taken this way.
  void ClearCell(int cell);

  // Pairs per game: floor(columns * rows * 0.5).
  int rangeLength() const;
  // False when start-up refused the set-up (more than 52 pairs); the board then never deals.
  bool setupValid() const { return setupValid_; }

  const std::vector<rt::Handle<UICard>>& uiCardsPool1() const { return uiCardsPool1_; }
  const std::vector<rt::Handle<UICard>>& uiCardsPool2() const { return uiCardsPool2_; }
  const std::vector<rt::Handle<UICard>>& uiGameCards() const { return uiGameCards_; }
  const std::vector<int>& randomCardIndexesForGame() const { return randomCardIndexesForGame_; }
  const std::vector<rt::Vec2>& gridCells() const { return gridCells_; }
  // The view the last deal put in grid cell `cell` while it is still on the board, or null.
  UICard* cardAt(int cell) const;
  // The grid cell of a view on the board, or -1.
  int cellOf(const UICard& view) const;
  rt::Vec2 fixedScreenCenter() const { return fixedScreenCenter_; }
  TimePoint gameStartTime() const { return gameStartTime_; }

  // Cell centres, column by column from the bottom-left, centred on the anchor (offsets
  // truncated toward zero). `center` receives the untruncated first cell.
  static std::vector<rt::Vec2> ComputeGridCells(rt::Vec2 gridSize, int cellWidth, int cellHeight,
                                                rt::Vec2* center = nullptr);
  // Vertical board position for an aspect ratio (width / height).
  float HeightForAspect(float aspect) const;

  // Logs "rangeLength " + rangeLength (developer action).
  void PrintRangeLength() const;
  // Screen point to canvasRoot's local space; (0, 0) without canvasRoot.
  rt::Vec2 ScreenPointToLocalPointInRectangle(rt::Vec2 screenPos) const;

  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void SetGridOffset();
  void FitGrid();
  // Cell centres for the grid as drawn, in cell order.
  std::vector<rt::Vec2> cellPositions();
  void update() override;
  void CreateAndCacheDeck();
  void InstantiateAndCacheDeck(const CardGame::Deck& deck, std::vector<rt::Handle<UICard>>& pool);
  bool CreateCardsGrid(const rules::Deal& deal);
  bool allowsTap(const UICard& view) const;
  void onCardMatch(const GameManager::CardList& cards, bool isMatch);
  void returnToPool(UICard& view, bool keepWorldPosition);
  // The session's peek: every card face down at rest turns up, and back when it ends.
  void onPeek(bool showing);

  std::vector<rt::Handle<UICard>> uiCardsPool1_, uiCardsPool2_, uiGameCards_;
  std::vector<int> randomCardIndexesForGame_;
  std::vector<rt::Vec2> gridCells_;
  bool turnsInPortrait_ = false, turned_ = false;
  rt::Vec2 room_{-1, -1};  // last told through roomChanged
  std::vector<rt::Handle<UICard>> cellCards_;  // cell -> view, recorded by the deal
  std::vector<rt::Handle<rt::Rect>> debugCells_;
  std::optional<CardGame::Deck> deck1_, deck2_;
  rt::Vec2 fixedScreenCenter_{};
  TimePoint gameStartTime_{};
  std::uint64_t dealCount_ = 0;
  std::function<bool(int cell)> onTap_;  // the session's, for its deal
  bool setupValid_ = true;
  rt::Subscription cardMatchSubscription_, peekSubscription_;
  std::vector<rt::Handle<UICard>> peeked_;  // turned up by the peek showing now
};
