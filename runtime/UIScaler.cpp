#include "runtime/UIScaler.h"

#include <algorithm>
#include <cmath>

#include "runtime/Log.h"

namespace rt {

void UIScaler::setReferenceResolution(Vec2 r) {
  if (!(r.x > 0) || !(r.y > 0)) {
    Log::error("UIScaler: reference resolution must be positive");
    return;
  }
  reference_ = r;
}

void UIScaler::setMatchWidthOrHeight(float match) { match_ = std::clamp(match, 0.0f, 1.0f); }

float UIScaler::scaleFactor(float sw, float sh) const {
  if (!(sw > 0) || !(sh > 0)) return 1.0f;
  if (mode_ == ScreenMatchMode::Expand) return std::min(sw / reference_.x, sh / reference_.y);
  // Averaging in log space keeps the factor fair between a screen twice as wide and one half
  // as high.
  float lw = std::log(sw / reference_.x), lh = std::log(sh / reference_.y);
  return std::exp(lw + (lh - lw) * match_);
}

}  // namespace rt
