// The board: start-up (placement, decks, pools, cells), the deal, comparisons and clearing.
//
// Start-up refuses a grid of more than 52 pairs (the choice of distinct cards could never
// finish); such a board logs an error and never deals. A deal that cannot fill the grid (an odd
// cell count) logs the error and places nothing.
#include "cardgame/MemoryCardGame.h"

#include <algorithm>
#include <chrono>

#include "cardgame/UICard.h"
#include "runtime/Camera.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/Rect.h"
#include "runtime/Runtime.h"
#include "runtime/SceneObject.h"

namespace {
// Card numbers in a deal index both pools, so they must lie in 0 to 51.
constexpr int kDeckSize = 52;
// The end of a lost game's reveal.
constexpr const char* kRevealCall = "ClearRevealedBoard";
}

int MemoryCardGame::rangeLength() const {
  // An odd cell count rounds down: 5 by 5 gives 12 pairs. A zero or negative product gives 0.
  const float pairs = gridSize.x * gridSize.y * 0.5f;
  return pairs > 0 ? static_cast<int>(pairs) : 0;
}

std::vector<rt::Vec2> MemoryCardGame::ComputeGridCells(rt::Vec2 size, int w, int h, rt::Vec2* center) {
  // A 4 by 4 grid of 150 by 200 cells starts at (-225, -300), so its columns stand at -225, -75,
  // 75 and 225.
  const rt::Vec2 c{-(size.x - 1) * 0.5f * static_cast<float>(w), -(size.y - 1) * 0.5f * static_cast<float>(h)};
  if (center) *center = c;
  const int x0 = static_cast<int>(c.x);
  const int y0 = static_cast<int>(c.y);
  std::vector<rt::Vec2> cells;
  // Columns are the outer loop, so a cell's number is column * rows + row. shownIndexOf and
  // cellShownAt take numbers apart by this rule and must change with it.
  for (int col = 0; static_cast<float>(col) < size.x; ++col)
    for (int row = 0; static_cast<float>(row) < size.y; ++row)
      cells.emplace_back(static_cast<float>(x0 + col * w), static_cast<float>(y0 + row * h));
  return cells;
}

// The limits are tried from wide to narrow, so their order matters. 16:9 (1.78) takes the
// landscape height, 4:3 and 3:4 both take fourThreeHeight, 9:16 (0.56) takes sixteenNineHeight,
// and 1:2 or narrower takes the last.
float MemoryCardGame::HeightForAspect(float a) const {
  if (a >= 1.7f) return sixteenNineLandscape;
  if (a >= 1.6f) return sixteenNineHeight;
  if (a > 0.7f) return fourThreeHeight;
  if (a > 0.5f) return sixteenNineHeight;
  return eighteenNineHeight;
}

void MemoryCardGame::onEnable() {
  // The handlers capture this, so the subscriptions are kept in members for onDisable to drop.
  cardMatchSubscription_ = GameManager::onCardMatchEvent.add(
      [this](const GameManager::CardList& cards, bool isMatch) { onCardMatch(cards, isMatch); });
  peekSubscription_ = GameManager::onPeekEvent.add([this](bool showing) { onPeek(showing); });
}

void MemoryCardGame::onDisable() {
  cardMatchSubscription_.reset();
  peekSubscription_.reset();
}

void MemoryCardGame::onPeek(bool showing) {
  if (showing) {
    // Only cards this peek turns up are remembered. A card the player had already opened, or one
    // in mid-flip, is passed over here and so is not turned back when the peek ends.
    peeked_.clear();
    for (const auto& handle : uiGameCards_)
      if (auto* view = handle.get(); view && view->sceneObject().activeSelf() && view->cardFoldedDown() && !view->tweening()) {
        view->Reveal();
        peeked_.push_back(handle);
      }
    return;
  }
  for (const auto& handle : peeked_)
    if (auto* view = handle.get(); view && view->sceneObject().activeSelf()) view->Conceal();
  peeked_.clear();
}

