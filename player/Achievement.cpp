// The achievements the game reports progress on. The XP goals count XP gained, so their steps
// are XP points. The titles and rewards of play are the server's built-in ones; the server's
// answers bring the configured ones.
#include "player/Achievement.h"

std::vector<Achievement> DefaultAchievements() {
  return {
      {"add1friend", "First Friend", 1, 50, "art/avatar_1.svg"},
      {"add10friends", "Ten Friends", 10, 200, "art/avatar_2.svg"},
      {"add25friends", "Twenty-Five Friends", 25, 500, "art/avatar_3.svg"},
      {"rateus", "Rate the Game", 1, 100, "art/star.svg"},
      {"score2000xp", "Gather 2000 XP", 2000, 100, "art/star.svg"},
      {"score5000xp", "Gather 5000 XP", 5000, 250, "art/star.svg"},
      {"score10000xp", "Gather 10000 XP", 10000, 500, "art/star.svg"},
      // Play: the server counts these from verified games and pays them itself.
      {"firstWin", "First Win", 1, 50, "art/star.svg"},
      {"perfectWin", "Flawless", 1, 100, "art/star.svg"},
      {"closeWin", "Time to Spare", 1, 100, "art/star.svg"},
      {"hardWins10", "Ten Hard Wins", 10, 300, "art/star.svg"},
      {"daily7", "A Week of Daily Deals", 7, 300, "art/star.svg"},
      {"pairs100", "100 Pairs", 100, 150, "art/star.svg"},
  };
}
