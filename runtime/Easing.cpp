// The standard curves come from tweeny's easing functions, evaluated on 0 -> 1; spring, shake
// and punch are our own damped oscillations. Endpoints are pinned so that a tween lands on its
// exact end value whatever rounding a curve's formula has (the exponential ones miss 0 and 1 by
// about 2^-10).
#include "runtime/Easing.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {
namespace {

using E = tweeny::easing;

template <class Curve>
float run(const Curve& curve, float t) {
  return curve.run(t, 0.0f, 1.0f);
}

constexpr float kPi = std::numbers::pi_v<float>;

// Overshoots to about 1.2 and settles on 1 in two swings.
float spring(float t) { return 1.0f - std::exp(-5.0f * t) * std::cos(4.0f * kPi * t) * (1.0f - t); }

// Two fast swings each way, dying out linearly; back at the start at the end.
float punch(float t) { return std::sin(4.0f * kPi * t) * (1.0f - t); }

// Five quick swings each way with a quadratic fade; back at the start at the end.
float shake(float t) { return std::sin(10.0f * kPi * t) * (1.0f - t) * (1.0f - t); }

float standard(EaseType type, float t) {
  switch (type) {
    case EaseType::Linear: return t;
    case EaseType::EaseInQuad: return run(E::quadraticIn, t);
    case EaseType::EaseOutQuad: return run(E::quadraticOut, t);
    case EaseType::EaseInOutQuad: return run(E::quadraticInOut, t);
    case EaseType::EaseInCubic: return run(E::cubicIn, t);
    case EaseType::EaseOutCubic: return run(E::cubicOut, t);
    case EaseType::EaseInOutCubic: return run(E::cubicInOut, t);
    case EaseType::EaseInQuart: return run(E::quarticIn, t);
    case EaseType::EaseOutQuart: return run(E::quarticOut, t);
    case EaseType::EaseInOutQuart: return run(E::quarticInOut, t);
    case EaseType::EaseInQuint: return run(E::quinticIn, t);
    case EaseType::EaseOutQuint: return run(E::quinticOut, t);
    case EaseType::EaseInOutQuint: return run(E::quinticInOut, t);
    case EaseType::EaseInSine: return run(E::sinusoidalIn, t);
    case EaseType::EaseOutSine: return run(E::sinusoidalOut, t);
    case EaseType::EaseInOutSine: return run(E::sinusoidalInOut, t);
    case EaseType::EaseInExpo: return run(E::exponentialIn, t);
    case EaseType::EaseOutExpo: return run(E::exponentialOut, t);
    case EaseType::EaseInOutExpo: return run(E::exponentialInOut, t);
    case EaseType::EaseInCirc: return run(E::circularIn, t);
    case EaseType::EaseOutCirc: return run(E::circularOut, t);
    case EaseType::EaseInOutCirc: return run(E::circularInOut, t);
    case EaseType::EaseInBounce: return run(E::bounceIn, t);
    case EaseType::EaseOutBounce: return run(E::bounceOut, t);
    case EaseType::EaseInOutBounce: return run(E::bounceInOut, t);
    case EaseType::EaseInBack: return run(E::backIn, t);
    case EaseType::EaseOutBack: return run(E::backOut, t);
    case EaseType::EaseInOutBack: return run(E::backInOut, t);
    case EaseType::EaseInElastic: return run(E::elasticIn, t);
    case EaseType::EaseOutElastic: return run(E::elasticOut, t);
    case EaseType::EaseInOutElastic: return run(E::elasticInOut, t);
    case EaseType::Spring: return spring(t);
    default: return t;  // unknown kinds ease linearly
  }
}

}  // namespace

float ease(EaseType type, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (type == EaseType::Shake || type == EaseType::Punch) {
    if (t >= 1.0f) return 0.0f;
    return type == EaseType::Shake ? shake(t) : punch(t);
  }
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return standard(type, t);
}

}  // namespace rt
