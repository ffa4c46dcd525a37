// CardThemes: the card looks the shop sells, and how a theme's pictures go onto a deal.
//
// A theme is 26 pictures (drawn on the classic card face) and a back; "classic" is the standard
// deck everyone has. Backs are also sold alone. Item ids as the shop's server names them:
// "theme.<id>" and "back.<id>". Art under assets/art/themes/<id>/ and assets/art/backs/ (written
// by assets/tools/make_themes.py). A read-only catalogue; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CardTheme {
  std::string id;       // "classic", "animals", ...
  std::string name;     // as the shop shows it
  std::string back;     // sprite path
  std::vector<std::string> pictures;  // 26 sprite paths; empty for the classic deck
};

struct CardBack {
  std::string id;    // "stripes", ...
  std::string name;
  std::string sprite;
};

// What the next deal is drawn with: a theme and, when set, a back of its own.
struct CardLook {
  const CardTheme* theme = nullptr;  // null: classic
  std::string back;                  // sprite path; empty: the theme's own
};

class CardThemes {
 public:
  static constexpr int kPictures = 26;
  static constexpr std::string_view kClassic = "classic";

  // Every theme, the classic deck first.
  static const std::vector<CardTheme>& themes();
  static const std::vector<CardBack>& backs();
  // Null when unknown.
  static const CardTheme* theme(std::string_view id);
  static const CardBack* back(std::string_view id);
  // The look for the stored preferences (unknown ids fall back to the classic deck and the
  // theme's own back).
  static CardLook lookFor(std::string_view themeId, std::string_view backId);

  static std::string themeItem(std::string_view themeId) { return "theme." + std::string(themeId); }
  static std::string backItem(std::string_view backId) { return "back." + std::string(backId); }

  // The picture each drawn card shows, in the order of `chosen` (the deal's distinct deck
  // indexes): deck index modulo the picture count, moved on to the next free picture when two
  // cards would share one, so a board never shows two pairs alike. REQUIRES: at most
  // kPictures cards.
  static std::vector<int> picturesFor(const std::vector<int>& chosen);
};
