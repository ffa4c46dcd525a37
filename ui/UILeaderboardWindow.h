// UILeaderboardWindow: the leaderboard window's behaviour. Three tabs over the chosen board's
// high-score statistic: the top players (loaded a page at a time as the list scrolls towards
// its end), the places around the player, and the player's friends. Rows sit in a recycling
// list; the player's own row is tinted (the around and friends tabs open scrolled to it), and a tap on another player's row offers to add them
// as a friend (which is how the friends tab fills). While a request runs a loading wheel turns; offline,
// before a login, on an error or for an empty board a message says so instead of rows.
//
// The same tabs show the daily boards: today's (by the UTC day of the runtime's clock, with
// the time left until it resets at 00:00 UTC) and, a step back at a time, those of the last
// MAX_DAYS_BACK days. Each row's Watch button plays that player's kept game (their best on the
// daily board shown, or their overall best) on the game's board; "WatchWinnerButton" plays
// the winning run of a closed day: yesterday's beside today's board, the day's own beside an
// earlier one. It shows only once that board is known to have a winner (a one-row request).
// The window closes for the replay.
//
// Answers to an earlier tab or opening are dropped (each load carries a generation number).
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/LeaderboardCell.h"
#include "ui/LeaderboardReplays.h"
#include "ui/ReuseScroller/BaseController.h"
#include "ui/UIController.h"
#include "ui/panels/ProgressPanels.h"
#include "runtime/Translator.h"
#include "ui/GameServices.h"

class UILeaderboardWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  enum class Tab { Top, Around, Friends };
  // Whose numbers the tabs list: the board's all-time high scores, or a day's daily board.
  enum class Board { AllTime, Daily };
  using Rows = std::vector<LeaderboardRow>;
  // (success, rows in order) for one request.
  using Answer = std::function<void(bool success, const Rows& rows)>;
  // Loads `count` rows of `tab` for `statistic`, from place `start` (Top only). Never called
  // offline or before a login.
  using PageSource = std::function<void(Tab tab, const std::string& statistic, int start, int count, Answer answer)>;

  static constexpr int ROWS_PER_PAGE = 20;
  static constexpr int MAX_DAYS_BACK = 30;
  static constexpr int AROUND_COUNT = 21;
  static constexpr int FRIENDS_COUNT = 100;
  // A new page is asked for when the view is this close to the list's end (normalised).
  static constexpr float LOAD_MORE_AT = 0.15f;

  static constexpr const char* OFFLINE_TEXT = rt::trMark("You are offline.\nConnect to see the leaderboard.");
  static constexpr const char* SIGNED_OUT_TEXT = rt::trMark("Sign in to see the leaderboard.");
  static constexpr const char* ERROR_TEXT = rt::trMark("The leaderboard could not be loaded.\nPlease try again later.");
  static constexpr const char* EMPTY_TEXT = rt::trMark("No scores on this board yet.");
  static constexpr const char* NO_FRIENDS_TEXT = rt::trMark("No friends on this board yet.");

  // --- set-up ---
  rt::Handle<UIController> controller;
  rt::Handle<rt::Button> openButton;  // on the game-play screen
  LeaderboardWindowPanel panel;
  std::vector<std::string> avatarSprites;  // in avatar order
  // Where rows come from; when empty, the backend manager's leaderboards.
  PageSource pageSource;
  // How a row's Watch and the winner's button play a kept game (its source and player).
  LeaderboardReplays replays;

  void Open();
  void Close();
  void SelectTab(Tab tab);
  // Asks for the next page when the top tab has more and nothing is loading.
  void LoadMore();
  // A tap on another player's row: asks whether to add them as a friend, then does.
  void OfferFriend(const LeaderboardRow& row);
  // Shows the all-time or the daily boards (today's first), on the tab in use.
  void SelectBoard(Board board);
  // Moves the daily board shown `days` days (negative: back), within today and MAX_DAYS_BACK.
  void StepDay(int days);
  // Plays the row's player's kept game on the board shown (all-time: their overall best).
  void Watch(const LeaderboardRow& row);
  // Plays the winning run of winnerDay().
  void WatchWinner();
  // The closed day whose winner the winner's button plays: yesterday for today's board, else
  // the day shown.
  std::string winnerDay() const;

  Tab tab() const { return tab_; }
  const Rows& rows() const { return rows_; }
  bool loading() const { return loading_; }
  const std::string& message() const { return message_; }
  // The places whose rows show in the list's viewport now, top to bottom.
  std::vector<int> shownPositions() const;
  // The place of the row that holds `control` (a row or one of its buttons); 0 when none does.
  int positionOf(const rt::SceneObject* control) const;
  Board board() const { return board_; }
  // Days before today of the daily board shown (0: today's).
  int daysBack() const { return daysBack_; }
  // The UTC day of the daily board shown ("" for the all-time board), and the statistic listed.
  std::string day() const;
  std::string statistic() const;
  // "Daily Normal board", and with `now` (today's board) the time left until it resets at
  // 00:00 UTC: "Daily Normal board, resets in 3h 12m".
  static std::string DailyBoardText(Difficulty board, std::optional<std::chrono::system_clock::time_point> now);
  static std::string DailyStatistic(Difficulty board, const std::string& day);
  ReuseScroller::BaseController<LeaderboardRow>* list() const { return list_.get(); }

  static std::string TabName(Tab tab);

  void awake() override;
  void update() override;

 private:
  void Load();
  void Answered(unsigned generation, bool success, const Rows& rows);
  void ShowMessage(const std::string& text);
  void ShowLoading(bool on);
  std::string AvatarOf(const LeaderboardRow& row);
  void RequestAvatar(const std::string& accountId);
  void FetchPage(Tab tab, const std::string& statistic, int start, int count, Answer answer);
  // Asks whether the board the winner's button plays has a winner; shows the button if so.
  void AskWinner();
  void ShowBoard();
  // The UTC day `daysBack` days before the runtime's today.
  std::string dayBefore(int daysBack) const;
  void WatchGame(const std::string& accountId, const std::string& day);

  rt::Handle<ReuseScroller::BaseController<LeaderboardRow>> list_;
  std::vector<rt::Subscription> subscriptions_;
  Tab tab_ = Tab::Top;
  Board board_ = Board::AllTime;
  int daysBack_ = 0;
  bool open_ = false;
  std::string listed_;  // the statistic whose rows are listed
  Rows rows_;
  bool loading_ = false;
  bool exhausted_ = false;
  unsigned generation_ = 0;
  std::string message_;
  std::map<std::string, std::string> avatars_;  // account id -> sprite
  std::set<std::string> avatarAsked_;
  bool winnerShown_ = false;
  std::set<std::string> winnerBoards_;  // daily statistics known to have a winner
};
