/*
 * Fills one list from a page source or the backend and keeps the tabs, the day controls and the
 * winner's button in step with it. A change of tab, board or day ends in SelectTab, which starts
 * the list afresh and sends the requests; rows come back through Answered, and scrolling near the
 * end asks for more through LoadMore. The shared state is generation_, which tells a current
 * answer from a late one, and listed_, the statistic the rows belong to. Answers arrive later, so
 * their callbacks hold a Handle and test it before touching the window.
 */
#include "ui/UILeaderboardWindow.h"

#include <algorithm>

#include "backend/BackendManager.h"
#include "core/Difficulty.h"
#include "core/Game.h"
#include "player/PlayerPreference.h"
#include "player/PlayerProfile.h"
#include "runtime/Format.h"
#include "runtime/Log.h"
#include "runtime/AlphaGroup.h"
#include "runtime/Runtime.h"
#include "runtime/ScrollView.h"
#include "runtime/Translator.h"
#include "services/ReminderPlan.h"
#include "ui/DialogBox.h"
#include "runtime/Translator.h"

namespace {

// Backend positions count from zero, so position 0 becomes place 1. The name may still be empty
// after the fallback to the profile, which OfferFriend allows for. The last field, me, stays false
// until Answered compares the account ids.
UILeaderboardWindow::Rows toRows(const BackendManager::LeaderboardEntries& entries) {
  UILeaderboardWindow::Rows rows;
  for (const auto& e : entries) {
    std::string name = e.displayName.empty() ? e.profile.displayName.value_or("") : e.displayName;
    rows.push_back({e.position + 1, name, e.accountId, e.statValue, false});
  }
  return rows;
}

constexpr const char* kPlaceholder = "art/button_round.svg";
constexpr float kDisabledAlpha = 0.4f;
constexpr std::int64_t kDaySeconds = 24 * 3600;

std::int64_t unixSeconds(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

}  // namespace

// Top leaves the switch for the final return, so a value outside the enum gives "top" too.
std::string UILeaderboardWindow::TabName(Tab tab) {
  switch (tab) {
    case Tab::Around: return "around";
    case Tab::Friends: return "friends";
    case Tab::Top: break;
  }
  return "top";
}

// Each board and day has a statistic name of its own, so a new day starts an empty board without a
// reset. update compares these names and winnerBoards_ stores them, so they must be built the same
// way everywhere.
std::string UILeaderboardWindow::DailyStatistic(Difficulty board, const std::string& day) {
  return "Daily" + toString(board) + "-" + day;
}

std::string UILeaderboardWindow::DailyBoardText(Difficulty board, std::optional<std::chrono::system_clock::time_point> now) {
  const std::string name = board == Difficulty::Easy   ? rt::tr("Easy")
                           : board == Difficulty::Hard ? rt::tr("Hard")
                                                       : rt::tr("Normal");
  // Without a time there is no countdown: ShowBoard passes none for a day that has closed.
  if (!now) return rt::fill(rt::tr("Daily {board} board"), {{"board", name}});
  const std::int64_t t = unixSeconds(*now);
  // The double modulo keeps the remainder within 0 to 86399 even for times before 1970, so left
  // runs from 86400 down to 1. At 20:48:00 UTC 74880 seconds have gone and 11520 are left: 3
  // hours, and 720 / 60 = 12 minutes. Odd seconds are dropped, so the last minute reads 0h 0m.
  const std::int64_t left = kDaySeconds - ((t % kDaySeconds) + kDaySeconds) % kDaySeconds;
  return rt::fill(rt::tr("Daily {board} board, resets in {hours}h {minutes}m"),
                  {{"board", name}, {"hours", rt::num(left / 3600)}, {"minutes", rt::num(left % 3600 / 60)}});
}

// Takes whole 24-hour spans off the clock before forming the day. UTC has no daylight saving, so
// each span lands on the calendar day before.
std::string UILeaderboardWindow::dayBefore(int daysBack) const {
  return reminders::utcDay(runtime().clock().now() - std::chrono::seconds(kDaySeconds * daysBack));
}

std::string UILeaderboardWindow::day() const { return board_ == Board::Daily ? dayBefore(daysBack_) : std::string(); }

// Reads the difficulty preference at each call, so the result can change while the window is open;
// listed_ keeps the name the rows were asked for.
std::string UILeaderboardWindow::statistic() const {
  const Difficulty board = PlayerPreference::difficulty();
  return board_ == Board::Daily ? DailyStatistic(board, day()) : RulesFor(board).highScoreStatistic;
}

void UILeaderboardWindow::awake() {
  replays.backend = services.backend;
  subscriptions_.clear();
  // The order must match the Tab enum, because SelectTab compares a button's index with the enum
  // value to colour it. The index also runs over panel.tabButtons, which must hold no more than
  // these three.
  const Tab tabs[] = {Tab::Top, Tab::Around, Tab::Friends};
  for (std::size_t i = 0; i < panel.tabButtons.size(); ++i)
    if (auto* b = panel.tabButtons[i].get()) subscriptions_.push_back(b->onClick.add([this, t = tabs[i]] { SelectTab(t); }));
  if (auto* b = panel.closeButton.get()) subscriptions_.push_back(b->onClick.add([this] { Close(); }));
  if (auto* b = openButton.get()) subscriptions_.push_back(b->onClick.add([this] { Open(); }));
  if (auto* b = panel.dailyButton.get())
    subscriptions_.push_back(b->onClick.add([this] { SelectBoard(board_ == Board::Daily ? Board::AllTime : Board::Daily); }));
  if (auto* b = panel.dayBackButton.get()) subscriptions_.push_back(b->onClick.add([this] { StepDay(-1); }));
  if (auto* b = panel.dayForwardButton.get()) subscriptions_.push_back(b->onClick.add([this] { StepDay(1); }));
  if (auto* b = panel.watchWinnerButton.get()) subscriptions_.push_back(b->onClick.add([this] { WatchWinner(); }));

  auto* view = panel.list.get();
  if (!view) return;
  auto& list = view->addComponent<ReuseScroller::BaseController<LeaderboardRow>>();
  list.scrollDirection = ReuseScroller::Direction::Vertical;
  list.defaultCellSize = kLeaderboardRowHeight;
  list.spacing = 10;
  list.contentPadding = {10, 10, 10, 10};
  rt::Handle<UILeaderboardWindow> self(this);
  const PanelStyle style = panel.style;
  // The list may build rows long after awake has returned, so the prefab takes copies of the
  // builder and style and a handle to the window.
  list.cellObject = rt::Prefab("LeaderboardRow", [build = panel.buildRow, self, style](rt::SceneObject& row) {
    if (build) build(row);
    auto& cell = row.addComponent<LeaderboardCell>();
    cell.rowColor = style.white;
    cell.ownRowColor = style.gold;
    cell.avatarPlaceholder = kPlaceholder;
    cell.avatarOf = [self](const LeaderboardRow& r) {
      auto* w = self.get();
      return w ? w->AvatarOf(r) : std::string();
    };
    cell.onTap = [self](const LeaderboardRow& r) {
      if (auto* w = self.get()) w->OfferFriend(r);
    };
    cell.onWatch = [self](const LeaderboardRow& r) {
      if (auto* w = self.get()) w->Watch(r);
    };
  });
  list_ = &list;
  if (auto* scroll = view->getComponent<rt::ScrollView>()) {
    scroll->setWheelStep(list.defaultCellSize + list.spacing);  // a row a notch
    // The position falls towards 0 at the end of the list, so 0.15 or less means the view is near
    // its last rows. This fires on many scroll changes in a row; LoadMore turns the surplus calls
    // away.
    subscriptions_.push_back(scroll->onValueChanged.add([this](rt::Vec2 p) {
      if (p.y <= LOAD_MORE_AT) LoadMore();
    }));
  }
}

void UILeaderboardWindow::update() {
  if (!open_ || board_ != Board::Daily) return;
  // The countdown moves on, and at midnight today's board is a new one.
  if (statistic() != listed_) SelectTab(tab_);
  else ShowBoard();
}

// Rows are asked for from the controller's callback, for the tab last used: the tab, board and day
// all outlast a Close.
void UILeaderboardWindow::Open() {
  auto* c = controller.get();
  if (!c) return;
  open_ = true;
  rt::Handle<UILeaderboardWindow> self(this);
  c->ShowWindow(UIWindows::LeaderboardWindow, [self](UIWindow&) {
    if (auto* w = self.get()) w->SelectTab(w->tab_);
  });
}

void UILeaderboardWindow::Close() {
  ++generation_;  // a late answer must not fill a closed window
  open_ = false;
  // The dropped answer returns before it reaches its own ShowLoading(false), so the wheel and
  // loading_ must be cleared here.
  ShowLoading(false);
  if (auto* c = controller.get()) c->HideWindow(UIWindows::LeaderboardWindow);
}

// Raising generation_ cuts off requests under way, and clearing rows_ makes Load begin at place 0.
// listed_ must be set before Load and ShowBoard after winnerShown_, since they read them.
void UILeaderboardWindow::SelectTab(Tab tab) {
  tab_ = tab;
  ++generation_;
  rows_.clear();
  exhausted_ = false;
  const PanelStyle& s = panel.style;
  for (std::size_t i = 0; i < panel.tabButtons.size(); ++i)
    if (auto* b = panel.tabButtons[i].get())
      if (auto* img = b->targetImage()) img->setColor(static_cast<std::size_t>(tab) == i ? s.gold : s.mist);
  listed_ = statistic();
  winnerShown_ = false;
  ShowBoard();
  // The scroller holds its own copy of the rows. Without this the former tab's rows would stay
  // under the message when Load stops offline or before a login.
  if (auto* l = list()) l->CellData({});
  Load();
  AskWinner();
}

// One row from place 0 is enough: if there is any row, the day has a winner. Where Load explains
// itself with a message, this returns silently and leaves the button hidden.
void UILeaderboardWindow::AskWinner() {
  if (board_ != Board::Daily || !Game::isConnectedToInternet()) return;
  auto* backend = services.backend.get();
  if (!pageSource && !(backend && backend->loggedInToCurrentSession())) return;
  // Once a closed day's board has a winner it keeps one.
  const std::string winnerBoard = DailyStatistic(PlayerPreference::difficulty(), winnerDay());
  if (winnerBoards_.count(winnerBoard)) {
    winnerShown_ = true;
    ShowBoard();
    return;
  }
  const unsigned generation = generation_;
  rt::Handle<UILeaderboardWindow> self(this);
  Answer answer = [self, generation, winnerBoard](bool success, const Rows& rows) {
    auto* w = self.get();
    if (!w || !success || rows.empty()) return;
    // Stored before the generation test, because the winner is a fact about that board whatever
    // tab is shown now; a late answer still saves the next request. A failed or empty answer is
    // not stored, so the board is asked about again at the next SelectTab.
    w->winnerBoards_.insert(winnerBoard);
    if (generation != w->generation_) return;
    w->winnerShown_ = true;
    w->ShowBoard();
  };
  if (pageSource) pageSource(Tab::Top, winnerBoard, 0, 1, std::move(answer));
  else FetchPage(Tab::Top, winnerBoard, 0, 1, std::move(answer));
}

void UILeaderboardWindow::SelectBoard(Board board) {
  board_ = board;
  daysBack_ = 0;
  SelectTab(tab_);
}

void UILeaderboardWindow::StepDay(int days) {
  if (board_ != Board::Daily) return;
  // daysBack_ counts against the direction of days, hence the minus. From 0, StepDay(-1) gives 1,
  // while StepDay(1) gives -1, which is clamped to 0 and then causes no reload.
  const int back = std::clamp(daysBack_ - days, 0, MAX_DAYS_BACK);
  if (back == daysBack_) return;
  daysBack_ = back;
  SelectTab(tab_);
}

// Runs on each frame while a daily board is open, so it only sets widgets from the current state
// and must not send requests.
void UILeaderboardWindow::ShowBoard() {
  const bool daily = board_ == Board::Daily;
  const Difficulty board = PlayerPreference::difficulty();
  std::string text = board == Difficulty::Easy   ? rt::tr("Easy board")
                     : board == Difficulty::Hard ? rt::tr("Hard board")
                                                 : rt::tr("Normal board");
  if (daily)
    text = DailyBoardText(board, daysBack_ == 0 ? std::optional(runtime().clock().now()) : std::nullopt);
  // Written only when the wording differs, as the countdown text stays the same for most frames.
  if (auto* l = panel.boardLabel.get(); l && l->text() != text) l->setText(text);
  if (auto* l = panel.dailyCaption.get()) l->setText(daily ? rt::tr("All time") : rt::tr("Daily"));
  if (auto* l = panel.dayLabel.get()) {
    l->sceneObject().setActive(daily);
    l->setText(daysBack_ == 0 ? rt::tr("Today") : daysBack_ == 1 ? rt::tr("Yesterday") : runtime().translator().digits(day()));
  }
  // A step that leads nowhere (past today, or further back than the boards kept) is greyed and
  // faded: a grey step alone reads as one more tab.
  auto step = [&](rt::Button* b, bool can) {
    if (!b) return;
    b->sceneObject().setActive(daily);
    b->setInteractable(can);
    if (auto* img = b->targetImage()) img->setColor(can ? panel.style.sky : panel.style.mist);
    if (auto* fade = b->sceneObject().getComponent<rt::AlphaGroup>()) fade->setAlpha(can ? 1.0f : kDisabledAlpha);
  };
  step(panel.dayBackButton.get(), daysBack_ < MAX_DAYS_BACK);
  step(panel.dayForwardButton.get(), daysBack_ > 0);
  const bool winner = daily && winnerShown_;
  if (auto* b = panel.watchWinnerButton.get()) b->sceneObject().setActive(winner);
  // Beside the winner's button when there is one to watch, alone in the middle otherwise.
  if (auto* b = panel.closeButton.get()) {
    // Position and width are set in both cases, so the button returns to the middle when the
    // winner's button goes. Its height and vertical place are kept.
    auto& r = b->sceneObject().rect();
    r.setAnchoredPosition({winner ? -210.0f : 0.0f, r.anchoredPosition().y});
    r.setSizeDelta({winner ? 400.0f : panel.style.buttonWidth, r.sizeDelta().y});
  }
}

void UILeaderboardWindow::LoadMore() {
  // The other tabs arrive in a single request. An empty rows_ means the first page has not come or
  // brought nothing, so there is no next page to ask for.
  if (tab_ != Tab::Top || loading_ || exhausted_ || rows_.empty()) return;
  Load();
}

void UILeaderboardWindow::Load() {
  if (!Game::isConnectedToInternet()) {
    ShowLoading(false);
    ShowMessage(rt::tr(OFFLINE_TEXT));
    return;
  }
  auto* backend = services.backend.get();
  if (!pageSource && !(backend && backend->loggedInToCurrentSession())) {
    ShowLoading(false);
    ShowMessage(rt::tr(SIGNED_OUT_TEXT));
    return;
  }
  ShowMessage("");
  ShowLoading(true);
  // The answer carries the generation as it stands now; any SelectTab or Close in the meantime
  // makes the two differ.
  const unsigned generation = generation_;
  const std::string statistic = listed_;
  // The start counts from zero: with 20 rows listed it is 20, which is the 21st place.
  const int start = tab_ == Tab::Top ? static_cast<int>(rows_.size()) : 0;
  const int count = tab_ == Tab::Top ? ROWS_PER_PAGE : tab_ == Tab::Around ? AROUND_COUNT : FRIENDS_COUNT;
  rt::Handle<UILeaderboardWindow> self(this);
  Answer answer = [self, generation](bool success, const Rows& rows) {
    if (auto* w = self.get()) w->Answered(generation, success, rows);
  };
  if (pageSource) pageSource(tab_, statistic, start, count, std::move(answer));
  else FetchPage(tab_, statistic, start, count, std::move(answer));
}

// Uses the backend without a null test; Load and AskWinner return early when there is none or it
// is not logged in. Only the top tab makes use of start.
void UILeaderboardWindow::FetchPage(Tab tab, const std::string& statistic, int start, int count, Answer answer) {
  auto* backend = services.backend.get();
  auto done = [answer = std::move(answer)](bool success, const BackendManager::LeaderboardEntries& entries) {
    answer(success, toRows(entries));
  };
  switch (tab) {
    case Tab::Top: backend->GetTopPlayersLeaderboard(statistic, count, done, start); break;
    case Tab::Around: backend->GetLeaderboardAroundCurrentUser(statistic, count, done); break;
    case Tab::Friends: backend->GetFriendsLeaderboardAroundCurrentUser(statistic, count, done); break;
  }
}

void UILeaderboardWindow::Answered(unsigned generation, bool success, const Rows& rows) {
  // A late answer must leave the wheel and loading_ alone too, since they may belong to a newer
  // request.
  if (generation != generation_) return;
  ShowLoading(false);
  if (!success) {
    rt::Log::error("Leaderboard " + TabName(tab_) + " could not be loaded");
    // A failed later page keeps the rows already listed and shows no message. Setting exhausted_
    // stops further scrolling from repeating the request until SelectTab clears it.
    if (rows_.empty()) ShowMessage(rt::tr(ERROR_TEXT));
    exhausted_ = true;
    return;
  }
  const std::string& me = PlayerProfile::accountID();
  // Zero lies below the first place, so a first page passes whole. If the last row listed is place
  // 20 and the next page starts at 20, that row is skipped and 21 is added.
  const int lastPosition = rows_.empty() ? 0 : rows_.back().position;
  for (auto row : rows) {
    // A page that overlaps the one before (the board moved meanwhile) adds no place twice.
    if (tab_ == Tab::Top && row.position <= lastPosition) continue;
    // The empty test keeps a missing account id of the player's from matching rows that have none
    // either.
    row.me = !me.empty() && row.accountId == me;
    rows_.push_back(std::move(row));
  }
  // Judged by the rows received, not those added, so skipped overlaps do not end the list early.
  // 19 rows end it; a full 20 leaves it open, so a board of exactly 20 takes one more request,
  // which brings none.
  exhausted_ = tab_ != Tab::Top || static_cast<int>(rows.size()) < ROWS_PER_PAGE;
  if (rows_.empty()) ShowMessage(rt::tr(tab_ == Tab::Friends ? NO_FRIENDS_TEXT : EMPTY_TEXT));
  if (auto* l = list()) {
    // The whole list is handed over, not just the new page, so the scroller's item numbers stay
    // indices into rows_. shownPositions and positionOf depend on that.
    l->CellData() = rows_;
    l->ReloadData(false);
    // The places around the player open on the player's own row.
    if (tab_ != Tab::Top) {
      auto own = std::find_if(rows_.begin(), rows_.end(), [](const LeaderboardRow& r) { return r.me; });
      if (own != rows_.end()) l->centreItem(static_cast<int>(own - rows_.begin()));
    }
  }
}

std::vector<int> UILeaderboardWindow::shownPositions() const {
  std::vector<int> out;
  if (auto* l = list())
    for (int i : l->visibleItems())
      if (i >= 0 && i < static_cast<int>(rows_.size())) out.push_back(rows_[static_cast<std::size_t>(i)].position);
  return out;
}

// Places start at 1, so 0 is free to mean no row.
int UILeaderboardWindow::positionOf(const rt::SceneObject* control) const {
  auto* l = list();
  const int i = l && control ? l->itemOf(*control) : -1;
  return i >= 0 && i < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(i)].position : 0;
}

