// AchievementData: the player's progress on one achievement; AchievementsData: the stored
// document, the whole progress list kept under the backend user-data key "achievements".
// Plain records with a JSON form (members in declaration order):
//   {"achievements":[{"achievementID":"rateus","completedSteps":0,"stepsToComplete":1,
//     "completed":false}]}
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "player/JSONHelper.h"

struct AchievementData {
  std::string achievementID;
  int completedSteps = 0;
  int stepsToComplete = 0;  // copied from the definition when the record is made
  bool completed = false;   // set once, on completion

  AchievementData() = default;
  AchievementData(std::string id, int completed, int toComplete)
      : achievementID(std::move(id)), completedSteps(completed), stepsToComplete(toComplete) {}
};
JSONHELPER_FIELDS(AchievementData, achievementID, completedSteps, stepsToComplete, completed)

struct AchievementsData {
  std::vector<AchievementData> achievements;
};
JSONHELPER_FIELDS(AchievementsData, achievements)