void MemoryCardGame::start() {
  runtime().input().setMultiTouchEnabled(false);
  SetGridOffset();
  uiCardTemplate.setActive(false);
  // The pools are still built below for a refused grid; it is setupValid_ that makes PlayNewGame
  // turn down the deal.
  if (rangeLength() > kDeckSize) {
    setupValid_ = false;
    rt::Log::error("MemoryCardGame: a " + rt::str(gridSize.x) + "x" + rt::str(gridSize.y) +
                   " grid asks for " + rt::str(rangeLength()) + " pairs; at most " +
                   rt::str(kDeckSize) + " can be dealt");
  }
  CreateAndCacheDeck();
  FitGrid();
}

bool MemoryCardGame::SetGridSize(rt::Vec2 size) {
  const int cells = static_cast<int>(size.x) * static_cast<int>(size.y);
  // 3 by 3 fails as odd, while 13 by 8 is the limit with 104 cells and 52 pairs.
  if (size.x < 1 || size.y < 1 || cells % 2 != 0 || cells / 2 > kDeckSize) {
    rt::Log::error("MemoryCardGame: a " + rt::str(size.x) + "x" + rt::str(size.y) + " grid cannot be dealt");
    return false;
  }
  // This comes before the reset, so asking for the present size leaves a running game alone.
  if (size == gridSize) return true;
  // The old cards must go while the lists still match the old grid; the new cell positions do not
  // belong to them.
  if (!uiGameCards_.empty()) ResetGame();
  gridSize = size;
  gridCells_ = cellPositions();
  FitGrid();
  return true;
}

void MemoryCardGame::SetTurnsInPortrait(bool turns) {
  turnsInPortrait_ = turns;
  // Applies the change at once, so callers can read turned() and shownGrid() straight after.
  update();
}

int MemoryCardGame::shownIndexOf(int cell) const {
  if (!turned_) return cell;
  const int cols = static_cast<int>(gridSize.x), rows = static_cast<int>(gridSize.y);
  if (cell < 0 || cell >= cols * rows) return cell;
  // A quarter turn clockwise: row r becomes drawn column r, column c drawn row cols - 1 - c.
  const int c = cell / rows, r = cell % rows;
  // With 4 columns and 3 rows, cell 5 is column 1, row 2, and is drawn at 2 * 4 + (4 - 1 - 1) =
  // 10. The drawn grid has cols rows in each column, hence the factor.
  return r * cols + (cols - 1 - c);
}

int MemoryCardGame::cellShownAt(int index) const {
  if (!turned_) return index;
  const int cols = static_cast<int>(gridSize.x), rows = static_cast<int>(gridSize.y);
  if (index < 0 || index >= cols * rows) return index;
  // Undoes shownIndexOf: for 4 columns and 3 rows, index 10 gives r = 2 and c = 3 - 2 = 1, so cell
  // 1 * 3 + 2 = 5.
  const int r = index / cols, c = cols - 1 - index % cols;
  return c * rows + r;
}

std::vector<rt::Vec2> MemoryCardGame::cellPositions() {
  // Reads turned_ and gridSize, so both must be set before the call. It also rewrites
  // fixedScreenCenter_ for the grid as drawn.
  const std::vector<rt::Vec2> shown = ComputeGridCells(shownGrid(), cellWidth, cellHeight, &fixedScreenCenter_);
  if (!turned_) return shown;
  std::vector<rt::Vec2> cells(shown.size());
  for (std::size_t k = 0; k < cells.size(); ++k)
    cells[k] = shown[static_cast<std::size_t>(shownIndexOf(static_cast<int>(k)))];
  return cells;
}