void UILeaderboardWindow::ShowMessage(const std::string& text) {
  message_ = text;
  if (auto* l = panel.message.get()) {
    l->setText(text);
    l->sceneObject().setActive(!text.empty());
  }
}

void UILeaderboardWindow::ShowLoading(bool on) {
  // Also the guard that keeps LoadMore from sending a second request for the same page.
  loading_ = on;
  if (auto* wheel = panel.loadingWheel.get()) wheel->setActive(on);
}

// For other players an unknown avatar returns empty at once and is requested; the answer reloads
// the list, which then finds the sprite in avatars_. The player's own row takes the guest avatar
// when its index is 0 or more, else the one in the preferences.
std::string UILeaderboardWindow::AvatarOf(const LeaderboardRow& row) {
  auto sprite = [this](int index) {
    return index >= 0 && index < static_cast<int>(avatarSprites.size()) ? avatarSprites[static_cast<std::size_t>(index)]
                                                                         : std::string();
  };
  if (row.me) {
    auto* backend = services.backend.get();
    return sprite(backend && backend->guestAvatarIndex() >= 0 ? backend->guestAvatarIndex() : PlayerPreference::avatarIndex());
  }
  if (auto it = avatars_.find(row.accountId); it != avatars_.end()) return it->second;
  RequestAvatar(row.accountId);
  return {};
}

