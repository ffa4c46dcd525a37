// The achievements the game reports progress on. The XP goals count XP gained, so their steps
// are XP points.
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
  };
}