void MemoryCardGame::update() {
  const bool portrait = runtime().screenHeight() > runtime().screenWidth();
  const bool turn = turnsInPortrait_ && portrait;
  // The layout below runs only when the turn really changes; otherwise this costs two comparisons.
  if (turn == turned_) return;
  turned_ = turn;
  gridCells_ = cellPositions();
  // The cards on the board go where their cells are now drawn.
  for (std::size_t k = 0; k < cellCards_.size() && k < gridCells_.size(); ++k)
    if (auto* view = cellCards_[k].get()) view->rect().setAnchoredPosition(gridCells_[k]);
  FitGrid();
}

void MemoryCardGame::FitGrid() {
  auto* grid = gameGrid.get();
  if (!grid) return;
  const rt::Vec2 shown = shownGrid();
  const rt::Vec2 natural{shown.x * static_cast<float>(cellWidth), shown.y * static_cast<float>(cellHeight)};
  grid->setSizeDelta(natural);
  // A turned grid is its own room: the screen's layout scales it to the (tall) space it has.
  const rt::Vec2 room = turned_ ? natural : boardFitSize;
  // The scale only ever shrinks the board. A natural size of 1200 by 800 in a room of 900 by 800
  // gives min(1, 0.75, 1) = 0.75. A room with a zero side skips the sum and leaves 1.
  float fit = 1.0f;
  if (room.x > 0 && room.y > 0 && natural.x > 0 && natural.y > 0)
    fit = std::min({1.0f, room.x / natural.x, room.y / natural.y});
  grid->setLocalScale({fit, fit, 1});
  // room_ is stored only when there is a listener, so one attached later still hears the room at
  // the next fit. It is stored before the call, so a listener that leads back here with the same
  // room is not called again.
  if (room != room_ && roomChanged) {
    room_ = room;
    roomChanged(room);
  }
}

void MemoryCardGame::SetGridOffset() {
  auto* cam = uiCamera.get();
  if (!cam) {
    rt::Log::error("Assign the UI Camera to uiCam field");
    return;
  }
  const float a = cam->aspect();
  rt::Log::info("cam.aspect : " + rt::str(a));
  if (auto* grid = gameGrid.get())
    grid->setAnchoredPosition({grid->anchoredPosition().x, HeightForAspect(a)});
}

void MemoryCardGame::CreateAndCacheDeck() {
  // Both decks are built with the same arguments because a pair is dealt by using one index in
  // both pools; their card order must agree.
  deck1_.emplace(1, false);
  deck2_.emplace(1, false);
  InstantiateAndCacheDeck(*deck1_, uiCardsPool1_);
  InstantiateAndCacheDeck(*deck2_, uiCardsPool2_);
  gridCells_ = cellPositions();
  if (isTesting && debugGridDot.valid() && gameGrid) {
    for (std::size_t k = 0; k < gridCells_.size(); ++k) {
      auto& dot = debugGridDot.instantiate(gameGrid->sceneObject());
      dot.setName("dot_" + std::to_string(k));
      dot.rect().setAnchoredPosition(gridCells_[k]);
      dot.rect().setLocalScale({0.5f, 0.5f, 0});
      debugCells_.emplace_back(&dot.rect());
    }
  }
}

void MemoryCardGame::InstantiateAndCacheDeck(const CardGame::Deck& deck, std::vector<rt::Handle<UICard>>& pool) {
  auto* holder = cardsPool.get();
  if (!holder || !uiCardTemplate.valid()) {
    rt::Log::error("MemoryCardGame: the card template and the pool holder must be set up");
    return;
  }
  // A failure before or during the fill leaves the pool empty or short, and the size check in
  // PlayNewGame then refuses to deal.
  pool.clear();
  pool.reserve(deck.cards().size());
  for (const auto& card : deck.cards()) {
    auto& object = uiCardTemplate.instantiate(holder->sceneObject());
    object.rect().setAnchoredPosition({0, 0});
    object.rect().setLocalScale({cardLocalScale.x, cardLocalScale.y, 0});
    auto* view = object.getComponent<UICard>();
    if (!view) {
      rt::Log::error("MemoryCardGame: the card template has no UICard");
      return;
    }
    view->SetupCard(card, cardAssetsReference);
    view->playEffect = playCardEffect;
    // The callback holds handles and tests both, so a tap arriving after the board or the view is
    // gone answers false.
    view->canOpen = [self = rt::Handle<MemoryCardGame>(this), v = rt::Handle<UICard>(view)] {
      return self && v && self->allowsTap(*v);
    };
    pool.emplace_back(view);
  }
}

