// LeaderboardRow: one place of a leaderboard as the window lists it; LeaderboardCell: the
// recycling list's view of one row (position, avatar, name, score), the player's own row
// tinted. The avatar comes from `avatarOf`, which may answer "" until the picture is known.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "runtime/DrawList.h"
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
  rt::Color rowColor{1, 1, 1, 1};
  rt::Color ownRowColor{1, 1, 1, 1};
  std::string avatarPlaceholder;

  void UpdateContent(const LeaderboardRow& row) override;

 private:
  LeaderboardRowParts parts_;
  bool found_ = false;
};