void UILeaderboardWindow::RequestAvatar(const std::string& accountId) {
  auto* backend = services.backend.get();
  // The insert comes last, so an account is not marked as asked while there is no backend. It
  // fails for an id already asked, which keeps every list reload from sending the request again.
  if (accountId.empty() || !backend || !avatarAsked_.insert(accountId).second) return;
  rt::Handle<UILeaderboardWindow> self(this);
  backend->GetProfileImage(accountId, -1, [self, accountId](const std::string& sprite) {
    auto* w = self.get();
    if (!w) return;
    w->avatars_[accountId] = sprite;
    if (auto* l = w->list()) l->ReloadData(false);
  });
}

void UILeaderboardWindow::OfferFriend(const LeaderboardRow& row) {
  if (row.me || row.accountId.empty() || tab_ == Tab::Friends) return;
  const std::string name = row.name.empty() ? rt::tr("this player") : row.name;
  // The dialog answers later, when rows_ may have been cleared, so the id and name are copied. Its
  // callback uses the backend's handle and not the window, so the request goes out even if the
  // window has closed.
  const std::string accountId = row.accountId;
  DialogBox::Show(rt::tr("Add Friend"), rt::fill(rt::tr("Add {name} to your friends?"), {{"name", name}}), rt::tr("Add"), rt::tr("Cancel"),
                  [name, accountId, manager = services.backend](bool add, bool /*didCancel*/) {
                    auto* backend = manager.get();
                    if (!add || !backend) return;
                    backend->AddFriend(accountId, [name](bool success, const std::string& text) {
                      DialogBox::ShowToastMessage(success ? rt::fill(rt::tr("{name} is now your friend"), {{"name", name}}) : text, 2.0f);
                    });
                  });
}

void UILeaderboardWindow::Watch(const LeaderboardRow& row) {
  // WatchWinner passes an empty id to mean the winning run, so a row without an id must stop here
  // or it would play somebody else's game.
  if (row.accountId.empty()) return;
  WatchGame(row.accountId, day());
}

// Today's board has no winner yet, so 0 is raised to 1: days back 0 and 1 both give yesterday, and
// 2 stays 2.
std::string UILeaderboardWindow::winnerDay() const { return dayBefore(std::max(daysBack_, 1)); }

void UILeaderboardWindow::WatchWinner() { WatchGame("", winnerDay()); }

void UILeaderboardWindow::WatchGame(const std::string& accountId, const std::string& day) {
  rt::Handle<UILeaderboardWindow> self(this);
  // The replay runs on the board: the window makes way for it.
  replays.Watch(accountId, PlayerPreference::difficulty(), day, [self] {
    if (auto* w = self.get()) w->Close();
  });
}
