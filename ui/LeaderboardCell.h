// LeaderboardRow: one place of a leaderboard as the window lists it; LeaderboardCell: the
// recycling list's view of one row (position, avatar, name, score, a Watch button), the
// player's own row tinted. The avatar comes from `avatarOf`, which may answer "" until the
// picture is known; a tap on the row calls `onTap` with the row shown, one on its Watch button
// `onWatch`. A bound cell is named "LeaderboardRow" + its position and its Watch button
// "WatchButton" + the position, so scripts can tap a place.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "runtime/DrawList.h"
#include "runtime/Event.h"
#include "ui/ReuseScroller/BaseCell.h"
#include "ui/panels/ProgressPanels.h"

struct LeaderboardRow {
  int position = 0;  // 1 for the first place
  std::string name;
  std::string accountId;
  int value = 0;
  bool me = false;
};

class LeaderboardCell : public ReuseScroller::BaseCell<LeaderboardRow> {
 public:
  std::function<std::string(const LeaderboardRow&)> avatarOf;
  std::function<void(const LeaderboardRow&)> onTap;
  std::function<void(const LeaderboardRow&)> onWatch;
  rt::Color rowColor{1, 1, 1, 1};
  rt::Color ownRowColor{1, 1, 1, 1};
  std::string avatarPlaceholder;

  void UpdateContent(const LeaderboardRow& row) override;
  const LeaderboardRow& row() const { return row_; }

 private:
  LeaderboardRow row_;
  rt::Subscription tapped_, watched_;
  LeaderboardRowParts parts_;
  bool found_ = false;
};
