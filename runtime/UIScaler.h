// UIScaler: on a root object, sets how many screen pixels make one UI unit. With a reference
// resolution (rw, rh) and a match value m (0 = match width, 1 = match height) the scale
// factor is exp(lerp(ln(sw / rw), ln(sh / rh), m)) for a screen of sw x sh pixels; the root
// rect then spans the screen in UI units. In Expand mode the factor is min(sw / rw, sh / rh):
// the reference rectangle always fits on the screen whole and the screen adds units to one
// axis, so a layout made for the reference never runs off a screen of another shape.
// minUnitSize (density-independent units per UI unit, 0 = none) keeps a unit from getting
// smaller than that on a small screen: sizes made for fingers and eyes hold, and the layout
// gets fewer units to place things in instead. sortOrder orders roots when drawing (higher on
// top). Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class UIScaler : public Component {
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  UIScaler() = default;
  UIScaler(Vec2 referenceResolution, float match) : reference_(referenceResolution), match_(match) {}

  Vec2 referenceResolution() const { return reference_; }
  // REQUIRES: both components > 0 (others are refused with an error log).
  void setReferenceResolution(Vec2 resolution);
  float matchWidthOrHeight() const { return match_; }
  void setMatchWidthOrHeight(float match);
  ScreenMatchMode screenMatchMode() const { return mode_; }
  void setScreenMatchMode(ScreenMatchMode mode) { mode_ = mode; }
  int sortOrder() const { return sortOrder_; }
  void setSortOrder(int order) { sortOrder_ = order; }
  float minUnitSize() const { return minUnit_; }
  void setMinUnitSize(float densityUnits) { minUnit_ = densityUnits > 0 ? densityUnits : 0; }

  // Screen pixels per UI unit; `density` is screen pixels per density-independent unit.
  float scaleFactor(float screenWidth, float screenHeight, float density = 1) const;

 private:
  Vec2 reference_{1080, 1920};
  float match_ = 0.5f;
  ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
  int sortOrder_ = 0;
  float minUnit_ = 0;
};

}  // namespace rt
