// UILeaderboardWindow: the leaderboard window's behaviour. Three tabs over the chosen board's
// high-score statistic: the top players (loaded a page at a time as the list scrolls towards
// its end), the places around the player, and the player's friends. Rows sit in a recycling
// list; the player's own row is tinted, and a tap on another player's row offers to add them
// as a friend (which is how the friends tab fills). While a request runs a loading wheel turns; offline,
// before a login, on an error or for an empty board a message says so instead of rows.
//
// Answers to an earlier tab or opening are dropped (each load carries a generation number).
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/LeaderboardCell.h"
#include "ui/ReuseScroller/BaseController.h"
#include "ui/UIController.h"
#include "ui/panels/ProgressPanels.h"
#include "runtime/Translator.h"

class UILeaderboardWindow : public rt::Component {
 public:
  enum class Tab { Top, Around, Friends };
  using Rows = std::vector<LeaderboardRow>;
  // (success, rows in order) for one request.
  using Answer = std::function<void(bool success, const Rows& rows)>;
  // Loads `count` rows of `tab` for `statistic`, from place `start` (Top only). Never called
  // offline or before a login.
  using PageSource = std::function<void(Tab tab, const std::string& statistic, int start, int count, Answer answer)>;

  static constexpr int ROWS_PER_PAGE = 20;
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

  void Open();
  void Close();
  void SelectTab(Tab tab);
  // Asks for the next page when the top tab has more and nothing is loading.
  void LoadMore();
  // A tap on another player's row: asks whether to add them as a friend, then does.
  void OfferFriend(const LeaderboardRow& row);

  Tab tab() const { return tab_; }
  const Rows& rows() const { return rows_; }
  bool loading() const { return loading_; }
  const std::string& message() const { return message_; }
  ReuseScroller::BaseController<LeaderboardRow>* list() const { return list_.get(); }

  static std::string TabName(Tab tab);

  void awake() override;

 private:
  void Load();
  void Answered(unsigned generation, bool success, const Rows& rows);
  void ShowMessage(const std::string& text);
  void ShowLoading(bool on);
  std::string AvatarOf(const LeaderboardRow& row);
  void RequestAvatar(const std::string& accountId);
  void FetchPage(const std::string& statistic, int start, int count, Answer answer);

  rt::Handle<ReuseScroller::BaseController<LeaderboardRow>> list_;
  std::vector<rt::Subscription> subscriptions_;
  Tab tab_ = Tab::Top;
  Rows rows_;
  bool loading_ = false;
  bool exhausted_ = false;
  unsigned generation_ = 0;
  std::string message_;
  std::map<std::string, std::string> avatars_;  // account id -> sprite
  std::set<std::string> avatarAsked_;
};
