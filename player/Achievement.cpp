// The achievements the game reports progress on. The XP goals count XP gained, so their steps
// are XP points. The titles and rewards of play are the server's built-in ones; the server's
// answers bring the configured ones.
#include "player/Achievement.h"

#include "runtime/Translator.h"

std::vector<Achievement> DefaultAchievements() {
  return {
      {"add1friend", rt::trMark("First Friend"), 1, 50, "art/avatar_1.svg"},
      {"add10friends", rt::trMark("Ten Friends"), 10, 200, "art/avatar_2.svg"},
      {"add25friends", rt::trMark("Twenty-Five Friends"), 25, 500, "art/avatar_3.svg"},
      {"rateus", rt::trMark("Rate the Game"), 1, 100, "art/star.svg"},
      {"score2000xp", rt::trMark("Gather 2000 XP"), 2000, 100, "art/star.svg"},
      {"score5000xp", rt::trMark("Gather 5000 XP"), 5000, 250, "art/star.svg"},
      {"score10000xp", rt::trMark("Gather 10000 XP"), 10000, 500, "art/star.svg"},
      // Play: the server counts these from verified games and pays them itself.
      {"firstWin", rt::trMark("First Win"), 1, 50, "art/trophy.svg"},
      {"perfectWin", rt::trMark("Flawless"), 1, 100, "art/tick.svg"},
      {"closeWin", rt::trMark("Time to Spare"), 1, 100, "art/star.svg"},
      {"hardWins10", rt::trMark("Ten Hard Wins"), 10, 300, "art/king.svg"},
      {"daily7", rt::trMark("A Week of Daily Deals"), 7, 300, "art/icon_daily.svg"},
      {"pairs100", rt::trMark("100 Pairs"), 100, 150, "art/suit_heart.svg"},
  };
}