bool MemoryCardGame::PlayNewGame() {
  const rules::BoardRules shape{static_cast<int>(gridSize.x), static_cast<int>(gridSize.y), 0};
  // The empty onTap leaves taps to canOpenCard alone. The preview timer starts only once the cards
  // are really placed.
  if (!PlayNewGame(rules::DealFor(NextLocalSeed(), shape), {})) return false;
  if (!isTesting)
    PlayTimer::start(
        *this, PREVIEW_TASK, PREVIEW_TIME,
        [this] {
          ForceTurnCardsBack();
          return false;
        },
        true);
  return true;
}

bool MemoryCardGame::PlayNewGame(const rules::Deal& deal, std::function<bool(int cell)> onTap) {
  if (!setupValid_ || uiCardsPool1_.size() != kDeckSize || uiCardsPool2_.size() != kDeckSize) {
    rt::Log::error("MemoryCardGame: the board is not set up; no game dealt");
    return false;
  }
  // A deal over cards still on the board would leave them stranded there.
  if (!uiGameCards_.empty()) ResetGame();
  peeked_.clear();
  // The tap rule is dropped first and set again only after the cards are placed, so a refused deal
  // does not keep the previous game's rule.
  onTap_ = {};
  if (!CreateCardsGrid(deal)) return false;
  onTap_ = std::move(onTap);
  gameStartTime_ = runtime().clock().now();
  return true;
}

std::uint64_t MemoryCardGame::NextLocalSeed() {
  const std::uint64_t base =
      dealSeed ? *dealSeed : static_cast<std::uint64_t>(runtime().clock().now().time_since_epoch().count());
  // With dealSeed 100 the deals use 100, 101, 102 and so on. The count moves on at each call, even
  // if the deal is then refused.
  return base + dealCount_++;
}

bool MemoryCardGame::allowsTap(const UICard& view) const {
  // Asked before onTap_, because onTap_ may play the tap in the caller's game; a tap blocked here
  // must not reach it.
  if (canOpenCard && !canOpenCard()) return false;
  if (!onTap_) return true;
  const int cell = cellOf(view);
  // A view that has left its cell gives -1 and is refused without asking.
  return cell >= 0 && onTap_(cell);
}

