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

float UIScaler::scaleFactor(float sw, float sh, float density) const {
  if (!(sw > 0) || !(sh > 0)) return 1.0f;
  float fit;
  if (mode_ == ScreenMatchMode::Expand) {
    fit = std::min(sw / reference_.x, sh / reference_.y);
  } else {
    // Averaging in log space keeps the factor fair between a screen twice as wide and one half
    // as high.
    float lw = std::log(sw / reference_.x), lh = std::log(sh / reference_.y);
    fit = std::exp(lw + (lh - lw) * match_);
  }
  return std::max(fit, minUnit_ * (density > 0 ? density : 1.0f));
}

}  // namespace rt
