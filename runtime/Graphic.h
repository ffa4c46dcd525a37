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
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

 protected:
  explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

 private:
  Color color_;
  bool raycastTarget_;
};

}  // namespace rt
