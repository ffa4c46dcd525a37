// AchievementsHandler: keeps the player's progress on each achievement, advances it when the
// game reports a step, pays the coin reward on completion and stores the whole document on
// the backend as private user data "achievements" (no local copy: loaded at login, replaced on
// every save).
//
// A step that reaches or passes the target completes the achievement. Reports while offline,
// or before the login step loaded or created the document, are dropped (the XP achievements
// catch up with the account's XP at the next login). Every change of progress is saved.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "player/Achievement.h"
#include "player/AchievementData.h"
#include "runtime/Component.h"
#include "runtime/Event.h"

class AchievementsHandler : public rt::Component {
 public:
  // The completed definition; raised before the reward is paid.
  static inline rt::Event<AchievementsHandler, const Achievement&> onAchievementComplete;

  // The definitions, from the scene set-up.
  std::vector<Achievement> achievements;

  // The progress document; empty until loaded or created.
  const std::optional<AchievementsData>& achievementsData() const { return achievementsData_; }

  // The stored document. An empty or missing list starts afresh (saved at once); text that is
  // not a document is logged and replaced by a fresh one.
  void LoadAchievementsData(const std::string& json);
  // Fresh records (0 steps) for every definition, in definition order; saved at once.
  void CreateNewAchievementsData();
  void IncrementAchievement(const std::string& achievementName, int count);
  // The record of `achievementName`, or null (none, or no document yet).
  const AchievementData* Find(const std::string& achievementName) const;
  // The XP achievements advance to the account's `xp` when they are behind it.
  void FollowXP(int xp);
  void MarkAchievementAsCompleted(const std::string& achievementName);
  // The server's count of an achievement it checks itself (those of play). Takes its steps, and
  // its title and reward when given; a record the document lacks is added. `unlocked`: the server
  // has just completed and paid it, so it completes here with the event and the coins (whose
  // claim the server answers as already paid); otherwise a completion is only recorded.
  // `target`, `title`, `reward`: the server's (<= 0, "" and < 0 leave the definition's).
  void TakeServerState(const std::string& achievementName, int steps, bool completed, bool unlocked, int target = 0,
                       const std::string& title = "", int reward = -1);
  // Sends the document while logged in this run; otherwise nothing.
  void SaveAchievementsData();

 private:
  AchievementData* find(const std::string& achievementName);
  void completionSteps(const AchievementData& record);

  std::optional<AchievementsData> achievementsData_;
};
