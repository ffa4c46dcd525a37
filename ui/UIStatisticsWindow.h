// UIStatisticsWindow: records every finished game in the device's play record and shows the
// statistics of the player's games, per board (a tab each) and over all boards: games played and won,
// win rate, best and average score, best time left, the current and best streak of wins,
// accuracy (matches per pair of cards turned) and the pairs of cards mixed up most. Opened from
// the settings window's StatisticsButton. Online they are the server's, over the verified games
// of every device the player used (asked again at each opening); offline, or until the server
// answers, the device's own record.
//
// Lives on an always-active object; the window itself is shown and hidden by the controller.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/PlayRecord.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Handle.h"
#include "ui/UIController.h"
#include "ui/panels/ProgressPanels.h"
#include "ui/GameServices.h"

class UIStatisticsWindow : public rt::Component {
 public:
  // The game's services, handed in by the scene set-up.
  GameServices services;
  // --- set-up ---
  rt::Handle<UIController> controller;
  rt::Handle<rt::Button> openButton;  // the settings window's
  StatisticsWindowPanel panel;
  // Called after a game was recorded (the reminder plans itself again). Empty: nothing.
  std::function<void()> onGameRecorded;

  void Open();
  void Close();
  // -1: every board; else a Difficulty's value.
  void SelectBoard(int board);
  int board() const { return board_; }
  // Whether the figures shown are the server's (else the device's record).
  bool fromServer() const { return server_.has_value(); }
  // The figures shown now, for the board selected.
  const PlayFigures& figures() const;
  const PlayStatistics& shown() const;

  // The game the session just finished, into the record.
  void RecordFinishedGame();

  // "Queen of Spades" for a deck index (suit 1 + i / 13, rank 2 + i % 13).
  static std::string CardName(int deckIndex);
  // The figures' texts as the window shows them, in StatisticsWindowPanel::kFigures order.
  static std::vector<std::string> FigureTexts(const PlayFigures& f);

  void awake() override;
  void onDisable() override;

 private:
  void ShowState();

  std::vector<rt::Subscription> subscriptions_;
  int board_ = -1;
  PlayStatistics device_;
  std::optional<PlayStatistics> server_;
};
