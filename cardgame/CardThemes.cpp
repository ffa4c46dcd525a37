/*
 * Holds the fixed tables of card themes and backs and resolves ids against them. Each table is
 * built on first use and never changes, so pointers from the lookups stay valid until static
 * destruction at exit. lookFor combines both lookups, while picturesFor works on numbers alone.
 */
#include "cardgame/CardThemes.h"

#include <cstdio>

namespace {

CardTheme makeTheme(const char* id, const char* name) {
  CardTheme t{id, name, std::string("art/themes/") + id + "/back.svg", {}};
  for (int i = 0; i < CardThemes::kPictures; ++i) {
    char file[8];
    std::snprintf(file, sizeof file, "%02d.svg", i);
    t.pictures.push_back(std::string("art/themes/") + id + "/" + file);
  }
  return t;
}

}  // namespace

const std::vector<CardTheme>& CardThemes::themes() {
  static const std::vector<CardTheme> all = {
      {std::string(kClassic), "Classic", "art/card_back.svg", {}},
      makeTheme("animals", "Animals"),
      makeTheme("space", "Space"),
      makeTheme("sweets", "Sweets"),
  };
  return all;
}

const std::vector<CardBack>& CardThemes::backs() {
  static const std::vector<CardBack> all = {
      {"stripes", "Stripes", "art/backs/stripes.svg"},
      {"checks", "Checks", "art/backs/checks.svg"},
      {"hearts", "Hearts", "art/backs/hearts.svg"},
  };
  return all;
}

const CardTheme* CardThemes::theme(std::string_view id) {
  for (const auto& t : themes())
    if (t.id == id) return &t;
  return nullptr;
}

const CardBack* CardThemes::back(std::string_view id) {
  for (const auto& b : backs())
    if (b.id == id) return &b;
  return nullptr;
}

CardLook CardThemes::lookFor(std::string_view themeId, std::string_view backId) {
  CardLook look;
  look.theme = theme(themeId);
  // Classic and an unknown id both end as a null theme; the back is still looked up separately.
  if (look.theme && look.theme->id == kClassic) look.theme = nullptr;
  if (const CardBack* b = back(backId)) look.back = b->sprite;
  return look;
}

// Order matters: earlier cards keep their picture and later ones move on, so 0 then kPictures
// gives 0 and 1.
std::vector<int> CardThemes::picturesFor(const std::vector<int>& chosen) {
  std::vector<bool> taken(kPictures, false);
  std::vector<int> out;
  out.reserve(chosen.size());
  for (int card : chosen) {
    // The second modulo handles negatives: -1 becomes kPictures - 1.
    int p = ((card % kPictures) + kPictures) % kPictures;
    // With every picture taken, kPictures steps lead back to the start, so the search ends and
    // that picture repeats.
    for (int tries = 0; taken[static_cast<std::size_t>(p)] && tries < kPictures; ++tries) p = (p + 1) % kPictures;
    taken[static_cast<std::size_t>(p)] = true;
    out.push_back(p);
  }
  return out;
}
