// Graphic: base of the components that draw (Image, TextLabel): a colour and whether the
// rect takes pointer hits. A graphic with raycastTarget hit-tests even when fully transparent,
// which is how an invisible hit area over a button works. Main thread only.
#pragma once

#include "runtime/Component.h"
#include "runtime/DrawList.h"

namespace rt {

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  // A multiplier on the colour for a passing state (a button held or under the mouse), kept
  // apart from the colour so the state never overwrites what the game set. White = none.
  Color stateTint() const { return stateTint_; }
  void setStateTint(Color c) { stateTint_ = c; }
  // The colour as drawn: colour times state tint.
  Color drawnColor() const {
    return {color_.r * stateTint_.r, color_.g * stateTint_.g, color_.b * stateTint_.b, color_.a * stateTint_.a};
  }
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

 protected:
  explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

 private:
  Color color_;
  Color stateTint_;
  bool raycastTarget_;
};

}  // namespace rt
