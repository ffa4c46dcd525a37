// Achievement: one achievement definition (identifier, title, steps, coin reward, icon), an
// asset of the scene set-up, read-only at run time. DefaultAchievements() are the ones the game
// advances: friends added, rating the app and XP gathered.
#pragma once

#include <string>
#include <vector>

struct Achievement {
  std::string achievementID;
  std::string achievementTitle;
  int stepsToComplete = 1;   // REQUIRES: >= 1
  int completionReward = 0;  // coins
  std::string icon;          // sprite path
};

// "add1friend", "add10friends", "add25friends", "rateus", "score2000xp", "score5000xp",
// "score10000xp", in that order.
std::vector<Achievement> DefaultAchievements();
