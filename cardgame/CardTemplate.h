// The card-view template: builds one card object (face background, rank text, small and
// large pictures, selection tint, card back) with its UICard wired to those parts.
//
// The template is 250 x 350 units, the art's own size; the board scales the copies. The back
// starts hidden, so the first deal shows faces until the turn-back. Main thread only.
#pragma once

#include "runtime/Math.h"
#include "runtime/Prefab.h"

struct CardTemplate {
  static constexpr rt::Vec2 kSize{250, 350};
  // Object names of the parts (scripts and tests look them up).
  static constexpr const char* FACE = "Face";
  static constexpr const char* RANK = "Rank";
  static constexpr const char* SUIT_SMALL = "SuitSmall";
  static constexpr const char* SUIT_BIG = "SuitBig";
  static constexpr const char* TINT = "Tint";
  static constexpr const char* BACK = "Back";

  static rt::Prefab make();
};
