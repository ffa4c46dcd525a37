// Achievement: one achievement definition (identifier, title, steps, coin reward, icon), an
// asset of the scene set-up, read-only at run time. DefaultAchievements() are the ones the game
// advances (friends added, rating the app, XP gathered) and those of play, which the server
// counts from verified games (wins, flawless and quick wins, Hard wins, daily deals, pairs).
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
// "score10000xp", "firstWin", "perfectWin", "closeWin", "hardWins10", "daily7", "pairs100", in
// that order.
std::vector<Achievement> DefaultAchievements();
