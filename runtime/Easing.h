// Easing curves for the Tweener and for anyone who needs a shaped 0..1 progress.
//
// ease(type, t) maps progress t in [0,1] to a curve factor. Every curve starts at 0; the
// standard ones and Spring end at exactly 1, Back/Elastic/Spring overshoot on the way. Shake and
// Punch are oscillations about the start that die out and end at 0 (the value returns to
// `from`), peaking near +1 towards `to`. A type outside the enum eases linearly. Pure functions.
#pragma once

#include <cstdint>

namespace rt {

// Animator tween kinds map one to one: linear -> Linear, ease-in quad -> EaseInQuad,
// ease-out back -> EaseOutBack, circular ease-in-out -> EaseInOutCirc, spring -> Spring ...
enum class EaseType : std::uint8_t {
  Linear,
  EaseInQuad, EaseOutQuad, EaseInOutQuad,
  EaseInCubic, EaseOutCubic, EaseInOutCubic,
  EaseInQuart, EaseOutQuart, EaseInOutQuart,
  EaseInQuint, EaseOutQuint, EaseInOutQuint,
  EaseInSine, EaseOutSine, EaseInOutSine,
  EaseInExpo, EaseOutExpo, EaseInOutExpo,
  EaseInCirc, EaseOutCirc, EaseInOutCirc,
  EaseInBounce, EaseOutBounce, EaseInOutBounce,
  EaseInBack, EaseOutBack, EaseInOutBack,
  EaseInElastic, EaseOutElastic, EaseInOutElastic,
  Spring,
  Shake,
  Punch,
};

// Curve factor at progress t; t is clamped to [0,1].
float ease(EaseType type, float t);

}  // namespace rt