bool MemoryCardGame::CreateCardsGrid(const rules::Deal& deal) {
  const int pairs = rangeLength();
  randomCardIndexesForGame_ = deal.chosen;
  rt::Log::info("randomCardsForGame count " + rt::str(randomCardIndexesForGame_.size()) + " rangeLength " +
                rt::str(pairs) + " gridCells count " + rt::str(gridCells_.size()));

  uiGameCards_.clear();
  cellCards_.clear();
  // Each card's first cell takes its view from the first pool, its second from the second.
  std::vector<bool> placed(kDeckSize, false);
  for (int k : deal.cards) {
    // A skipped number leaves the list shorter than the grid, so the size check below turns the
    // whole deal down. Past that check, uiGameCards_[i] and deal.cards[i] speak of the same cell.
    if (k < 0 || k >= kDeckSize) continue;
    // For cards 7, 3, 7, 3 the first two cells take views 7 and 3 of pool one, the last two the
    // same indexes of pool two.
    auto& pool = placed[static_cast<std::size_t>(k)] ? uiCardsPool2_ : uiCardsPool1_;
    placed[static_cast<std::size_t>(k)] = true;
    uiGameCards_.push_back(pool[static_cast<std::size_t>(k)]);
  }

  // Up to here only lists have changed and no view has moved, so clearing the list is enough to
  // back out.
  if (uiGameCards_.size() != gridCells_.size()) {
    rt::Log::error(ODD_GRID_ERROR);
    uiGameCards_.clear();  // nothing was placed, so nothing is on the board
    return false;
  }

  // The two lists part ways during play: uiGameCards_ shrinks as pairs go, while cellCards_ keeps
  // its length and holds empty handles, so its index stays the cell number.
  cellCards_ = uiGameCards_;
  const CardLook look = cardLook ? cardLook() : CardLook{};
  // Twins share their picture; a theme has pictures for 26 pairs, more than any board holds.
  std::vector<int> pictureOf(kDeckSize, -1);
  if (look.theme && deal.chosen.size() <= static_cast<std::size_t>(CardThemes::kPictures)) {
    const std::vector<int> pictures = CardThemes::picturesFor(deal.chosen);
    for (std::size_t i = 0; i < deal.chosen.size(); ++i)
      if (deal.chosen[i] >= 0 && deal.chosen[i] < kDeckSize) pictureOf[static_cast<std::size_t>(deal.chosen[i])] = pictures[i];
  }
  for (std::size_t i = 0; i < uiGameCards_.size(); ++i) {
    auto* view = uiGameCards_[i].get();
    if (!view) continue;
    const int k = deal.cards[i];
    const int picture = k >= 0 && k < kDeckSize ? pictureOf[static_cast<std::size_t>(k)] : -1;
    // A card without a picture (-1) drops the theme but keeps the chosen back, so backs do not
    // give such a card away.
    view->ApplyLook(picture >= 0 ? look : CardLook{nullptr, look.back}, picture, cardAssetsReference);
  }
  auto* grid = gameGrid.get();
  for (std::size_t i = 0; i < uiGameCards_.size(); ++i) {
    auto* view = uiGameCards_[i].get();
    if (!view || !grid) continue;
    // Moving to a new parent while keeping the world position changes the local values, so scale
    // and position are set after it.
    view->sceneObject().setParent(&grid->sceneObject(), true);
    // The grid may be scaled to fit: a card takes its size from the grid, not the pool.
    view->rect().setLocalScale({cardLocalScale.x, cardLocalScale.y, 0});
    view->rect().setAnchoredPosition(gridCells_[i]);
    view->sceneObject().setActive(true);
  }
  return true;
}

void MemoryCardGame::ForceTurnCardsBack() {
  for (const auto& handle : uiGameCards_)
    if (auto* view = handle.get()) view->CloseCard(true, 0.0f);
}

void MemoryCardGame::onCardMatch(const GameManager::CardList& cards, bool isMatch) {
  rt::Log::info("onCardMatch " + rt::str(isMatch) + " cards.Count " + rt::str(cards.size()));
  bool clearedFromBoard = false;
  for (const auto& handle : cards) {
    auto* view = handle.get();
    if (!view) continue;
    if (isMatch) {
      // The view leaves both lists now but goes back to the pool only when its fade ends. The
      // reset after a last pair therefore does not cut the fade short, as it walks the list.
      view->HideCard([this](UICard* faded) {
        rt::Log::info("onCardMatch HideCard callback " + faded->card().StylizedName());
        returnToPool(*faded, true);
      });
      auto it = std::find(uiGameCards_.begin(), uiGameCards_.end(), handle);
      if (it != uiGameCards_.end()) {
        uiGameCards_.erase(it);
        clearedFromBoard = true;
      }
      // The handle is blanked, not erased; erasing would shift the later cells' numbers.
      std::replace(cellCards_.begin(), cellCards_.end(), handle, rt::Handle<UICard>());
    } else {
      // Forced: the rules may end a flip a frame before its animation does.
      view->CloseCard(true, 0.0f);
    }
  }
  // Only a pair that actually left the board can end the game: a comparison of cards a
  // restart already took away must not count as clearing an empty board.
  if (clearedFromBoard && uiGameCards_.empty()) {
    // Counted from the deal, so the time includes the preview.
    const double seconds = std::chrono::duration<double>(runtime().clock().now() - gameStartTime_).count();
    rt::Log::info("Game Over " + rt::str(seconds));
    onGameOverEvent.raise(true, seconds);
    ResetGame();
  }
}

