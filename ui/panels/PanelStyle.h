// PanelStyle: the look every panel of the game scene shares: the art palette, type sizes and
// spacing, in UI units of the 1080 x 1920 reference screen (a 540 x 960 window halves them).
// A plain value; pass a modified copy to restyle a build.
#pragma once

#include <string>

#include "runtime/DrawList.h"

// A design unit is never drawn smaller than this many density-independent units, however small
// the screen: there the panels get fewer units instead, and their sizes are made for it (a
// touch target of 144 units is 48 at least, a caption of 42 is 14, body text of 36 is 12). The
// smallest screen they are made for is 320 x 480 (960 x 1440 units).
constexpr float kDesignUnitMinDp = 1.0f / 3.0f;
// Sizes for fingers and eyes, in design units, that every panel keeps to.
constexpr float kMinTouchTarget = 144;
constexpr float kMinCaptionSize = 42;
constexpr float kMinBodySize = 36;

// #RRGGBB (and an alpha) as a runtime colour. REQUIRES: hex has 7 characters.
rt::Color colorFromHex(const char* hex, float alpha = 1.0f);
// The contrast ratio of two opaque colours, (L1 + 0.05) / (L2 + 0.05) of their relative
// luminances (sRGB), from 1 to 21. Text wants 4.5, large text 3.
float contrastRatio(rt::Color a, rt::Color b);

struct PanelStyle {
  // Palette of the art in assets/art/.
  rt::Color navy = colorFromHex("#142033");
  rt::Color blue = colorFromHex("#1F3A5F");
  rt::Color sky = colorFromHex("#2E6DA4");
  rt::Color teal = colorFromHex("#2BB3A3");
  rt::Color gold = colorFromHex("#F2B33D");
  rt::Color amber = colorFromHex("#D98E04");
  rt::Color coral = colorFromHex("#F27A6B");
  rt::Color purple = colorFromHex("#7B5EA7");
  rt::Color ink = colorFromHex("#1E1E24");
  rt::Color cream = colorFromHex("#FFFDF7");
  rt::Color mist = colorFromHex("#E6E9EF");
  rt::Color slate = colorFromHex("#9AA3B2");
  // Secondary text (subtitles, placeholders) on the light cards: slate's hue, dark enough to
  // read (over 4.5:1 on cream and on mist).
  rt::Color hint = colorFromHex("#586170");
  rt::Color white{1, 1, 1, 1};
  rt::Color backdrop = colorFromHex("#142033", 0.72f);  // dims the game behind a window
  // The keyboard focus ring's two bands: one of them stands out by 3:1 against any colour.
  rt::Color focusDark = colorFromHex("#142033");
  rt::Color focusLight = colorFromHex("#FFE27A");

  // Type sizes: text on or under a control 42 at least, any other 36 at least.
  float titleSize = 64;
  float headingSize = 54;
  float bodySize = 42;
  float captionSize = 36;
  float buttonSize = 46;
  float hudSize = 46;

  // Spacing and control sizes.
  float margin = 40;        // screen edge to content
  float gap = 28;           // between stacked controls
  // Touch targets are 144 at least (48 density-independent units, see GameScenePanels.h).
  float buttonHeight = 144;
  float buttonWidth = 560;
  float roundButton = 144;  // icon buttons
  float windowWidth = 900;
  // The share of the screen's height kept free at the bottom for the advertising banner strip
  // (nothing tappable lies there); the scene set-up passes the ad network's own figure.
  float bannerFraction = 0.09f;

  // Art pieces.
  std::string panelSprite = "art/panel.svg";
  std::string buttonSprite = "art/button.svg";
  std::string roundButtonSprite = "art/button_round.svg";
};
