// Image: draws a sprite (an asset path such as "art/card_back.svg"; empty = plain colour)
// tinted by its colour over its rect, optionally partly filled (fillMethod/fillOrigin/
// fillAmount 0..1). Takes pointer hits by default. Main thread only.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "runtime/Graphic.h"
#include "runtime/Math.h"

namespace rt {

class Image : public Graphic {
 public:
  Image() : Graphic(true) {}
  explicit Image(std::string sprite, Color color = {}) : Graphic(true), sprite_(std::move(sprite)) {
    setColor(color);
  }

  const std::string& sprite() const { return sprite_; }
  // nativeSize: the sprite's own size in UI units, when known.
  void setSprite(std::string sprite, std::optional<Vec2> nativeSize = std::nullopt) {
    sprite_ = std::move(sprite);
    nativeSize_ = nativeSize;
  }
  std::optional<Vec2> nativeSize() const { return nativeSize_; }
  // Sizes the rect to the sprite's native size; nothing when it is unknown.
  void setNativeSize();

  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m) { fillMethod_ = m; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void setFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool on) { preserveAspect_ = on; }

 private:
  std::string sprite_;
  std::optional<Vec2> nativeSize_;
  FillMethod fillMethod_ = FillMethod::None;
  FillOrigin fillOrigin_ = FillOrigin::Left;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

}  // namespace rt