void MemoryCardGame::returnToPool(UICard& view, bool keepWorldPosition) {
  if (auto* pool = cardsPool.get()) view.sceneObject().setParent(&pool->sceneObject(), keepWorldPosition);
  view.rect().setAnchoredPosition({0, 0});
}

void MemoryCardGame::ResetGame() {
  rt::Log::info("ResetGame " + rt::str(uiGameCards_.size()));
  // Both pending calls must be dropped, or the preview's turn-back or the reveal's clearing could
  // strike the next deal.
  stopTask(PREVIEW_TASK);
  cancelInvoke(kRevealCall);
  onTap_ = {};
  for (const auto& handle : uiGameCards_) {
    if (auto* view = handle.get()) {
      view->ResetCard();
      returnToPool(*view, true);
    }
  }
  uiGameCards_.clear();
  cellCards_.clear();
}

void MemoryCardGame::ClearCell(int cell) {
  UICard* view = cardAt(cell);
  // A win is raised only when onCardMatch takes the last card away. Emptying the board here would
  // leave a game that could never end that way.
  if (!view || uiGameCards_.size() <= 1) return;
  const rt::Handle<UICard> handle(view);
  view->ResetCard();
  returnToPool(*view, false);
  uiGameCards_.erase(std::remove(uiGameCards_.begin(), uiGameCards_.end(), handle), uiGameCards_.end());
  // The index is in range because cardAt has already found a view there.
  cellCards_[static_cast<std::size_t>(cell)] = {};
}

void MemoryCardGame::OnTimeOut(double time) {
  stopTask(PREVIEW_TASK);
  // An empty onTap_ means taps are allowed, so a refusing function is set instead of clearing it.
  onTap_ = [](int) { return false; };  // the game is over: nothing more turns
  for (const auto& handle : uiGameCards_)
    if (auto* view = handle.get()) view->Reveal();
  onGameOverEvent.raise(false, time);
  invoke(kRevealCall, LOSS_REVEAL_TIME, [this] { ResetGame(); });
}

UICard* MemoryCardGame::cardAt(int cell) const {
  if (cell < 0 || static_cast<std::size_t>(cell) >= cellCards_.size()) return nullptr;
  // The handle of a cleared cell is empty, so it gives null just like a cell outside the grid.
  return cellCards_[static_cast<std::size_t>(cell)].get();
}

int MemoryCardGame::cellOf(const UICard& view) const {
  for (std::size_t i = 0; i < cellCards_.size(); ++i)
    if (cellCards_[i] == &view) return static_cast<int>(i);
  return -1;
}

void MemoryCardGame::PrintRangeLength() const { rt::Log::info("rangeLength " + rt::str(rangeLength())); }

rt::Vec2 MemoryCardGame::ScreenPointToLocalPointInRectangle(rt::Vec2 screenPos) const {
  auto* root = canvasRoot.get();
  if (!root) return {0, 0};
  // Screen pixels are y down; UI space is y up, in units of the root's scale factor.
  const float scale = root->scaleFactor() > 0 ? root->scaleFactor() : 1.0f;
  const float screenH = static_cast<float>(runtime().screenHeight());
  // At scale 2 on a screen 1000 pixels high, the point (300, 200) becomes (150, 400). The root's
  // inverse transform then makes it local to the canvas.
  const rt::Vec2 world{screenPos.x / scale, (screenH - screenPos.y) / scale};
  return root->localToWorld().inverse().apply(world);
}
